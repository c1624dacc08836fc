/*
 * Starts a scheduler through a shell script before the tests and stops it after them. SetUp copies
 * the export lines the script prints into this process's environment, where libcups and programs
 * started later find them. TearDown learns from TISK_CUPS_DIR which scheduler to stop, and does
 * nothing without it. The available flag, set from the same variable, tells tests whether to skip.
 */
#pragma once

// A private CUPS scheduler for a whole test program (register it with
// ::testing::AddGlobalTestEnvironment): print and PDF requests need a printer.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace tisk {

// The standard output of a shell command.
inline std::string Shell(const std::string& command) {
    std::array<char, 4096> buffer{};
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

class CupsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string out =
            Shell(std::string(TISK_SOURCE_DIR) + "/tests/support/cups.sh start");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("export ")) continue;
            const auto eq = line.find('=');
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"'))
                value = value.substr(1, value.size() - 2);
            // For export A='b' eq is 8: the name is the one character at 7, the value b without
            // quotes.
            setenv(line.substr(7, eq - 7).c_str(), value.c_str(), 1);
        }
        available = std::getenv("TISK_CUPS_DIR") != nullptr;
    }
    void TearDown() override {
        if (const char* dir = std::getenv("TISK_CUPS_DIR"))
            Shell(std::string(TISK_SOURCE_DIR) + "/tests/support/cups.sh stop '" + dir + "'");
    }
    static inline bool available = false;
};

}  // namespace tisk
