#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/notifier.h"
#include "fonts/font_catalog.h"

class QScreen;

namespace tisk::test {

// The process's QApplication on the offscreen platform with three screens: "wide" (1280 x 800),
// "narrow" (640 x 480), both at 96 dpi, and "design" (1600 x 1000) and "small120" (680 x 500) at
// the 120 dpi the designer was laid out for. Qt's own scaling is off, so dots per inch are what the
// screens say.
void EnsureWidgetsApp();
QScreen* ScreenNamed(const QString& name);

// Message boxes as the tests see them: every text kept, questions answered from a list.
class FakeNotifier : public Notifier {
  public:
    struct Box {
        Kind kind;
        std::string text;  // code page 1250
    };
    std::vector<Box> shown;
    std::vector<std::string> asked;
    std::vector<Answer> answers;  // taken from the front; Yes when empty

    void Show(Kind kind, const std::string& text) override { shown.push_back({kind, text}); }
    Answer Ask(const std::string& text, bool) override {
        asked.push_back(text);
        if (answers.empty()) return Answer::Yes;
        const Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// A fixed list of font families.
class FakeFonts : public FontCatalog {
  public:
    std::vector<FontFamily> families;
    std::vector<FontFamily> Families() override { return families; }
};

// Runs `action` on the next modal dialog that opens (a dialog a handler shows with exec()),
// of that object name when one is given.
void OnNextModal(std::function<void(QDialog*)> action, const char* objectName = nullptr);
// Forgets the actions whose dialogs never opened.
void CancelPendingModals();

// A file for tests: a small picture in a format the designer reads.
void WriteBmp(const std::string& path, int width, int height);

}  // namespace tisk::test
