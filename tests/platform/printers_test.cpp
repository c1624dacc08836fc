/*
 * Tests the printer list and the sending of documents against a running CUPS scheduler, which a
 * global test environment provides once for the whole process. The fixture gives each test a spool
 * folder of its own, but the queues, their output files and the logs are shared. A test that adds,
 * changes or removes queues therefore puts them back, since the others expect exactly tisk-pdf and
 * tisk-second. Queues are changed and results inspected with command line tools, so what Printers
 * and PrinterJobOutput report is compared with what the scheduler itself says.
 */
#include "platform/printers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "core/files.h"
#include "cups_environment.h"
#include "print/job_output.h"
#include "qt_app.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::Shell;

// The initializer registers the environment before main runs, so its SetUp comes before the first
// test. Googletest owns the object and deletes it; the pointer is not for deleting here.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

class PrintersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A result of 77 skips the test and any other value but 0 fails it. In both cases the test
        // body does not run.
        if (CupsEnvironment::rc == 77) GTEST_SKIP() << CupsEnvironment::Unavailable();
        ASSERT_EQ(CupsEnvironment::rc, 0) << "the CUPS harness failed";
        EnsureQtApp();
        // A spool folder of the test's own: tests running beside it spool too.
        ::chmod(runtime_.path().c_str(), 0700);
        // Two tests below check that the spool folder is empty afterwards, which a document
        // spooled by a neighbouring process into a common folder would upset.
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    }
    static std::string Dir() { return CupsEnvironment::dir; }

    TestDir runtime_;
};

// With two queues the valid indexes are 0 and 1, so selecting 2 or -1 is ignored and leaves 1
// current.
TEST_F(PrintersTest, ListsTheQueuesWithTheDefaultCurrent) {
    Printers printers;
    const std::vector<std::string> names = printers.Names();
    ASSERT_EQ(names, (std::vector<std::string>{"tisk-pdf", "tisk-second"}));
    EXPECT_EQ(printers.CurrentIndex(), 0);
    printers.Select(1);
    EXPECT_EQ(printers.CurrentIndex(), 1);
    printers.Select(2);
    printers.Select(-1);
    EXPECT_EQ(printers.CurrentIndex(), 1);
    printers.Refresh();
    EXPECT_EQ(printers.CurrentIndex(), 1);  // kept by name
}

// Returns just after the clock has begun a new second, so that what follows shares it.
void WaitForANewSecond() {
    // Rounds up to the next whole second: at 12.3 s it gives 13, and the sleep ends near 13.005,
    // which leaves some 995 ms of that second for the caller.
    const auto next = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());
    std::this_thread::sleep_until(next + std::chrono::milliseconds(5));
}

