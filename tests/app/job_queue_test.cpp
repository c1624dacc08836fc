// The queue rules of the request handler, without any window, timer or event loop.
#include "app/job_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/request_frame.h"
#include "edition_name.h"
#include "render_setup.h"

namespace tisk {
namespace {

// Records what the queue asks of the program around it.
class FakeHost : public JobQueue::Host {
  public:
    // The call is logged before the answer is given, so a request refused for want of printers
    // still leaves its "printers" entry. The answer is the `printers` field, which a test can set
    // to false.
    bool CheckPrinters() override {
        calls.push_back("printers");
        return printers;
    }
    void ScheduleDriver() override { calls.push_back("schedule"); }
    void OpenSettings(const std::string& job) override { calls.push_back("settings " + job); }
    void Quit() override { calls.push_back("quit"); }
    // Stored in a field instead of logged, so a change of the window doesn't disturb the exact
    // comparisons of `calls`.
    void SetHostWindow(std::uint32_t window) override { hostWindow = window; }
    void ClearJobResult(const std::string& job) override { results.push_back("clear " + job); }
    void ReportJobRefused(const std::string& job, const std::string& message) override {
        results.push_back("refused " + job + ": " + message);
    }

    bool printers = true;
    // Neither 0 nor the 1234 a test sends, so an untouched window can be told from one that was
    // cleared or replaced.
    std::uint32_t hostWindow = 77;
    std::vector<std::string> calls;
    std::vector<std::string> results;  // what the host learns of each job's result
};

constexpr auto kSettings = static_cast<std::uint32_t>(RequestCode::OpenSettings);
constexpr auto kQuit = static_cast<std::uint32_t>(RequestCode::Quit);
constexpr auto kPrint = static_cast<std::uint32_t>(RequestCode::PrintOnPrinter);
constexpr auto kPdf = static_cast<std::uint32_t>(RequestCode::PrintToPdf);

class JobQueueTest : public ::testing::TestWithParam<Edition> {
  protected:
    // Names in queue order. Printed jobs are among them too, because the end of a run doesn't
    // empty the list; the next request with the driver idle does.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const QueuedJob& j : queue.Jobs()) names.push_back(j.name);
        return names;
    }
    // The driver's run as PrintQueuedJobs makes it, printing nothing.
    std::vector<std::string> Run() {
        std::vector<std::string> printed;
        // The two calls around the loop tell the queue whether a driver is at work: between them a
        // request joins the run, after EndRun it asks for a new one.
        queue.BeginRun();
        while (auto job = queue.NextJob()) printed.push_back(job->name);
        queue.EndRun();
        return printed;
    }

