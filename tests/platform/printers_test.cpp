#include "platform/printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "cups_environment.h"
#include "qt_app.h"

namespace tisk {
namespace {

using test::CupsEnvironment;
using test::Shell;

const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

class PrintersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (CupsEnvironment::rc == 77) GTEST_SKIP() << CupsEnvironment::Unavailable();
        ASSERT_EQ(CupsEnvironment::rc, 0) << "the CUPS harness failed";
        EnsureQtApp();
    }
    static std::string Dir() { return CupsEnvironment::dir; }
};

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
    EXPECT_NEAR(printers.PageWidth() * 25.4 / dpi, wmm, 1.0);
    EXPECT_NEAR(printers.PageHeight() * 25.4 / dpi, hmm, 1.0);
    // Turned, the page is wider than high; the margins stay on their sides of the sheet.
    printers.SetOrientation(Orientation::Landscape);
    EXPECT_EQ(printers.GetOrientation(), Orientation::Landscape);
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
    const Result<Canvas*> begun = printers.BeginDocument("Molit - X");
    ASSERT_TRUE(begun) << begun.message();
    Canvas* canvas = *begun;
    EXPECT_TRUE(printers.Printing());
    for (int page = 1; page <= 3; ++page) {
        if (page > 1) {
            ASSERT_EQ(printers.NewPage(), canvas);
        }
        canvas->font.SetSize(12);
        canvas->TextOut(100, 100, "Strana " + std::to_string(page));
        canvas->Rectangle(50, 50, printers.PageWidth() - 50, printers.PageHeight() - 50);
    }
    const Result<int> ended = printers.EndDocument();
    ASSERT_TRUE(ended) << ended.message();
    EXPECT_GT(*ended, 0);
    EXPECT_FALSE(printers.Printing());

    const std::string line = CompletedJob(Dir(), "tisk-second");
    ASSERT_FALSE(line.empty()) << Shell("cat '" + Dir() + "/log/error_log'");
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

TEST_F(PrintersTest, DocumentCallsOutOfOrderFailCleanly) {
    Printers printers;
    EXPECT_EQ(printers.NewPage(), nullptr);
    const Result<int> idle = printers.EndDocument();
    EXPECT_FALSE(idle);
    EXPECT_FALSE(idle.message().empty());
    const Result<Canvas*> first = printers.BeginDocument("Molit - A");
    ASSERT_TRUE(first) << first.message();
    const Result<Canvas*> second = printers.BeginDocument("Molit - B");
    EXPECT_FALSE(second);
    EXPECT_EQ(second.message(), "Tisk dokumentu ji\u017e prob\u00edh\u00e1.");
    const Result<int> ended = printers.EndDocument();
    EXPECT_TRUE(ended) << ended.message();
}

}  // namespace
}  // namespace tisk
