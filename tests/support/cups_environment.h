#pragma once

// A private CUPS scheduler for a whole test program (register it with
// ::testing::AddGlobalTestEnvironment before anything asks the print system): the queues
// "tisk-pdf" (the default) and "tisk-second", writing PDF files under TISK_CUPS_DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "shell.h"

namespace tisk::test {

class CupsEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string out = Shell("sh '" + std::string(TISK_SOURCE_DIR) +
                                      "/tests/support/cups.sh' start 2>&1; echo rc=$?");
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("rc=")) {
                rc = std::atoi(line.c_str() + 3);
                continue;
            }
            if (line.starts_with("cups.sh: ")) {
                reason = line.substr(9);
                continue;
            }
            if (!line.starts_with("export ")) continue;
            const auto eq = line.find('=');
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"'))
                value = value.substr(1, value.size() - 2);
            const std::string name = line.substr(7, eq - 7);
            setenv(name.c_str(), value.c_str(), 1);
            if (name == "TISK_CUPS_DIR") dir = value;
        }
        available = rc == 0 && !dir.empty();
    }
    void TearDown() override {
        if (!dir.empty())
            Shell("sh '" + std::string(TISK_SOURCE_DIR) + "/tests/support/cups.sh' stop '" + dir +
                  "'");
    }

    // Why the tests that need the scheduler skip, as their skip message.
    static std::string Unavailable() {
        return "no private CUPS scheduler" + (reason.empty() ? "" : ": " + reason);
    }

    static inline int rc = -1;  // of cups.sh start: 77 when no scheduler can run here
    static inline std::string dir;
    static inline std::string reason;  // what cups.sh said when it could not start one
    static inline bool available = false;
};

}  // namespace tisk::test
