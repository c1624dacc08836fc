// The archive as a bookkeeper meets it: printer and PDF jobs leave their copy and their journal
// line, the copies read as the jobs' own documents, and an archive that cannot be written never
// stops a print.
#include "archive/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/job_config.h"
#include "core/files.h"
#include "cups_environment.h"
#include "run_tool.h"
#include "shell.h"
#include "tisk_process.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::PdfJob;
using test::PdfPages;
using test::Shell;
using test::TiskProcess;

// Registering happens while statics are initialised, before RUN_ALL_TESTS, so the environment is
// set up before the first test. GoogleTest owns and deletes the object; the constant exists only
// to make the call run.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// The Czech letters are single CP1250 bytes. A hex escape swallows every hex digit after it, so
// changing the letter that follows one, such as the V after \x1B, to one of A to F would change
// the byte.
const std::string kText = "\x1BV1 Faktura 2027/17\r\nOdb\xECratel: Jan Nov\xE1k\r\n\x1BP1\r\n";

// The permission bits alone, without the file type. A path that cannot be read gives 0, which
// fails any comparison with 0600 or 0700.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

std::string Text(const std::string& pdf) {
    return Shell("pdftotext -layout " + ShellQuoted(pdf) + " - 2>&1");
}

class Archived : public ::testing::Test {
  protected:
    // A skip here also skips the test body, so no test meets the null tisk_. The variable is added
    // before any test calls Start, as the process takes its environment then.
    void SetUp() override {
        if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
        tisk_ = std::make_unique<TiskProcess>("archive");
        fs::create_directories(tisk_->work);
        archive_ = tisk_->root_.string() + "/archive/";
        tisk_->env.push_back({"TISK_ARCHIVE_DIR", archive_});
    }
    // The journal once it holds `lines` lines: a job's line is written just after its result.
    std::vector<JournalEntry> Journal(size_t lines, const std::string& dir = "") const {
        std::vector<JournalEntry> journal;
        // At most 600 waits of 50 ms, about 30 seconds. On running out, the lines found so far are
        // returned, so callers must check the size before indexing.
        for (int i = 0; i < 600; ++i) {
            journal = ReadJournal(dir.empty() ? archive_ : dir);
            if (journal.size() >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return journal;
    }

    std::unique_ptr<TiskProcess> tisk_;
    // Ends in a slash: file names from the journal are appended to it directly.
    std::string archive_;
};

TEST_F(Archived, PrinterAndPdfJobsLeaveTheirCopyAndJournalLine) {
    JobConfig pdf = PdfJob(tisk_->pdf, "F17.PDF");
    // Protection is asked for so that the two files can be told apart: the job's PDF must be
    // encrypted, its archived copy must not.
    pdf.PdfProtect = true;
    pdf.PdfOwnerPassword = "tajne";
    tisk_->WriteJob("FAKTURA", pdf, kText);
    JobConfig printer = PdfJob("", "");
    printer.PrinterName = "tisk-pdf";
    tisk_->WriteJob("DODACI", printer, kText);
    tisk_->Start();
    // Each job is waited for before the next is sent, which fixes the order of the journal lines
    // read below.
    ASSERT_EQ(tisk_->SendAndWait(6, "FAKTURA").status, 0) << tisk_->Log();
    ASSERT_EQ(tisk_->SendAndWait(5, "DODACI").status, 0) << tisk_->Log();

    const std::vector<JournalEntry> journal = Journal(2);
    ASSERT_EQ(journal.size(), 2u) << tisk_->Log();
    const JournalEntry& f = journal[0];
    const JournalEntry& d = journal[1];
    EXPECT_EQ(f.job, "FAKTURA");
    EXPECT_TRUE(f.printed);
    EXPECT_EQ(f.pdf, tisk_->pdf + "F17.PDF");
    EXPECT_EQ(f.title, "Faktura 2027/17");
    EXPECT_EQ(f.pages, 1);
    EXPECT_EQ(f.edition, "full");
    EXPECT_EQ(d.job, "DODACI");
    EXPECT_EQ(d.queue, "tisk-pdf");
    EXPECT_GT(d.cupsJob, 0);
    for (const JournalEntry& e : journal) {
        SCOPED_TRACE(e.job);
        const std::string copy = archive_ + e.file;
        ASSERT_TRUE(FileExists(copy)) << e.file << " " << e.error;
        // Copies are filed by year and month, cut from the entry's time: one beginning 2027-03
        // puts FAKTURA under 2027/03/ with a name starting FAKTURA-.
        EXPECT_TRUE(
            e.file.starts_with(e.time.substr(0, 4) + "/" + e.time.substr(5, 2) + "/" + e.job + "-"))
            << e.file;
        EXPECT_EQ(e.sha256, Sha256OfFile(copy));
        EXPECT_EQ(Mode(copy), 0600u);
        EXPECT_EQ(Mode(fs::path(copy).parent_path().string()), 0700u);
        // Unprotected, and the same text as what the job printed.
        EXPECT_NE(Shell("qpdf --show-encryption " + ShellQuoted(copy)).find("not encrypted"),
                  std::string::npos);
        // PDF/A-2b as an independent reader checks it.
        const ToolOutput pdfa =
            RunTool("/usr/bin/python3 " +
                    ShellQuoted(std::string(TISK_SOURCE_DIR) + "/tests/support/pdfa_check.py") +
                    " " + ShellQuoted(copy));
        EXPECT_EQ(pdfa.status, 0) << pdfa.text;
    }
    EXPECT_EQ(Mode(archive_), 0700u);
    EXPECT_EQ(Mode(archive_ + "journal.jsonl"), 0600u);
    EXPECT_EQ(Text(archive_ + f.file), Text(tisk_->pdf + "F17.PDF"));
    EXPECT_NE(Shell("qpdf --show-encryption " + ShellQuoted(tisk_->pdf + "F17.PDF")).find("R = 4"),
              std::string::npos)
        << "the job's own PDF stays as the host asked";
    EXPECT_EQ(Text(archive_ + d.file), Text(CupsEnvironment::dir + "/out/tisk-pdf.pdf"));

    // The bookkeeper finds the invoice by its title, and sees a copy that was changed.
    const std::string tool = ShellQuoted(std::string(TISK_BINARY_DIR) + "/tisk-archive") +
                             " --archive " + ShellQuoted(archive_);
    // Both jobs print the same text, yet only the PDF job may be listed: the search goes by the
    // title in the journal line. The lower-case query must still match "Faktura 2027/17".
    const ToolOutput found = RunTool(tool + " list --title 'faktura 2027'");
    EXPECT_NE(found.text.find(f.file), std::string::npos) << found.text;
    EXPECT_EQ(found.text.find(d.file), std::string::npos) << found.text;
    // Overwriting the copy leaves the journal's SHA-256 as it was, so verify has a mismatch to
    // report.
    ASSERT_TRUE(WriteFileBytes(archive_ + d.file, "tampered"));
    const ToolOutput verified = RunTool(tool + " verify");
    EXPECT_NE(verified.text.find("changed " + d.file), std::string::npos) << verified.text;
    // The status is a wait status, from which WEXITSTATUS takes the exit code.
    EXPECT_NE(WEXITSTATUS(verified.status), 0);
}

TEST_F(Archived, AnArchiveThatCannotBeWrittenNeverStopsAPrintAndMissesNoLine) {
    for (const char* job : {"A", "B", "C"})
        tisk_->WriteJob(job, PdfJob(tisk_->pdf, std::string(job) + ".PDF"), kText);
    tisk_->Start();
    ASSERT_EQ(tisk_->SendAndWait(6, "A").status, 0) << tisk_->Log();
    // A's line comes after its result, so removing the folder without this wait could race with
    // the write and leave A's line in the new journal.
    ASSERT_EQ(Journal(1).size(), 1u) << "A's line is written before the archive goes";
    // The archive goes, and a file stands in its way.
    fs::remove_all(archive_);
    // A regular file under the folder's own name blocks it even when the tests run as root, whom
    // permission bits would not stop.
    ASSERT_TRUE(WriteFileBytes(tisk_->root_.string() + "/archive", "in the way"));
    ASSERT_EQ(tisk_->SendAndWait(6, "B").status, 0) << tisk_->Log();
    EXPECT_TRUE(FileExists(tisk_->pdf + "B.PDF"));
    EXPECT_TRUE(tisk_->WaitForLog("tisk: job B: not archived: ")) << tisk_->Log();
    EXPECT_TRUE(tisk_->WaitForLog("tisk: job B: journal not written")) << tisk_->Log();
    // Free again: the next job makes the folder anew and the journal gets the missed line too.
    fs::remove(tisk_->root_.string() + "/archive");
    ASSERT_EQ(tisk_->SendAndWait(6, "C").status, 0) << tisk_->Log();
    EXPECT_EQ(Mode(archive_), 0700u);
    // A's line went with the removed folder. The two expected are B's, kept back while the journal
    // could not be written, and then C's.
    const std::vector<JournalEntry> journal = Journal(2);
    ASSERT_EQ(journal.size(), 2u) << tisk_->Log();
    EXPECT_EQ(journal[0].job, "B");
    EXPECT_TRUE(journal[0].printed);
    EXPECT_TRUE(journal[0].file.empty());
    EXPECT_NE(journal[0].error.find("not archived"), std::string::npos) << journal[0].error;
    EXPECT_EQ(journal[1].job, "C");
    EXPECT_TRUE(FileExists(archive_ + journal[1].file));
}

TEST_F(Archived, AFullDiskMidRunNeverStopsAPrintAndTheNextJobIsArchivedAgain) {
    if (!TiskProcess::OwnDiskPossible()) GTEST_SKIP() << "no mount namespace of our own here";
    // The folder has to exist before Start, as the small disk is mounted over it for the process.
    fs::create_directories(archive_);
    tisk_->ownDisk = archive_;
    tisk_->ownDiskSize = "256k";
    for (const char* job : {"A", "B", "C"})
        tisk_->WriteJob(job, PdfJob(tisk_->pdf, std::string(job) + ".PDF"), kText);
    tisk_->Start();
    ASSERT_EQ(tisk_->SendAndWait(6, "A").status, 0) << tisk_->Log();
    // The archive's disk fills up once A's line is in: another writer takes every block left.
    const std::string disk = "/proc/" + std::to_string(tisk_->Pid()) + "/root" + archive_;
    ASSERT_EQ(Journal(1, disk).size(), 1u);
    {
        std::FILE* filler = std::fopen((disk + "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        // Flushing after each block brings the full disk to light at once; fwrite alone may
        // succeed into the stdio buffer.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    ASSERT_EQ(tisk_->SendAndWait(6, "B").status, 0) << tisk_->Log();
    EXPECT_EQ(PdfPages(tisk_->pdf + "B.PDF"), 1) << "the job printed";
    EXPECT_TRUE(tisk_->WaitForLog("tisk: job B: not archived: ")) << tisk_->Log();
    // Room again: the next job's copy is kept.
    ASSERT_TRUE(fs::remove(disk + "filler"));
    ASSERT_EQ(tisk_->SendAndWait(6, "C").status, 0) << tisk_->Log();

    // B's line may reach the disk only along with C's, so the wait is for all three. Their order
    // must still be that of the jobs.
    const std::vector<JournalEntry> journal = Journal(3, disk);
    std::vector<std::string> jobs;
    for (const JournalEntry& e : journal) jobs.push_back(e.job);
    ASSERT_EQ(jobs, (std::vector<std::string>{"A", "B", "C"})) << tisk_->Log();
    EXPECT_TRUE(journal[1].printed);
    EXPECT_TRUE(journal[1].file.empty());
    EXPECT_NE(journal[1].error.find("not archived"), std::string::npos) << journal[1].error;
    for (const JournalEntry* e : {&journal[0], &journal[2]}) {
        ASSERT_FALSE(e->file.empty()) << e->job << ": " << e->error;
        EXPECT_EQ(Sha256OfFile(disk + e->file), e->sha256) << e->job;
    }
    // Nothing of B's copy is left on the disk.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(disk))
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // The three are the copies of A and C and the journal; the filler is already gone. A partly
    // written copy of B would make a fourth.
    EXPECT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
}

TEST_F(Archived, AFailedJobHasItsLineWithTheError) {
    // Only the configuration is written, with no NONE.TXT beside it, so the job fails on its
    // missing text and has nothing to archive.
    ASSERT_TRUE(WriteFileBytes(tisk_->work + "NONE.CFG", EncodeJobConfig({}, Edition::Full)));
    tisk_->Start();
    EXPECT_EQ(tisk_->SendAndWait(6, "NONE").status, 1) << tisk_->Log();
    const std::vector<JournalEntry> journal = Journal(1);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_FALSE(journal[0].printed);
    EXPECT_NE(journal[0].error.find("NONE.TXT\" neexistuje."), std::string::npos)
        << journal[0].error;
    EXPECT_TRUE(journal[0].file.empty());
}

// Not built on the Archived fixture, whose SetUp names an archive folder.
TEST(ArchiveOff, NothingIsWrittenAnywhere) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TiskProcess tisk("archive-off");
    fs::create_directories(tisk.work);
    tisk.env.push_back({"TISK_ARCHIVE_DIR", std::nullopt});
    // Settings are looked for under the test's own root, so those of the person running the tests
    // play no part, and a folder created there would be noticed below.
    tisk.env.push_back({"XDG_CONFIG_HOME", tisk.root_.string() + "/config"});
    tisk.WriteJob("A", PdfJob(tisk.pdf, "A.PDF"), kText);
    tisk.Start();
    ASSERT_EQ(tisk.SendAndWait(6, "A").status, 0) << tisk.Log();
    EXPECT_FALSE(fs::exists(tisk.root_.string() + "/config"));
    // Searching for "archived" also catches "not archived": with the archive off, a failure to
    // archive must not be logged either.
    EXPECT_EQ(tisk.Log().find("archived"), std::string::npos) << tisk.Log();
    EXPECT_EQ(tisk.Log().find("journal"), std::string::npos) << tisk.Log();
}

}  // namespace
}  // namespace tisk
