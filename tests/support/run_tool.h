#pragma once

#include <cstdio>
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
