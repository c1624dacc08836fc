#pragma once

#include <memory>
#include <string>

namespace tisk {

// Message boxes. On a display they are modal boxes; unattended, one line on stderr
// ("tisk: <kind>: <text>") and the default answer.
class Notifier {
  public:
    enum class Kind { Error, Warning, Information, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Notifier() = default;
    // `text` is code page 1250, carriage returns as line breaks.
    virtual void Show(Kind kind, const std::string& text) = 0;
    // Yes/No (and Cancel when asked); the default answer is Yes.
    virtual Answer Ask(const std::string& text, bool withCancel = false) = 0;
    // Brings the application to the foreground before a box (a no-op where that means nothing).
    virtual void BringToFront() {}
};

// Lines on stderr, "<program>: <kind>: <text>" (carriage returns and line feeds as blanks),
// each box answered with its default button: the unattended mode and the tools.
std::unique_ptr<Notifier> MakeStderrNotifier(const std::string& program);

}  // namespace tisk
