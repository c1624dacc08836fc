// The main form with its queue and driver, fed requests in-process as the socket server feeds
// them, printing for real.
#include "app/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "config/job_config.h"
#include "core/files.h"
#include "cups_environment.h"
#include "edition_name.h"
#include "settings/font_form.h"
#include "settings/settings_window.h"
#include "settings_harness.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::Shell;

// Keeps the messages the program shows.
class RecordingNotifier : public Notifier {
  public:
    void Show(Kind, const std::string& text) override { shown.push_back(text); }
    // Answers at once, so a question can't leave a test waiting for a click.
    Answer Ask(const std::string&, bool) override { return Answer::Yes; }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> shown;
    std::vector<std::string> warnings;
};

class MainForm : public ::testing::TestWithParam<Edition> {
  protected:
    void SetUp() override {
        // The skip returns from SetUp before anything is created. TearDown still runs and finds
        // `form_` null and `root_` empty.
        if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
        // The process id keeps test processes running side by side apart. The folder is removed
        // first in case an earlier process with the same id left one behind.
        root_ = fs::temp_directory_path() / ("tisk-handler-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "work");
        fs::create_directories(root_ / "program");
        session_.edition = GetParam();
        // The slash at the end is needed, because paths are made by joining strings, as in workDir
        // + "JOB" + ".TXT".
        session_.workDir = (root_ / "work").string() + "/";
        session_.programDir = (root_ / "program").string() + "/";
        session_.hostWindow = 77;
        auto notifier = std::make_unique<RecordingNotifier>();
        // The session takes ownership two lines below, so this plain pointer is kept for reading
        // the messages and is good as long as the session holds the notifier.
        notifier_ = notifier.get();
        session_.notifier = std::move(notifier);
        // Built last, when the session is filled in. The form works on this same session, which is
        // why tests can read changed settings from `session_`.
        form_ = std::make_unique<TMolForm>(session_);
    }
    void TearDown() override {
        // The form goes before the folders it works in are deleted.
        form_.reset();
        fs::remove_all(root_);
    }

    void WriteJob(const std::string& name, const std::string& folder = {},
                  const std::string& qrFile = {}, int pages = 2) {
        JobConfig c;
        c.QrFileName = qrFile;
        c.CharsPerLine = 80;
        c.LinesPerPage = 60;
        c.PdfFolder = folder.empty() ? (root_ / "work").string() + "/" : folder;
        c.PdfFileName = name + ".PDF";
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(
            WriteFileBytes(session_.workDir + name + ".CFG", EncodeJobConfig(c, GetParam())));
        std::string text;
        // A page is one line of text and one line with an escape sequence, so `pages` sets how
        // long the job keeps the driver busy.
        for (int page = 0; page < pages; ++page) text += "text\r\n\x1BP1\r\n";
        ASSERT_TRUE(WriteFileBytes(session_.workDir + name + ".TXT", text));
    }
    // Runs the event loop until the driver runs, then `during` (the driver going on meanwhile).
    void WhileRunning(const std::function<void()>& during) {
        QElapsedTimer t;
        t.start();
        // Short slices of 5 ms, because a run that began and ended between two looks would be
        // missed. Tests that use this therefore give the first job many pages.
        while (!form_->Queue().DriverRunning() && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(form_->Queue().DriverRunning());
        during();
    }
    // Runs the event loop until the driver has printed the given jobs (their text files are
    // gone) and is idle again; at most 60 seconds.
    void RunUntilPrinted(const std::vector<std::string>& jobs) {
        QElapsedTimer t;
        t.start();
        const auto done = [&] {
            // Both conditions are needed. Before the timer fires the driver is idle with the files
            // still there, and the last text file may vanish while the run is not yet over.
            if (form_->Queue().DriverRunning()) return false;
            for (const std::string& job : jobs)
                if (fs::exists(session_.workDir + job + ".TXT")) return false;
            return true;
        };
        // Running out of time raises no failure here; the checks of the caller do that. A job that
        // fails keeps its text file, so naming it in `jobs` would cost the full 60 seconds.
        while (!done() && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const QueuedJob& j : form_->Queue().Jobs()) names.push_back(j.name);
        return names;
    }

    fs::path root_;
    RecordingNotifier* notifier_ = nullptr;
    Session session_;
    std::unique_ptr<TMolForm> form_;
};

TEST_P(MainForm, ARequestBeforeTheTimerFiresJoinsThePendingJob) {
    WriteJob("FIRST");
    WriteJob("SECOND");
    form_->HandleRequest(6, 0, "FIRST");
    form_->HandleRequest(6, 0, "SECOND");
    // No event loop turns between these three requests, so the timer can't fire and FIRST is
    // certain to be pending still.
    form_->HandleRequest(6, 0, "FIRST");  // pending already: printed once
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "SECOND"}));
    RunUntilPrinted({"FIRST", "SECOND"});
    for (const char* job : {"FIRST", "SECOND"}) {
        EXPECT_FALSE(fs::exists(session_.workDir + job + ".TXT")) << job;
        EXPECT_TRUE(fs::exists(session_.workDir + job + ".PDF")) << job;
    }
    EXPECT_FALSE(form_->Queue().DriverRunning());
}

