/*
 * Reads a program's arguments against its table of options, and answers help, version and usage
 * errors itself. ReadCommandLine is the outer step: it passes what follows the program's name to
 * ParseCommandLine and turns an error or a request for help or version into printed text and an
 * exit code. Parsing looks options up with FindLong and FindLetter and records them through Take,
 * which also tells the loop when to stop. The result holds views of the option names, so the text
 * behind the table has to outlive it.
 */
#include "command_line.h"

#include <algorithm>
#include <cstdio>

#include "core/version.h"

namespace tisk {
namespace {

constexpr int kUsageExit = 2;

// Take recognises this option and the next by address, so the lists must point at these very
// objects, not at copies.
constexpr Option kHelpOption{"help", 'h', "", "this text"};
constexpr Option kVersionOption{"version", 0, "", "the version"};

// The program's options and the two every program has.
std::vector<const Option*> AllOptions(const Program& program) {
    std::vector<const Option*> all;
    // The reference matters: the list keeps addresses, and a copy would be gone after each turn.
    // The program's own options come first, which sets their order in --help and in the message
    // about an ambiguous name.
    for (const Option& o : program.options) all.push_back(&o);
    all.push_back(&kHelpOption);
    all.push_back(&kVersionOption);
    return all;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The option a long name (without "--" and "=value") stands for: the one of that name, else the
// one it is the start of.
Result<const Option*> FindLong(const std::vector<const Option*>& all, std::string_view name) {
    std::vector<const Option*> starts;
    for (const Option* o : all) {
        // An exact name wins at once, even if longer names that begin with it were already
        // collected.
        if (o->name == name) return o;
        if (o->name.starts_with(name)) starts.push_back(o);
    }
    // With wparam and wait in the table, "--wp" has one candidate and is accepted, while "--w" has
    // two and is reported as ambiguous.
    if (starts.size() == 1) return starts.front();
    if (starts.empty()) return Status::Error("unknown option " + Quoted("--" + std::string(name)));
    std::string which;
    for (const Option* o : starts)
        which += (which.empty() ? "" : ", ") + ("--" + std::string(o->name));
    return Status::Error("option " + Quoted("--" + std::string(name)) + " is ambiguous: " + which);
}

// Options without a letter hold 0, which no argument contains, so they are never found here.
const Option* FindLetter(const std::vector<const Option*>& all, char letter) {
    const auto it =
        std::find_if(all.begin(), all.end(), [&](const Option* o) { return o->letter == letter; });
    return it == all.end() ? nullptr : *it;
}

// Notes the option; false when it ends the reading (--help, --version).
bool Take(CommandLine& line, const Option* option, std::string value) {
    if (option == &kHelpOption || option == &kVersionOption) {
        line.asked =
            option == &kHelpOption ? CommandLine::Asked::Help : CommandLine::Asked::Version;
        return false;
    }
    // The full name from the table is stored, so "--wp=7" is later found under "wparam".
    line.options.emplace_back(option->name, std::move(value));
    return true;
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
    // Searched from the back, so "--timeout=1 --timeout=5" yields 5. A flag that was given yields
    // an empty string, not nullopt.
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        if (it->first == name) return it->second;
    return std::nullopt;
}

Result<CommandLine> ParseCommandLine(const Program& program, std::span<const char* const> args) {
    const std::vector<const Option*> all = AllOptions(program);
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Once "--" has been seen, even "--JOB" is an operand. An empty argument is one too, as it
        // does not start with a dash.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            line.operands.emplace_back(arg);
            continue;
        }
        // Has to come before the test for long names, which "--" would also pass, as an empty
        // name.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg.starts_with("--")) {
            const std::size_t equals = arg.find('=');
            // For "--wparam=42" equals is 8, so six characters from position 2 give "wparam".
            // Without '=' the count stays huge and substr stops at the end of the argument.
            const Result<const Option*> found = FindLong(all, arg.substr(2, equals - 2));
            if (!found) return found.status();
            const Option* option = *found;
            const std::string shown = Quoted("--" + std::string(option->name));
            std::string value;
            if (option->value.empty()) {
                if (equals != std::string_view::npos)
                    return Status::Error("option " + shown + " takes no value");
            } else if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value whatever it looks like, even if it
                // starts with a dash, and the increment keeps it from being read again.
                value = args[++i];
            } else {
                return Status::Error("option " + shown + " needs a value");
            }
            // Returning here leaves later arguments unchecked: "--help --bogus" shows the help,
            // while "--bogus --help" has already failed.
            if (!Take(line, option, std::move(value))) return line;
            continue;
        }
        // Letters, grouped; one that takes a value takes the rest of the word or the next one.
        for (std::size_t at = 1; at < arg.size(); ++at) {
            const Option* option = FindLetter(all, arg[at]);
            const std::string shown = Quoted(std::string("-") + arg[at]);
            if (!option) return Status::Error("unknown option " + shown);
            std::string value;
            if (!option->value.empty()) {
                if (at + 1 < arg.size())
                    value = arg.substr(at + 1);
                else if (i + 1 < args.size())
                    value = args[++i];
                else
                    return Status::Error("option " + shown + " needs a value");
                // The rest of the word was the value or there was none, so this ends the loop over
                // the letters.
                at = arg.size();
            }
            if (!Take(line, option, std::move(value))) return line;
        }
    }
    return line;
}

std::string HelpText(const Program& program) {
    std::string text = "Usage: " + std::string(program.name) + " [OPTION]... " +
                       std::string(program.operands) + "\n" + std::string(program.about) +
                       "\nOptions:\n";
    std::vector<std::pair<std::string, std::string_view>> rows;
    std::size_t width = 0;
    for (const Option* o : AllOptions(program)) {
        // The six spaces are as wide as "  -h, ", which lines up the long names.
        std::string left = o->letter ? std::string("  -") + o->letter + ", " : "      ";
        left += "--" + std::string(o->name);
        if (!o->value.empty()) left += "=" + std::string(o->value);
        width = std::max(width, left.size());
        rows.emplace_back(std::move(left), o->help);
    }
    for (const auto& [left, help] : rows) {
        // The width is known only after the first loop. If the longest left part has 15
        // characters, one of 12 gets 5 spaces and its help starts after 17; continued lines are
        // indented by the same 17.
        std::string line = left + std::string(width + 2 - left.size(), ' ');
        for (const char c : help)
            line += c == '\n' ? "\n" + std::string(width + 2, ' ') : std::string(1, c);
        text += line + "\n";
    }
    if (!program.epilogue.empty()) text += "\n" + std::string(program.epilogue);
    return text;
}

std::variant<CommandLine, int> ReadCommandLine(const Program& program, int argc,
                                               const char* const* argv) {
    // With argc of 1 or less the span is empty, so argv[1] is not read.
    const std::span<const char* const> args(argv + 1, argc > 1 ? argc - 1 : 0);
    Result<CommandLine> line = ParseCommandLine(program, args);
    if (!line) return UsageError(program, line.message());
    if (line->asked == CommandLine::Asked::Help) {
        std::fputs(HelpText(program).c_str(), stdout);
        return 0;
    }
    if (line->asked == CommandLine::Asked::Version) {
        // The name is a string_view and need not end in a zero byte, so its length is passed
        // along.
        std::printf("%.*s %s\n", static_cast<int>(program.name.size()), program.name.data(),
                    kVersion);
        return 0;
    }
    return std::move(*line);
}

int UsageError(const Program& program, const std::string& reason) {
    const std::string name(program.name);
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), reason.c_str(), name.c_str());
    return kUsageExit;
}

}  // namespace tisk