// A refresh reads a changed list; a change undone within the same second (which the scheduler
// dates alike) is seen too. In a thread of its own, so that libcups finds the user's
// option files in this test's home.
TEST_F(PrintersTest, ARefreshSeesEveryChangeOfTheListAndTheCurrentPrinter) {
    // The names in the order they are listed. Each row starts from this list and must come back to
    // it.
    const std::vector<std::string> queues{"tisk-pdf", "tisk-second"};
    const std::string ppd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
    // One change from outside: `changed` must hold after `change` and a refresh, and the state
    // from before must be back after `undo` and another refresh.
    struct Row {
        const char* name;
        std::function<void()> change, undo;
        std::function<bool(const Printers&)> changed;
    };
    TestDir home;
    // The path is joined without a slash, so path() has to end in one.
    const std::string lpoptions = home.path() + ".cups/lpoptions";
    const Row rows[] = {
        {"a queue added",
         [&] { Shell("lpadmin -p tisk-third -E -v file:///dev/null -P " + ppd + " 2>&1"); },
         [] { Shell("lpadmin -x tisk-third"); },
         [](const Printers& p) { return p.Names().size() == 3 && p.Names()[2] == "tisk-third"; }},
        {"the current queue's default paper",
         [] {
             // Letter is 11 in, or 279.4 mm, high, so the row looks for a page below 280 mm.
             Shell("lpadmin -p tisk-pdf -o PageSize=Letter -o media-default=na_letter_8.5x11in");
         },
         [] { Shell("lpadmin -p tisk-pdf -o PageSize=A4 -o media-default=iso_a4_210x297mm"); },
         [](const Printers& p) { return p.PageHeightMm() < 280; }},
        {"every queue removed", [] { Shell("lpadmin -x tisk-pdf; lpadmin -x tisk-second"); },
         [&] {
             // As the harness made them.
             for (const std::string& q : queues)
                 Shell("lpadmin -p " + q + " -E -v file://" + Dir() + "/out/" + q + ".pdf -P " +
                       ppd + " -o PageSize=A4 -o media-default=iso_a4_210x297mm 2>&1");
             // The queues were made anew, so the default is named again; every row has to end with
             // index 0 current.
             Shell("lpadmin -d tisk-pdf");
         },
         [](const Printers& p) { return p.Names().empty() && p.CurrentIndex() == -1; }},
        {"an instance in the user's options",
         [&] { ASSERT_TRUE(WriteFileBytes(lpoptions, "Dest tisk-pdf/draft copies=2\n")); },
         [&] { std::filesystem::remove(lpoptions); },
         [](const Printers& p) {
             // An instance is listed after its own queue as "queue/instance", giving tisk-pdf,
             // tisk-pdf/draft, tisk-second.
             return p.Names().size() == 3 && p.Names()[1] == "tisk-pdf/draft";
         }},
    };
    std::filesystem::create_directories(home.path() + ".cups");
    // Copied into a string, as the setenv below may invalidate the pointer that getenv returned.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    // Joined at once, so the locals captured by reference outlive the thread and HOME is restored
    // only when it is done. A failing ASSERT leaves just the lambda, and HOME is still put back.
    std::thread([&] {
        Printers printers;
        ASSERT_EQ(printers.Names(), queues);
        const int heightMm = printers.PageHeightMm();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            WaitForANewSecond();
            row.change();
            printers.Refresh();
            EXPECT_TRUE(row.changed(printers));
            row.undo();
            printers.Refresh();
            EXPECT_EQ(printers.Names(), queues);
            EXPECT_EQ(printers.CurrentIndex(), 0);
            // Names and index do not show a paper size, so only the height proves that the change
            // to Letter was undone.
            EXPECT_EQ(printers.PageHeightMm(), heightMm);
        }
    }).join();
    setenv("HOME", savedHome.c_str(), 1);
}

// A list confirmed a moment ago may be used as it is; any other refresh asks again.
TEST_F(PrintersTest, AFreshListIsKeptOnlyWhenAskedFor) {
    Printers printers;
    Shell(
        "lpadmin -p tisk-third -E -v file:///dev/null -P "
        "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd 2>&1");
    // The list read by the constructor is far younger than an hour, so the added queue stays
    // unseen and the count is still 2. Without an age the next refresh asks the scheduler and
    // finds 3.
    printers.Refresh(std::chrono::hours(1));
    EXPECT_EQ(printers.Names().size(), 2u);
    printers.Refresh();
    EXPECT_EQ(printers.Names().size(), 3u);
    Shell("lpadmin -x tisk-third");
    // Makes the list at least 20 ms old, past the 10 ms allowed below, so that refresh has to ask
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    printers.Refresh(std::chrono::milliseconds(10));
    EXPECT_EQ(printers.Names().size(), 2u);
}

TEST_F(PrintersTest, PageSizeFollowsTheOrientation) {
    Printers printers;
    const int dpi = printers.Resolution();
    EXPECT_GE(dpi, 300);
    const int wmm = printers.PageWidthMm(), hmm = printers.PageHeightMm();
    // A4 less the printer's margins.
    EXPECT_GT(wmm, 180);
    EXPECT_LE(wmm, 210);
    EXPECT_GT(hmm, 260);
    EXPECT_LE(hmm, 297);
    // PageWidth() counts device dots: at 600 dpi, 4724 dots * 25.4 / 600 is about 200 mm. The
    // tolerance of 1 mm allows for the whole millimetres of PageWidthMm().
    EXPECT_NEAR(printers.PageWidth() * 25.4 / dpi, wmm, 1.0);
    EXPECT_NEAR(printers.PageHeight() * 25.4 / dpi, hmm, 1.0);
    // Turned, the page is wider than high; the margins stay on their sides of the sheet.
    printers.SetOrientation(Orientation::Landscape);
    EXPECT_EQ(printers.GetOrientation(), Orientation::Landscape);
    // The margins of the sheet's sides may differ, so the turned page matches the upright one only
    // within 20 mm: an upright height of 280 asks for a width over 260.
    EXPECT_GT(printers.PageWidthMm(), hmm - 20);
    EXPECT_LT(printers.PageHeightMm(), wmm + 20);
    EXPECT_GT(printers.PageWidthMm(), printers.PageHeightMm());
    EXPECT_NEAR(printers.PageWidth() * 25.4 / dpi, printers.PageWidthMm(), 1.0);
    printers.SetOrientation(Orientation::Portrait);
    EXPECT_EQ(printers.GetOrientation(), Orientation::Portrait);
    EXPECT_EQ(printers.PageWidthMm(), wmm);
}

