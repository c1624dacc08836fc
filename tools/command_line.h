#pragma once

// The command lines of tisk-send and tisk-render, read as GNU tools read theirs: options before,
// between and after the operands, "--name=value" and "--name value", "-x value" and "-xvalue",
// letters grouped ("-qh"), a long name shortened while it stays unambiguous, "--" ending the
// options and a sole "-" an operand. Every program has -h/--help and --version.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/status.h"

namespace tisk {

// One option of a program.
struct Option {
    std::string_view name;   // "timeout" is --timeout
    char letter = 0;         // 'o' is -o; 0: none
    std::string_view value;  // what its value is ("SECONDS"); empty: it takes none
    std::string_view help;   // its text in --help; each '\n' begins another line
};

// A program's options and what its --help says around them.
struct Program {
    std::string_view name;      // "tisk-send"
    std::string_view operands;  // the usage line after "[OPTION]...": "CODE [PAYLOAD]"
    std::string_view about;     // before the options
    std::span<const Option> options;
    std::string_view epilogue;  // after the options
};

// The options given, in their order (by long name, with the value), and the operands.
struct CommandLine {
    enum class Asked { Run, Help, Version };
    Asked asked = Asked::Run;
    std::vector<std::pair<std::string_view, std::string>> options;
    std::vector<std::string> operands;

    bool Has(std::string_view name) const;
    // The value the option was last given.
    std::optional<std::string> Value(std::string_view name) const;
};

// Reads `args` (the arguments after the program's name). -h, --help or --version ends the
// reading at once, whatever follows. Fails with the reason, e.g. "unknown option '--bogus'".
Result<CommandLine> ParseCommandLine(const Program& program, std::span<const char* const> args);

// What --help prints: the usage line, the text about the program, the options with their help
// aligned in a column, the epilogue.
std::string HelpText(const Program& program);

// The command line of `argv`, or the exit code once it has been answered: --help printed on
// stdout or --version (0), or a usage error shown (2, see UsageError).
std::variant<CommandLine, int> ReadCommandLine(const Program& program, int argc,
                                               const char* const* argv);

// "<program>: <reason>" and "Try '<program> --help'." on stderr; the exit code of a usage
// error, 2.
int UsageError(const Program& program, const std::string& reason);

}  // namespace tisk
