// tisk-archive on an archive as jobs leave it: journal lines and their copies.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

#include "archive/archive.h"
#include "core/files.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk {
namespace {

// Runs the tisk-archive program on a small archive and checks its text and exit codes. The fixture
// fills a temporary directory through the Archive class, with two printed jobs that have copies
// and one failed job without, and the tests then list, verify and misuse the command on it. Each
// test starts from a newly built archive, so one may damage the copies without touching the
// others.
const std::string kArchive = std::string(TISK_BINARY_DIR) + "/tisk-archive";

// A process ended by a signal has no exit code and gives -1, which cannot be mistaken for the 0, 1
// or 2 the tests expect.
int ExitCode(const ToolOutput& out) {
    return WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1;
}

class TiskArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        Archive archive(dir_.path());
        const auto record = [&](const char* day, const char* job, const char* title,
                                const char* file, bool printed) {
            JournalEntry e;
            e.time = std::string("2027-01-") + day + "T10:00:00+01:00";
            e.job = job;
            e.title = title;
            e.edition = "full";
            e.queue = "tisk-pdf";
            e.cupsJob = 7;
            e.pages = 1;
            e.printed = printed;
            if (printed) {
                // The copy has to be on disk before its hash is taken on the lines below, as the
                // journal entry carries the hash of the file itself.
                ASSERT_TRUE(WriteFileBytes(dir_.path() + file, std::string("copy of ") + job));
                e.file = file;
                e.sha256 = Sha256OfFile(dir_.path() + file);
            } else {
                // The literal is split because a hex escape takes in all hex digits that follow:
                // joined, the letter d would be read as part of \xAD.
                e.error =
                    "Tisk\xC3\xA1rna neodpov\xC3\xAD"
                    "d\xC3\xA1";
            }
            ASSERT_TRUE(archive.Record(e));
        };
        // Must come before the entries, since the copies are written straight into this folder.
        std::filesystem::create_directories(dir_.path() + "2027/01");
        record("01", "FAKTURA", "Faktura \xC4\x8D. 25", "2027/01/FAKTURA-20270101-100000.pdf",
               true);
        record("02", "DODACI", "Dodac\xC3\xAD list", "2027/01/DODACI-20270102-100000.pdf", true);
        record("02", "ZALOHA", "", "2027/01/ZALOHA-20270102-100000.pdf", false);
    }
    ToolOutput Run(const std::string& args) {
        return RunTool(ShellQuoted(kArchive) + " --archive " + ShellQuoted(dir_.path()) + " " +
                       args);
    }
    TestDir dir_;
};

TEST_F(TiskArchive, FindsEntriesByTitleNameAndDate) {
    // The search ignores case beyond ASCII too: a capital Č finds the č of "Faktura č. 25".
    const ToolOutput byTitle = Run("list --title 'FAKTURA Č'");
    EXPECT_EQ(ExitCode(byTitle), 0) << byTitle.text;
    EXPECT_EQ(byTitle.text,
              "2027-01-01T10:00:00+01:00  FAKTURA  tisk-pdf job 7, 1 page  \"Faktura \xC4\x8D. "
              "25\"  2027/01/FAKTURA-20270101-100000.pdf\n");
    const ToolOutput byDay = Run("list --date 2027-01-02");
    EXPECT_NE(byDay.text.find("DODACI"), std::string::npos) << byDay.text;
    EXPECT_NE(byDay.text.find("ZALOHA  failed: Tisk\xC3\xA1rna"), std::string::npos) << byDay.text;
    EXPECT_EQ(byDay.text.find("FAKTURA"), std::string::npos) << byDay.text;
    const ToolOutput byJob = Run("list --job dodaci");
    EXPECT_NE(byJob.text.find("  DODACI  "), std::string::npos) << byJob.text;
    EXPECT_EQ(std::count(byJob.text.begin(), byJob.text.end(), '\n'), 1) << byJob.text;
}

TEST_F(TiskArchive, VerifyReportsACopyChangedOrGone) {
    const ToolOutput clean = Run("verify");
    EXPECT_EQ(ExitCode(clean), 0) << clean.text;
    // Three entries but two copies: the failed job has no file and is not counted.
    EXPECT_EQ(clean.text, "2 copies checked, 0 not as archived\n");
    ASSERT_TRUE(WriteFileBytes(dir_.path() + "2027/01/FAKTURA-20270101-100000.pdf", "altered"));
    std::filesystem::remove(dir_.path() + "2027/01/DODACI-20270102-100000.pdf");
    const ToolOutput wrong = Run("verify");
    // Exit code 1 means copies that do not match, apart from 2 for a wrong command line.
    EXPECT_EQ(ExitCode(wrong), 1);
    EXPECT_EQ(wrong.text,
              "changed 2027/01/FAKTURA-20270101-100000.pdf\n"
              "missing 2027/01/DODACI-20270102-100000.pdf\n"
              "2 copies checked, 2 not as archived\n");
}

TEST_F(TiskArchive, UsageErrorsSayWhyAndExitWithTwo) {
    for (const char* args : {"", "bogus", "list extra", "print", "--bogus list"}) {
        SCOPED_TRACE(args);
        const ToolOutput out = Run(args);
        EXPECT_EQ(ExitCode(out), 2) << out.text;
        EXPECT_NE(out.text.find("Try 'tisk-archive --help'."), std::string::npos) << out.text;
    }
    // Run is not used, as it passes --archive. An empty variable and a configuration folder that
    // does not exist leave the program no directory to use.
    const ToolOutput none = RunTool("TISK_ARCHIVE_DIR= XDG_CONFIG_HOME=/nonexistent " +
                                    ShellQuoted(kArchive) + " list");
    EXPECT_EQ(ExitCode(none), 2);
    EXPECT_NE(none.text.find("no archive is set"), std::string::npos) << none.text;
}

}  // namespace
}  // namespace tisk
