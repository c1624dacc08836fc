#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// What a command line printed on stdout and stderr, and its exit status.
struct ToolOutput {
    int status = -1;
    std::string text;
};

inline ToolOutput RunTool(const std::string& command) {
    ToolOutput out;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    out.status = ::pclose(pipe);
    return out;
}

// A path quoted for the shell.
inline std::string ShellQuoted(const std::string& path) {
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What a command line printed on stdout and on stderr, each apart, and its exit code (-1 when it
// did not end normally).
struct SplitToolOutput {
    int exitCode = -1;
    std::string out, err;
};

inline SplitToolOutput RunToolSplit(const std::string& command) {
    SplitToolOutput result;
    std::string errPath = (std::filesystem::temp_directory_path() / "tisk-stderr-XXXXXX").string();
    const int errFd = ::mkstemp(errPath.data());
    if (errFd < 0) return result;
    ::close(errFd);
    std::FILE* pipe = ::popen(("{ " + command + "; } 2>" + ShellQuoted(errPath)).c_str(), "r");
    if (pipe) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.out.append(buffer, n);
        const int status = ::pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::FILE* err = std::fopen(errPath.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;)
            result.err.append(buffer, n);
        std::fclose(err);
    }
    std::remove(errPath.c_str());
    return result;
}