    FakeHost host;
    test::KeptMessages notifier;
    // Declared last because it is built from the two members above: they must exist before it and
    // outlive it.
    JobQueue queue{GetParam(), host, notifier};
};

TEST_P(JobQueueTest, StarSuffixKeepsTheFocusAwayFromTheHost) {
    queue.HandleRequest(kPrint, 0, "ABC*");
    ASSERT_EQ(queue.Jobs().size(), 1u);
    EXPECT_EQ(queue.Jobs()[0].name, "ABC");
    EXPECT_FALSE(queue.Jobs()[0].activateHost);
    EXPECT_FALSE(queue.Jobs()[0].pdf);
    // ABC is still pending, so this request rewrites its entry instead of adding one. The star is
    // not part of the compared name: "ABC*" and "ABC" are one job, and both flags take the values
    // of the later request.
    queue.HandleRequest(kPdf, 0, "ABC");
    ASSERT_EQ(queue.Jobs().size(), 1u);
    EXPECT_TRUE(queue.Jobs()[0].activateHost);
    EXPECT_TRUE(queue.Jobs()[0].pdf);
}

TEST_P(JobQueueTest, ARequestBeforeTheDriverRunsJoinsThePendingJobs) {
    queue.HandleRequest(kPdf, 0, "FIRST");
    queue.HandleRequest(kPdf, 0, "SECOND");
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "SECOND"}));
    // The host keeps the moment the first request set.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"printers", "schedule", "printers", "schedule"}));
    // The result of a name is cleared when the job is queued, before anything of it has run.
    EXPECT_EQ(host.results, (std::vector<std::string>{"clear FIRST", "clear SECOND"}));
    EXPECT_EQ(Run(), (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST_P(JobQueueTest, ANamePendingIsQueuedOnceAndANameStartedIsANewJob) {
    queue.HandleRequest(kPrint, 0, "JOB");
    queue.HandleRequest(kPdf, 0, "Job*");  // the host's file names ignore letter case
    // The star is cut off, then "Job" is matched to "JOB" without regard to case. The entry keeps
    // the spelling of the first request.
    ASSERT_EQ(Names(), std::vector<std::string>{"JOB"});
    // The latest request says what the job is to be.
    EXPECT_TRUE(queue.Jobs()[0].pdf);
    EXPECT_FALSE(queue.Jobs()[0].activateHost);
    // Rewriting a pending entry asks for no driver, since the first request already did.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "schedule"), 1);

    queue.BeginRun();
    EXPECT_EQ(queue.NextJob()->name, "JOB");
    queue.HandleRequest(kPdf, 0, "JOB");  // started: printed once more, after it
    queue.HandleRequest(kPdf, 0, "JOB");  // and that one is pending
    queue.HandleRequest(kPdf, 0, "OTHER");
    // The first JOB had been handed out by NextJob, so the next request for it made a second
    // entry. The request after that found this second entry pending and added nothing, which
    // leaves three entries from four accepted JOB requests and one OTHER.
    EXPECT_EQ(Names(), (std::vector<std::string>{"JOB", "JOB", "OTHER"}));
    EXPECT_EQ(queue.NextJob()->name, "JOB");
    EXPECT_EQ(queue.NextJob()->name, "OTHER");
    EXPECT_FALSE(queue.NextJob());
    queue.EndRun();
}

TEST_P(JobQueueTest, ARequestWhileIdleClearsOnlyThePrintedJobs) {
    queue.HandleRequest(kPdf, 0, "FIRST");
    EXPECT_EQ(Run(), std::vector<std::string>{"FIRST"});
    queue.HandleRequest(kPdf, 0, "SECOND");
    queue.HandleRequest(kPdf, 0, "FIRST");  // printed before: a new job
    // SECOND found only printed jobs and cleared them. FIRST then found SECOND still waiting, so
    // the list was kept and grew to two.
    EXPECT_EQ(Names(), (std::vector<std::string>{"SECOND", "FIRST"}));
    EXPECT_EQ(Run(), (std::vector<std::string>{"SECOND", "FIRST"}));
}

TEST_P(JobQueueTest, ARequestDuringARunJoinsTheRunningQueue) {
    queue.HandleRequest(kPdf, 0, "FIRST");
    // Forgets the "schedule" of FIRST, so the check below sees only what SECOND causes.
    host.calls.clear();
    queue.BeginRun();
    EXPECT_TRUE(queue.DriverRunning());
    EXPECT_EQ(queue.NextJob()->name, "FIRST");
    queue.HandleRequest(kPdf, 0, "SECOND");
    EXPECT_EQ(host.calls, std::vector<std::string>{"printers"});  // the run takes it, no timer
    EXPECT_EQ(queue.NextJob()->name, "SECOND");
    EXPECT_FALSE(queue.NextJob());
    queue.EndRun();
    EXPECT_FALSE(queue.DriverRunning());
    // Both are printed by now and still listed, since EndRun leaves the list alone.
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "SECOND"}));
    // The next request with the driver idle starts a new queue.
    queue.HandleRequest(kPdf, 0, "THIRD");
    EXPECT_EQ(Names(), std::vector<std::string>{"THIRD"});
}

TEST_P(JobQueueTest, ASettingsRequestDuringARunOpensWhenTheRunEnds) {
    queue.HandleRequest(kSettings, 0, "ONE");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "settings ONE"}));
    host.calls.clear();
    queue.BeginRun();
    queue.HandleRequest(kSettings, 0, "TWO");
    // Only one settings request is remembered during a run: THREE takes the place of TWO, which is
    // not opened at all. Both still ask for the printers at once.
    queue.HandleRequest(kSettings, 0, "THREE");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "printers"}));
    queue.EndRun();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "printers", "settings THREE"}));
    // An empty run shows that EndRun forgot the remembered name when it opened it; otherwise
    // "settings THREE" would come again as a fourth call.
    queue.BeginRun();
    queue.EndRun();
    EXPECT_EQ(host.calls.size(), 3u);  // opened once
}