TEST_P(MainForm, ARequestDuringAJobJoinsTheRunningQueue) {
    // With 2000 pages the job is still printing when SECOND arrives; the default of two could be
    // done too soon.
    WriteJob("FIRST", {}, {}, 2000);
    WriteJob("SECOND");
    form_->HandleRequest(6, 0, "FIRST");
    WhileRunning([&] { form_->HandleRequest(6, 0, "SECOND"); });
    RunUntilPrinted({"FIRST", "SECOND"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_TRUE(fs::exists(session_.workDir + "FIRST.PDF"));
    EXPECT_TRUE(fs::exists(session_.workDir + "SECOND.PDF"));
    // The next request with the driver idle starts a new queue.
    form_->HandleRequest(6, 0, "THIRD");
    EXPECT_EQ(Names(), std::vector<std::string>{"THIRD"});
}

TEST_P(MainForm, AFailedJobIsShownAndTheJobsBehindItStillPrint) {
    WriteJob("FIRST", {}, {}, 2000);
    WriteJob("BAD", (root_ / "missing-folder").string() + "/");
    WriteJob("GOOD");
    form_->HandleRequest(6, 0, "FIRST");
    // Both requests arrive during the run of FIRST, so the three jobs share one run and the
    // failure falls in its middle.
    WhileRunning([&] {
        form_->HandleRequest(6, 0, "BAD");
        form_->HandleRequest(6, 0, "GOOD");
    });
    // BAD is left out because its text file stays. GOOD stands behind it in the queue, so once
    // GOOD is printed BAD has been dealt with.
    RunUntilPrinted({"FIRST", "GOOD"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "BAD", "GOOD"}));
    EXPECT_TRUE(fs::exists(session_.workDir + "FIRST.PDF"));
    EXPECT_TRUE(fs::exists(session_.workDir + "GOOD.PDF"));
    // The missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(root_ / "missing-folder"));
    ASSERT_EQ(notifier_->shown.size(), 1u);
    EXPECT_NE(notifier_->shown[0].find("missing-folder"), std::string::npos) << notifier_->shown[0];
    // Nothing was written, so nothing of the job is lost: its files stay and its result says why.
    EXPECT_TRUE(fs::exists(session_.workDir + "BAD.TXT"));
    EXPECT_TRUE(fs::exists(session_.workDir + "BAD.CFG"));
    // A missing .ERR file becomes an empty string, which then fails the two checks below instead
    // of stopping the test on an empty optional.
    const std::string error = ReadFileBytes(session_.workDir + "BAD.ERR").value_or("");
    EXPECT_NE(error.find("missing-folder"), std::string::npos) << error;
    EXPECT_TRUE(error.ends_with("\r\n")) << error;
    EXPECT_FALSE(fs::exists(session_.workDir + "GOOD.ERR"));
    EXPECT_FALSE(form_->Queue().DriverRunning());
}

TEST_P(MainForm, NamesFromTheJobRecordNeverReachOutsideTheirDirectory) {
    // Lies one level above the work folder, exactly where "../Q" from the job record would lead if
    // it were joined to that folder.
    const fs::path outside = root_ / "Q.QR";
    ASSERT_TRUE(WriteFileBytes(outside.string(), std::string(551, 'x')));
    WriteJob("JOB", {}, "../Q");
    form_->HandleRequest(6, 0, "JOB");
    RunUntilPrinted({"JOB"});
    EXPECT_FALSE(fs::exists(session_.workDir + "JOB.TXT"));
    EXPECT_TRUE(fs::exists(session_.workDir + "JOB.PDF"));
    // JOB.TXT is gone after printing, while this file must survive: the name in the record gave no
    // way to remove it. The job itself still prints.
    EXPECT_TRUE(fs::exists(outside));
}

// The font-set editor opened from the settings window's menu; `inEditor` runs while it shows.
void EditCurrentFontSet(TMolForm& form, std::function<void(QWidget* editor)> inEditor) {
    SettingsWindow& settings = form.Settings();
    QTest::mouseClick(settings.findChild<QPushButton*>("FontButton"), Qt::LeftButton);
    QMenu* menu = settings.findChild<QMenu*>("HeadPopupMenu");
    // The menu appears only once events are handled, so the test waits for it. The null check
    // covers a menu that wasn't found.
    ASSERT_TRUE(WaitFor([&] { return menu && menu->isVisible(); }));
    // Set up before the click that opens the editor, since the callback must be in place when the
    // window shows.
    OnNextModal(std::move(inEditor));
    // The spy has to be connected before the click too, or a signal sent while the click is being
    // handled would go uncounted.
    QSignalSpy closed(&settings, &SettingsWindow::FontEditorClosed);
    // The position is the middle of the first menu entry, in the menu's own coordinates, as the
    // click is sent to the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }));
    EXPECT_FALSE(settings.FontEditor()->isVisible());
}

TEST_P(MainForm, WhileAFontSetIsEditedJobsAndSettingsRequestsWaitForItsEnd) {
    WriteJob("JOB");
    JobConfig other;
    other.HeaderName = "Jin\xE1";
    ASSERT_TRUE(WriteFileBytes(session_.workDir + "OTHER.CFG", EncodeJobConfig(other, GetParam())));
    // No NONE.CFG exists, so the header keeps its default, which the check inside the editor
    // relies on.
    form_->HandleRequest(2, 0, "NONE");
    // Set inside the callback and checked after it, so the test also fails if the callback was
    // never run.
    bool held = false;
    EditCurrentFontSet(*form_, [&](QWidget* editor) {
        held = form_->Queue().Held();
        form_->HandleRequest(6, 0, "JOB");
        form_->HandleRequest(2, 0, "OTHER");
        // Gives the event loop 300 ms in which a driver could start or the settings of OTHER could
        // load. The checks that follow show that neither happened while the job was queued.
        QTest::qWait(300);
        EXPECT_TRUE(fs::exists(session_.workDir + "JOB.TXT"));
        EXPECT_EQ(Names(), std::vector<std::string>{"JOB"});
        EXPECT_EQ(session_.settingsRecord.HeaderName, kDefaultHeaderName);
        // Closes the editor and so ends the hold; without it the helper would wait in vain for
        // FontEditorClosed.
        QTest::mouseClick(editor->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    });
    EXPECT_TRUE(held);
    EXPECT_FALSE(form_->Queue().Held());
    // The settings request made under the hold has been carried out by now: this is the header
    // written to OTHER.CFG.
    EXPECT_EQ(session_.settingsRecord.HeaderName, "Jin\xE1");
    RunUntilPrinted({"JOB"});
    EXPECT_TRUE(fs::exists(session_.workDir + "JOB.PDF"));
}

TEST_P(MainForm, AQuitRequestEndsAFontSetEditAsCancelDoes) {
    form_->HandleRequest(2, 0, "NONE");
    const std::string set = session_.programDir + "Sada p\xC3\xADsem - Sigma.FON";
    // Kept as an optional, so a file that was absent before must be absent afterwards as well.
    const auto before = ReadFileBytes(set);
    // Nothing is clicked in this callback. The helper gets past its wait for the closing signal
    // only because the quit request closes the editor.
    EditCurrentFontSet(*form_, [&](QWidget*) { form_->HandleRequest(3, 0, ""); });
    EXPECT_EQ(ReadFileBytes(set), before);
}

INSTANTIATE_TEST_SUITE_P(Editions, MainForm, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