// Waits for the scheduler to finish `queue`'s job and returns its page log line.
std::string CompletedJob(const std::string& dir, const std::string& queue) {
    // Looks up to 200 times, 50 ms apart, so for about 10 s, and opens the log afresh each time.
    // The space after the name keeps a longer queue name from matching. The first line found is
    // returned, so the queue should have had one job only; an empty string means that none came in
    // time.
    for (int i = 0; i < 200; ++i) {
        std::ifstream log(dir + "/log/page_log");
        for (std::string line; std::getline(log, line);)
            if (line.rfind(queue + " ", 0) == 0) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

TEST_F(PrintersTest, ThreePageDocumentBecomesOneJobOfThreePages) {
    Printers printers;
    printers.Select(1);  // tisk-second
    PrinterJobOutput output(printers, SpoolDirectory());
    const Status begun = output.Begin("Molit - X");
    ASSERT_TRUE(begun) << begun.message();
    for (int page = 1; page <= 3; ++page) {
        Canvas* canvas = output.NewPage();
        ASSERT_NE(canvas, nullptr);
        canvas->font.SetSize(12);
        canvas->TextOut(100, 100, "Strana " + std::to_string(page));
        canvas->Rectangle(50, 50, printers.PageWidth() - 50, printers.PageHeight() - 50);
    }
    const Result<std::string> ended = output.End();
    ASSERT_TRUE(ended) << ended.message();
    EXPECT_TRUE(ended->starts_with("tisk-second job ")) << *ended;
    // Nothing of the document is left in the spool.
    EXPECT_TRUE(std::filesystem::is_empty(SpoolDirectory()));

    // Waiting for the log line comes first, because the queue's output file is read only once the
    // job is complete.
    const std::string line = CompletedJob(Dir(), "tisk-second");
    ASSERT_FALSE(line.empty()) << Shell("cat '" + Dir() + "/log/error_log'");
    // One line with a total of 3 shows a single job of three pages rather than three jobs.
    EXPECT_NE(line.find(" total 3 "), std::string::npos) << line;
    EXPECT_NE(line.find(" Molit - X "), std::string::npos) << line;
    const std::string pdf = Dir() + "/out/tisk-second.pdf";
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    // Written by tisk's own PDF writer, not Qt's.
    EXPECT_NE(info.find("Producer:        tisk\n"), std::string::npos) << info;
    const std::string text = Shell("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Strana 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Strana 3"), std::string::npos) << text;
    EXPECT_NE(Shell("lpstat -W completed -o tisk-second").find("tisk-second-"), std::string::npos);
}

TEST_F(PrintersTest, ADocumentForAQueueThatWentAwayIsRefusedAndAnAbortSendsNothing) {
    Printers printers;
    const Result<int> gone =
        printers.Submit(PrinterTarget{.queue = "tisk-removed"}, "/dev/null", "Molit - A");
    ASSERT_FALSE(gone);
    EXPECT_NE(gone.message().find("tisk-removed"), std::string::npos) << gone.message();

    // The jobs of every state are listed before and after and compared as text, so a job on any
    // queue would show.
    const std::string before = Shell("lpstat -W all -o");
    {
        // The block destroys the output before the checks, so they also cover anything its
        // destructor does after Abort().
        PrinterJobOutput output(printers, SpoolDirectory());
        ASSERT_TRUE(output.Begin("Molit - B"));
        output.NewPage()->TextOut(100, 100, "nic");
        output.Abort();
    }
    EXPECT_EQ(Shell("lpstat -W all -o"), before);
    EXPECT_TRUE(std::filesystem::is_empty(SpoolDirectory()));
}

}  // namespace
}  // namespace tisk
