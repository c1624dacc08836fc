#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tisk::test {

// What a shell command printed on its standard output, and its exit code (-1 when it did not
// run or end normally).
struct ShellOutput {
    int status = -1;
    std::string text;
};

inline ShellOutput RunShell(const std::string& command) {
    ShellOutput out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.text.append(buffer, n);
    const int status = ::pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Only the standard output.
inline std::string Shell(const std::string& command) {
    return RunShell(command).text;
}

}  // namespace tisk::test
