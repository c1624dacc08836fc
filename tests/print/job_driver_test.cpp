// The job driver without a window or a printer: jobs from a scripted queue into real PDF files,
// read back with poppler; the job files and results it leaves for the host.
#include "print/job_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/job_config.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "print/job_files.h"
#include "render_setup.h"
#include "shell.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using Clock = std::chrono::steady_clock;
using test::Shell;

// The queue as the host filled it: the jobs in order, and the names requested again meanwhile.
class ScriptedQueue : public JobSource, public JobEvents {
  public:
    std::optional<QueuedJob> NextJob() override {
        if (next_ >= jobs.size()) return std::nullopt;
        return jobs[next_++];
    }
    bool UnlessRequested(const std::string& job, const std::function<void()>& record) override {
        for (const std::string& name : requestedAgain)
            if (name == job) return false;
        record();
        return true;
    }
    void PrinterJobEnded(bool) override { ++printerJobs; }

    std::vector<QueuedJob> jobs;
    std::vector<std::string> requestedAgain;
    int printerJobs = 0;

  private:
    std::size_t next_ = 0;
};

class JobDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(Work());
        fs::create_directories(dir_.path() + "program");
        fs::create_directories(Pdf());
    }
    std::string Work() const { return dir_.path() + "work/"; }
    std::string Pdf() const { return dir_.path() + "pdf/"; }

    void WriteJob(const std::string& name, const std::string& text) {
        JobConfig c;
        c.CharsPerLine = 80;
        c.LinesPerPage = 60;
        c.PdfFolder = Pdf();
        c.PdfFileName = name + ".PDF";
        ASSERT_TRUE(WriteFileBytes(Work() + name + ".CFG", EncodeJobConfig(c, Edition::Full)));
        ASSERT_TRUE(WriteFileBytes(Work() + name + ".TXT", text));
    }
    QueuedJob Job(const std::string& name, Clock::time_point arrived = Clock::now()) {
        QueuedJob job;
        job.name = name;
        job.pdf = true;
        job.arrived = arrived;
        return job;
    }
    void Run() {
        JobDriver driver(DriverSetup{.edition = Edition::Full,
                                     .workDir = Work(),
                                     .programDir = dir_.path() + "program/",
                                     .notifier = &notifier_,
                                     .pictures = &pictures_});
        driver.Run(queue_, queue_);
    }
    std::string Error(const std::string& job) const {
        return Cp1250ToUtf8(ReadFileBytes(Work() + job + ".ERR").value_or(""));
    }

    TestDir dir_;
    test::KeptMessages notifier_;
    test::NoPictures pictures_;
    ScriptedQueue queue_;
};

TEST_F(JobDriverTest, AMissingTextIsTheTwinOfAJobOfItsNameThatPrintedAfterItsRequestElseAFailure) {
    WriteJob("A", "Strana\r\n\x1BP1\r\n");
    ASSERT_TRUE(WriteFileBytes(Work() + "B.CFG", EncodeJobConfig({}, Edition::Full)));
    // Requests in the order they came: A, A again while A was queued, B whose text never came,
    // and A once more long after A had printed.
    queue_.jobs = {Job("A"), Job("a"), Job("B"), Job("A", Clock::now() + std::chrono::hours(1))};
    Run();
    EXPECT_EQ(Shell("pdftotext '" + Pdf() + "A.PDF' - | tr -d '\\f\\n'"), "Strana");
    EXPECT_FALSE(fs::exists(Work() + "A.TXT"));
    EXPECT_FALSE(fs::exists(Work() + "B.PDF"));
    EXPECT_TRUE(fs::exists(Work() + "B.CFG"));
    EXPECT_NE(Error("B").find("B.TXT\" neexistuje."), std::string::npos) << Error("B");
    // The late request for A found nothing to print and says so.
    EXPECT_NE(Error("A").find("A.TXT\" neexistuje."), std::string::npos) << Error("A");
    ASSERT_EQ(notifier_.shown.size(), 2u);
}

TEST_F(JobDriverTest, AFailedJobWhoseNameWasRequestedAgainLeavesTheResultToThatRequest) {
    ASSERT_TRUE(WriteFileBytes(Work() + "C.CFG", EncodeJobConfig({}, Edition::Full)));
    queue_.jobs = {Job("C")};
    queue_.requestedAgain = {"C"};
    Run();
    EXPECT_FALSE(fs::exists(Work() + "C.ERR"));
    ASSERT_EQ(notifier_.shown.size(), 1u);
}

