/*
 * Builds a settings window over test doubles and drives it. The callbacks handed to the window
 * lead back into the harness, which answers from its public members and records the calls there
 * for a test to check.
 */
#include "settings_harness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {

SettingsHarness::SettingsHarness(Edition e) : edition(e) {
    programDir_ = dir_.path();
    SettingsContext context{
        .edition = edition,
        .programDir = programDir_,
        .printers = printers,
        .settingsRecord = record,
        .fontSet = fontSet,
        .notifier = notifier,
        .fontCatalog = catalog,
        .pictures = nullptr,
        .printerDialog = printerDialog,
        .fontDialog = fontDialog,
        .readSettingsRecord =
            [this](const std::string& job) {
                readJobs.push_back(job);
                // A copy, so nextRecord stays as the test set it and each later read starts from
                // it again; the default names go only into record.
                record = nextRecord;
                ApplyNameDefaults(record);
            },
        .pageSizeMm =
            [this] {
                // Read at each call, so a test can change the size after construction; 210 by 297
                // until then.
                return PageSizeMm{printerWidthMm, printerHeightMm};
            },
        .activateHost =
            [this] {
                ++hostActivations;
                return hostAnswers;
            },
        .endProgram = [this] { ended = true; },
    };
    window_ = std::make_unique<SettingsWindow>(context);
}

SettingsHarness::~SettingsHarness() {
    // The callbacks capture this harness, so the window goes while the members they use still
    // exist.
    window_.reset();
}

void SettingsHarness::WriteFontSet(const std::string& name, const FontSet& set) const {
    // A failed write ends only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(WriteFileBytes(dir_.path() + Cp1250ToUtf8(name) + ".FON",
                               std::string(set.bytes.begin(), set.bytes.end())));
}

void SettingsHarness::Open(const std::string& job) {
    window_->OpenSettings(job);
    QApplication::processEvents();
}

std::vector<std::string> ShownTexts(const test::KeptMessages& notifier) {
    std::vector<std::string> texts;
    for (const auto& [kind, text] : notifier.shown) texts.push_back(text);
    return texts;
}

}  // namespace tisk
