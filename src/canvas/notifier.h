#pragma once

#include <memory>
#include <string>

namespace tisk {

// Message boxes. On a display they are modal boxes; unattended, one line on stderr
// ("tisk: <kind>: <text>") and the default answer. Warnings are lines alone, never boxes.
class Notifier {
  public:
    enum class Kind { Error, Warning, Information, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Notifier() = default;
    // `text` is code page 1250, carriage returns as line breaks.
    virtual void Show(Kind kind, const std::string& text) = 0;
    // Yes/No (and Cancel when asked); the default answer is Yes.
    virtual Answer Ask(const std::string& text, bool withCancel = false) = 0;
    // One line on stderr, "<program>: warning: <text>", with or without a display, for what a
    // job loses without stopping (a definition or picture that is not there). `text` is UTF-8.
    virtual void Warn(const std::string& text) = 0;
    // Brings the application to the foreground before a box (a no-op where that means nothing).
    virtual void BringToFront() {}
};

// A warning as one line on stderr, "<program>: warning: <text>", written whole whatever breaks
// the text into lines (UTF-8).
void WriteWarningLine(const std::string& program, std::string text);

// Lines on stderr, "<program>: <kind>: <text>" (carriage returns and line feeds as blanks),
// each box answered with its default button: the unattended mode and the tools.
std::unique_ptr<Notifier> MakeStderrNotifier(const std::string& program);

}  // namespace tisk