TEST_P(JobQueueTest, WhileHeldRequestsAreAnsweredAndRunAtTheRelease) {
    // Leaves a printed job in the list, so that the first request under the hold has something to
    // clear.
    queue.HandleRequest(kPdf, 0, "OLD");
    EXPECT_EQ(Run(), std::vector<std::string>{"OLD"});
    host.calls.clear();
    queue.Hold();
    queue.HandleRequest(kPdf, 0, "FIRST");
    queue.HandleRequest(kSettings, 0, "CFG");
    queue.HandleRequest(kPrint, 0, "SECOND");
    // Queued, none replacing another and no driver started; the printed queue is gone.
    EXPECT_EQ(Names(), (std::vector<std::string>{"FIRST", "SECOND"}));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "printers", "printers"}));
    queue.Release();
    EXPECT_FALSE(queue.Held());
    // Two jobs waited, yet the driver is asked for once, and before the settings open. The three
    // "printers" entries date from the requests; the release itself doesn't ask again.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "printers", "printers", "schedule",
                                                    "settings CFG"}));
    EXPECT_EQ(Run(), (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST_P(JobQueueTest, AReleaseWithNothingWaitingStartsNothing) {
    queue.Hold();
    queue.Release();
    queue.HandleRequest(kPdf, 0, "JOB");
    EXPECT_EQ(Run(), std::vector<std::string>{"JOB"});
    // This time the list isn't empty but holds a printed job, which must not count as waiting.
    queue.Hold();
    queue.Release();
    // The single "schedule" belongs to the request between the two holds, so neither release added
    // one.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "schedule"}));
}

TEST_P(JobQueueTest, WithoutPrintersNothingIsQueuedOrOpened) {
    host.printers = false;
    queue.HandleRequest(kPrint, 0, "JOB");
    queue.HandleRequest(kSettings, 0, "JOB");
    EXPECT_TRUE(queue.Jobs().empty());
    // Both requests stop after the question. The settings request leaves no entry in `results`,
    // and the refused print request leaves no "clear" before its refusal.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"printers", "printers"}));
    // The refused print request is the job's result.
    EXPECT_EQ(host.results,
              std::vector<std::string>{"refused JOB: " + NoPrinterMessage(GetParam())});
}

TEST_P(JobQueueTest, QuitAndUnknownCodes) {
    queue.HandleRequest(kQuit, 0, "");
    // The codes 4 and 7 do nothing with the name they carry and don't even ask for the printers.
    // Quit doesn't ask either, hence the single call below.
    queue.HandleRequest(4, 0, "JOB");
    queue.HandleRequest(7, 0, "JOB");
    EXPECT_EQ(host.calls, std::vector<std::string>{"quit"});
    EXPECT_TRUE(queue.Jobs().empty());
}

TEST_P(JobQueueTest, TheSendersWindowReplacesTheHostWindowInTheFullEditionOnly) {
    // The code starts no job, which shows that the window is taken over apart from any printing.
    queue.HandleRequest(4, 1234, "x");
    EXPECT_EQ(host.hostWindow, GetParam() == Edition::Full ? 1234u : 77u);
    // A window of 0 means the sender gave none: the full edition keeps 1234 from the request
    // before and doesn't fall back to 77.
    queue.HandleRequest(7, 0, "x");
    EXPECT_EQ(host.hostWindow, GetParam() == Edition::Full ? 1234u : 77u);
    EXPECT_TRUE(queue.Jobs().empty());
}

// An empty payload is dropped without a word, while a lone star is refused with a message,
// although both leave an empty name.
TEST_P(JobQueueTest, EmptyAndEscapingNamesQueueNothing) {
    struct Row {
        const char* name;
        // A std::string, because one row has a NUL in the middle: its length of 3 is given
        // explicitly, as a plain literal would end at "a".
        std::string payload;
        bool refused;  // shown as a name that names no file
    } rows[] = {
        {"empty", "", false},
        {"only the star", "*", true},
        {"parent path", "../X", true},
        {"parent", "..", true},
        {"NUL inside", std::string("a\0b", 3), true},
        {"a line feed inside", "FAKTURA\ntisk: job X: forged", true},
        {"an escape inside", "A\x1B[2J", true},
        {"too long for a file name", std::string(300, 'A'), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for each row, so the size below counts the messages of this row alone.
        notifier.shown.clear();
        queue.HandleRequest(kPrint, 0, row.payload);
        EXPECT_TRUE(queue.Jobs().empty());
        ASSERT_EQ(notifier.shown.size(), row.refused ? 1u : 0u);
        if (row.refused) {
            const std::string& shown = notifier.shown[0].second;
            // The position 0 makes this a check of the beginning. The bytes 0xE1 and 0xFA are the
            // accented letters in code page 1250, as in the other messages.
            EXPECT_EQ(shown.find("N\xE1zev \xFAlohy \""), 0u) << shown;
            // One line, whatever the name holds.
            EXPECT_EQ(
                std::count_if(shown.begin(), shown.end(), [](char c) { return c > 0 && c < ' '; }),
                0)
                << shown;
        }
    }
    // The calls pile up over all rows, so one count at the end covers every name above.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "schedule"), 0);
}

INSTANTIATE_TEST_SUITE_P(Editions, JobQueueTest, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
