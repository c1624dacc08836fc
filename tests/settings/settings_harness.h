#pragma once

// Test doubles and one settings window over them, for the tests of src/settings.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas/notifier.h"
#include "config/font_set.h"
#include "config/job_config.h"
#include "fonts/font_catalog.h"
#include "modal_dialogs.h"
#include "platform/printers.h"
#include "render_setup.h"
#include "settings/font_dialog.h"
#include "settings/printer_dialog.h"
#include "settings/settings_window.h"
#include "test_dir.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace tisk {

// The texts of the messages shown, in order.
std::vector<std::string> ShownTexts(const test::KeptMessages& notifier);

// Answers each font dialog with the next of `answers` (cancel when none is left).
class ScriptedFontDialog : public FontDialog {
  public:
    bool Choose(QWidget*, FontEntry& entry) override {
        shown.push_back(entry);
        if (answers.empty()) return false;
        auto answer = std::move(answers.front());
        answers.erase(answers.begin());
        return answer(entry);
    }
    std::vector<std::function<bool(FontEntry&)>> answers;
    std::vector<FontEntry> shown;
};

// Runs `run` in place of the system's dialog.
class ScriptedPrinterDialog : public PrinterDialog {
  public:
    bool Run(QWidget*) override {
        ++runs;
        return run ? run() : false;
    }
    std::function<bool()> run;
    int runs = 0;
};

class FixedFontCatalog : public FontCatalog {
  public:
    std::vector<FontFamily> Families() override { return families; }
    std::vector<FontFamily> families = {{"DejaVu Sans", 238},
                                        {"DejaVu Serif", 238},
                                        {"Liberation Mono", 238},
                                        {"Liberation Sans", 238},
                                        {"Liberation Serif", 238}};
};

// A settings window over doubles: its program directory is a fresh one, the record it reads is
// `nextRecord` with the standard names filled in, and the host takes the focus when
// `hostAnswers` says so.
class SettingsHarness {
  public:
    explicit SettingsHarness(Edition edition);
    ~SettingsHarness();

    SettingsWindow& Window() { return *window_; }
    const std::string& ProgramDir() const { return dir_.path(); }
    // Writes a font set file of the program directory.
    void WriteFontSet(const std::string& name, const FontSet& set) const;
    // Opens the window as the settings request does.
    void Open(const std::string& job = "JOB");

    Edition edition;
    Printers printers;
    JobConfig record;
    JobConfig nextRecord;
    FontSetState fontSet;
    // The page size the current printer's description gives.
    std::uint16_t printerWidthMm = 210;
    std::uint16_t printerHeightMm = 297;
    test::KeptMessages notifier;
    FixedFontCatalog catalog;
    ScriptedPrinterDialog printerDialog;
    ScriptedFontDialog fontDialog;
    std::vector<std::string> readJobs;
    bool hostAnswers = true;
    int hostActivations = 0;
    bool ended = false;

  private:
    TestDir dir_;
    std::string programDir_;
    std::unique_ptr<SettingsWindow> window_;
};

using test::OnNextModal;
using test::WaitFor;

}  // namespace tisk