TEST_F(JobDriverTest, ThePdfAndItsTitleFileStandTogetherOrNotAtAll) {
    WriteJob("T", "\x1BV1 Faktura\r\ntext\r\n\x1BP1\r\n");
    WriteJob("U", "text\r\n\x1BP1\r\n");
    // The title file of U cannot be put in place.
    fs::create_directory(Pdf() + "U.NM");
    ASSERT_TRUE(WriteFileBytes(Work() + "U.ERR", "old result\r\n"));
    queue_.jobs = {Job("T"), Job("U")};
    Run();
    EXPECT_EQ(ReadFileBytes(Pdf() + "T.NM"), "Faktura\r\n");
    EXPECT_TRUE(fs::exists(Pdf() + "T.PDF"));
    EXPECT_FALSE(fs::exists(Pdf() + "U.PDF"));
    EXPECT_TRUE(fs::exists(Work() + "U.TXT"));
    EXPECT_TRUE(fs::exists(Work() + "U.CFG"));
    EXPECT_NE(Error("U").find("U.NM"), std::string::npos) << Error("U");
    // Nothing half-done is left beside them.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Pdf()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"T.NM", "T.PDF", "U.NM"}));

    // Once the way is free, the retry makes the one PDF with its title; its old result goes.
    fs::remove(Pdf() + "U.NM");
    queue_.jobs.push_back(Job("U"));
    Run();
    EXPECT_TRUE(fs::exists(Pdf() + "U.PDF"));
    EXPECT_EQ(ReadFileBytes(Pdf() + "U.NM"), "U.PDF\r\n");
    EXPECT_FALSE(fs::exists(Work() + "U.ERR"));
    EXPECT_FALSE(fs::exists(Work() + "U.TXT"));
}

TEST_F(JobDriverTest, RenderingForAToolKeepsTheFilesAndWritesNoTitleFile) {
    WriteJob("R", "\x1BV1 Titul\r\ntext\r\n\x1BP1\r\n");
    JobDriver driver(DriverSetup{.edition = Edition::Full,
                                 .workDir = Work(),
                                 .programDir = dir_.path() + "program/",
                                 .notifier = &notifier_,
                                 .pictures = &pictures_});
    const JobOutcome outcome = driver.RenderPdf("R", dir_.path() + "out.pdf");
    ASSERT_EQ(outcome.kind, JobOutcome::Kind::Printed) << outcome.error;
    EXPECT_EQ(outcome.pages, 1);
    EXPECT_TRUE(fs::exists(dir_.path() + "out.pdf"));
    EXPECT_FALSE(fs::exists(dir_.path() + "out.NM"));
    EXPECT_TRUE(fs::exists(Work() + "R.TXT"));
    EXPECT_TRUE(fs::exists(Work() + "R.CFG"));
}

TEST(JobFile, ThePathIsRemovedOnlyWhileItNamesTheFileAsItWasOpened) {
    TestDir dir;
    const std::string path = dir.path() + "J.TXT";
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool changed, removed;
    } rows[] = {
        {"untouched", [] {}, false, true},
        {"rewritten in place", [&] { ASSERT_TRUE(WriteFileBytes(path, "new and longer")); }, true,
         false},
        {"replaced by a new file", [&] { ASSERT_TRUE(ReplaceFile(path, "new")); }, false, false},
        {"removed", [&] { fs::remove(path); }, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        JobFile file(path);
        ASSERT_TRUE(file.IsOpen());
        row.meanwhile();
        EXPECT_EQ(file.Changed(), row.changed);
        EXPECT_EQ(file.RemoveIfUnchanged(), row.removed);
        EXPECT_EQ(fs::exists(path), !row.removed && std::string(row.name) != "removed");
        // What the job reads is what it opened, unless the file itself was rewritten.
        if (!row.changed) {
            EXPECT_EQ(file.Read(100), "old");
        }
    }
    JobFile missing(dir.path() + "NONE.TXT");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.OpenError(), ENOENT);
}

}  // namespace
}  // namespace tisk
