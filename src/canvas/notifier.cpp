/*
 * Reports messages on stderr and answers questions without waiting for anyone. Boxes and questions
 * go through Print(), which converts their code page 1250 text to UTF-8, while warnings are UTF-8
 * already and go straight to WriteWarningLine(). Both paths turn line breaks into blanks, so a
 * message stays on one line.
 */
#include "canvas/notifier.h"

#include <unistd.h>

#include <iostream>
#include <utility>

#include "core/cp1250.h"

namespace tisk {
namespace {

// Unattended: one line on stderr per box, answered with the default button.
class StderrNotifier : public Notifier {
  public:
    explicit StderrNotifier(std::string program) : program_(std::move(program)) {}
    void Show(Kind kind, const std::string& text) override { Print(KindName(kind), text); }
    // The unnamed flag for offering Cancel changes nothing here: the answer is Yes either way.
    Answer Ask(const std::string& text, bool) override {
        Print("question", text);
        return Answer::Yes;
    }
    void Warn(const std::string& text) override { WriteWarningLine(program_, text); }

  private:
    static const char* KindName(Kind kind) {
        switch (kind) {
            case Kind::Error:
                return "error";
            case Kind::Warning:
                return "warning";
            case Kind::Information:
                return "information";
            case Kind::Question:
                return "question";
        }
        // Reached only by a value outside the enumeration, since each named kind returns above.
        return "error";
    }
    void Print(const char* kind, const std::string& text) const {
        std::string line = Cp1250ToUtf8(text);
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        std::cerr << program_ << ": " << kind << ": " << line << std::endl;
    }

    std::string program_;
};
}  // namespace

void WriteWarningLine(const std::string& program, std::string text) {
    // `text` is the function's own copy, so the caller's string keeps its breaks. Each character
    // is replaced singly: "\r\n" leaves two blanks.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string line = program + ": warning: " + text + "\n";
    // One write: the lines of the event loop and of the job service never mix.
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

// The notifier keeps its own copy of `program`, so the argument need not outlive this call.
std::unique_ptr<Notifier> MakeStderrNotifier(const std::string& program) {
    return std::make_unique<StderrNotifier>(program);
}

}  // namespace tisk
