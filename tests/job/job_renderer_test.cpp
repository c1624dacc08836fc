#include "job/job_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/numbers.h"
#include "definition_files.h"
#include "edition_name.h"
#include "job/job_error.h"
#include "qr_list.h"
#include "random_lines.h"
#include "recording_device.h"
#include "render_setup.h"
#include "test_dir.h"

namespace tisk {
namespace {

using Op = RecordingCanvas::Op;
// Kept apart from the text that follows it: a hex escape takes every hex digit after it, so
// "\x1bB1" written as one literal would swallow the B1. It must also stay above kPageEnd, which is
// built from it in order of definition.
const std::string E = "\x1b";
const std::string kPageEnd = E + "P1";

// Jobs of 80 columns and 60 lines on the recording device's 2400 by 3400 pages: cells of 30
// units, lines of 55.
class JobRendererTest : public ::testing::TestWithParam<Edition> {
  protected:
    JobRendererTest() : r(GetParam()) {
        r.ctx.job.CharsPerLine = 80;
        r.ctx.job.LinesPerPage = 60;
        r.ctx.job.TextWidth = 80;
    }
    // Feeds the lines; returns what FeedLine said for each.
    std::vector<bool> Feed(JobRenderer& job, const std::vector<std::string>& lines) {
        // One entry per line fed; true means that the line ended a page.
        std::vector<bool> ended;
        for (const std::string& line : lines) ended.push_back(job.FeedLine(line));
        return ended;
    }
    // The checked at() makes a page that was never begun fail the test by an exception instead of
    // reading past the end.
    RecordingCanvas& Page(std::size_t i) { return *device.pages.at(i); }

    test::RenderSetup r;
    test::RecordingDevice device;
};

TEST_P(JobRendererTest, APageIsDrawnAtEachPageEndAndTheTextAfterTheLastIsNot) {
    JobRenderer job(r.ctx, device);
    ASSERT_EQ(device.pages.size(), 1u);  // the first page is begun with the job
    // Text before the page end on the same line still belongs to the page being ended, so "more "
    // lands on page 2. "tail" waits for a page end that never comes: PageNumber is 3, yet the
    // device has seen two pages.
    EXPECT_EQ(Feed(job, {"first", kPageEnd, "second", "more " + kPageEnd, "tail"}),
              (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(job.PagesDrawn(), 2);
    ASSERT_EQ(device.pages.size(), 2u);
    EXPECT_EQ(Page(0).AllText(), "first");
    EXPECT_EQ(Page(1).AllText(), "secondmore");
    EXPECT_EQ(r.ctx.PageNumber, 3);
}

TEST_P(JobRendererTest, PageNumbersGoOnPastSixteenBits) {
    JobRenderer job(r.ctx, device);
    Feed(job, {"one", kPageEnd});
    // As after 65,534 more pages: the next ones are new pages still, never drawn over page 1.
    r.ctx.PageNumber = 65535;
    // Three page ends take the number from 65535 to 65538. A counter of sixteen bits would wrap to
    // 0 and then reach 1 and 2 again. The device holds four pages: "one" and these three.
    Feed(job, {"a", kPageEnd, "b", kPageEnd, "c", kPageEnd});
    ASSERT_EQ(device.pages.size(), 4u);
    EXPECT_EQ(Page(0).AllText(), "one");
    EXPECT_EQ(Page(3).AllText(), "c");
    EXPECT_EQ(r.ctx.PageNumber, 65538);
}

TEST_P(JobRendererTest, TheDeviceGivesThePageSizeForTheGrid) {
    // Expected values follow from these numbers: 4800 units over 80 columns give cells of 60, and
    // 4800 over 200 mm give 24 units a millimetre.
    device.geometry = {4800, 6800, 200, 280, 8.0};
    JobRenderer job(r.ctx, device);
    EXPECT_EQ(r.ctx.metrics.PageWidth, 4800);
    EXPECT_EQ(r.ctx.metrics.CellWidth, 60);
    EXPECT_EQ(r.ctx.PageWidthMm, 200);
    EXPECT_EQ(r.ctx.PageHeightMm, 280);
    EXPECT_DOUBLE_EQ(r.ctx.metrics.DotsPerMmX, 24.0);
    EXPECT_DOUBLE_EQ(r.ctx.pdfUnitsPerPoint, 8.0);
}

// A record of no grid (a job without one) prints its text on a line printer's grid of the page,
// 83 columns and 70 lines on A4, and says so.
TEST_P(JobRendererTest, ARecordOfNoGridShowsItsText) {
    r.ctx.job.CharsPerLine = 0;
    r.ctx.job.LinesPerPage = 0;
    JobRenderer job(r.ctx, device);
    Feed(job, {"Hello", "", "world", kPageEnd});
    EXPECT_EQ(r.ctx.job.CharsPerLine, 83);
    EXPECT_EQ(r.ctx.job.LinesPerPage, 70);
    EXPECT_EQ(r.ctx.metrics.CellWidth, Round(2400 / 83.0));
    const auto glyphs = Page(0).Glyphs();
    ASSERT_EQ(glyphs.size(), 10u);
    // One glyph a cell, all on the page, the second line two lines below the first.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(glyphs[i].x / r.ctx.metrics.CellWidth, static_cast<int>(i)) << i;
        EXPECT_EQ(glyphs[i + 5].y - glyphs[i].y, 2 * r.ctx.metrics.LineHeight);
    }
    EXPECT_EQ(r.notifier.warnings,
              std::vector<std::string>{"the job record gives 0 columns a line, printed with 83; 0 "
                                       "lines a page, printed with 70 (a line printer's grid)"});
}

TEST_P(JobRendererTest, EveryPageStartsWithTheDrawingDefaults) {
    JobRenderer job(r.ctx, device);
    // Bold is switched on and never off, so the normal font on page 2 can only come from the reset
    // at the page start.
    Feed(job, {E + "B1" + "Bold", kPageEnd, "Plain", kPageEnd});
    const auto first = Page(0).Glyphs();
    const auto second = Page(1).Glyphs();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.front().font.name, "N1");
    EXPECT_EQ(second.front().font.name, "N0");
    EXPECT_EQ(Page(1).pen.width, r.ctx.metrics.RulePen);
}

// With RefinedLayout the closing block ends before the widest line and a document number loses
// its brackets; without, both stay as the host wrote them.
TEST_P(JobRendererTest, TheClosingBlockMovesOnlyWithRefinedLayout) {
    for (const bool refined : {true, false}) {
        SCOPED_TRACE(refined);
        r.ctx.job.RefinedLayout = refined;
        test::RecordingDevice pages;
        JobRenderer job(r.ctx, pages);
        Feed(job, {std::string(80, '-'), E + "V1Total" + E + "V0 [2024/0015]", kPageEnd});
        const std::string text = pages.pages.at(0)->AllText();
        EXPECT_EQ(text.find("[2024/0015]") == std::string::npos, refined);
        EXPECT_EQ(text.find(" 2024/0015 ") == std::string::npos, !refined);
    }
}

TEST_P(JobRendererTest, LinesMoveRightByTheLeftIndent) {
    r.ctx.job.CentreMode = 1;
    r.ctx.job.TextWidth = 64;  // (80 - 64) / 2 = 8 columns
    JobRenderer job(r.ctx, device);
    EXPECT_EQ(r.ctx.state.LeftIndent, 8);
    Feed(job, {"X", kPageEnd});
    const auto glyphs = Page(0).Glyphs();
    ASSERT_EQ(glyphs.size(), 1u);
    // With cells of 30 units, column 8 runs from 240 up to, but not including, 270.
    EXPECT_GE(glyphs[0].x, 8 * 30);
    EXPECT_LT(glyphs[0].x, 9 * 30);
}

TEST_P(JobRendererTest, TheQrCodesOfAPageAreDrawnOnThatPage) {
    TestDir dir;
    r.Directories(dir.path(), dir.path());
    r.ctx.job.QrFileName = "Q";
    test::QrEntry entry;
    // Pages count from 1 in the list but from 0 in Page(), so this code belongs on Page(1).
    entry.page = 2;
    ASSERT_TRUE(WriteFileBytes(dir.path() + "Q.QR", test::RecordBytes(entry)));
    JobRenderer job(r.ctx, device);
    Feed(job, {"one", kPageEnd, "two", kPageEnd});
    EXPECT_TRUE(Page(0).Of(Op::Picture).empty());
    // The classic edition has no QR codes.
    EXPECT_EQ(Page(1).Of(Op::Picture).size(), GetParam() == Edition::Full ? 1u : 0u);
}

// A job reads its header once: a header file changed while the job prints changes the pages of
// the next job only.
TEST_P(JobRendererTest, DefinitionFilesAreReadOncePerJob) {
    TestDir dir;
    r.Directories(dir.path(), dir.path());
    r.ctx.job.PrintHeader = true;
    r.ctx.job.HeaderName = "H";
    const std::string path = dir.path() + "H.HL2";
    // The two versions differ in shape and in height, so both the drawing and HeaderHeight tell
    // which one was used. The line object gets a height of zero.
    const auto header = [](double heightCm, std::uint8_t type) {
        return test::SizeRecord(0, heightCm) +
               test::ObjectRecord(test::Obj{type, 0, 0, 50, type == kLineObject ? 0.0 : 10.0});
    };
    ASSERT_TRUE(WriteFileBytes(path, header(2.0, kRectangleObject)));
    {
        JobRenderer job(r.ctx, device);
        const int headerHeight = r.ctx.HeaderHeight;
        // Rewritten after the job has begun but before its first page end: rectangles on both
        // pages show that page 2 did not go back to the file.
        ASSERT_TRUE(WriteFileBytes(path, header(1.0, kLineObject)));
        Feed(job, {"one", kPageEnd, "two", kPageEnd});
        for (std::size_t page : {0u, 1u}) {
            SCOPED_TRACE(page);
            EXPECT_EQ(Page(page).Of(Op::Rectangle).size(), 1u);
            EXPECT_TRUE(Page(page).Of(Op::Line).empty());
        }
        EXPECT_EQ(r.ctx.HeaderHeight, headerHeight);
    }
    // Once the old pages are dropped, Page(0) is the first page of the next job. Its header is
    // there before any line is fed.
    device.pages.clear();
    JobRenderer next(r.ctx, device);
    EXPECT_TRUE(Page(0).Of(Op::Rectangle).empty());
    EXPECT_EQ(Page(0).Of(Op::Line).size(), 1u);
}

TEST_P(JobRendererTest, EveryJobStartsFromTheSameStateWhatEverTheJobBeforeLeft) {
    {
        JobRenderer first(r.ctx, device);
        // The font name field is 45 characters wide, 7 for the name and 38 blanks; the byte before
        // it, 0x0A, is the size. The name is a literal of its own because its C would otherwise
        // join the hex escape.
        Feed(first,
             {E + "C1" + E + "k05" + E + "F\x0A" + "Courier" + std::string(38, ' '), kPageEnd});
        // Without these two checks the second job could pass simply because the first had changed
        // nothing.
        EXPECT_TRUE(r.ctx.state.CondensedOn);
        EXPECT_EQ(r.ctx.state.FixedPitchMm, 5);
    }
    EXPECT_EQ(r.ctx.canvas, nullptr);  // the device's canvas is not kept past the job
    JobRenderer second(r.ctx, device);
    EXPECT_FALSE(r.ctx.state.CondensedOn);
    EXPECT_EQ(r.ctx.state.FixedPitchMm, 0);
    EXPECT_TRUE(r.ctx.state.CustomFontName.empty());
    EXPECT_EQ(r.ctx.PageNumber, 1);
    EXPECT_TRUE(r.ctx.state.FirstTextPending);
}

TEST_P(JobRendererTest, AStrictFieldThatHoldsNoNumberEndsTheJobInTheFullEdition) {
    const struct {
        const char* name;
        std::string line;  // followed by a line that ends the page
        const char* error;
    } rows[] = {
        {"not a number", E + "f" + "0010a2040010" + "1" + std::string(30, ' '),
         "R\u00e1me\u010dek ESC f: \"0a2\" nen\u00ed cel\u00e9 \u010d\u00edslo."},
        {"cut short by the line end", E + "f00103",
         "R\u00e1me\u010dek ESC f: \u0159\u00e1dek kon\u010d\u00ed uprost\u0159"
         "ed jeho \u010d\u00edsel."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        JobRenderer job(r.ctx, device);
        EXPECT_FALSE(job.FeedLine(row.line));
        if (GetParam() == Edition::Full) {
            try {
                job.FeedLine(kPageEnd);
                FAIL() << "no JobError";
            } catch (const JobError& e) {
                EXPECT_STREQ(e.what(), row.error);
            }
        } else {
            EXPECT_TRUE(job.FeedLine(kPageEnd));
        }
    }
}

TEST_P(JobRendererTest, APageTheDeviceCannotBeginEndsTheJob) {
    // Page 1 is begun by the constructor and page 2 only at its own page end, so the first page
    // end succeeds and the second throws.
    device.failingPage = 2;
    JobRenderer job(r.ctx, device);
    EXPECT_TRUE(job.FeedLine(kPageEnd));
    EXPECT_THROW(job.FeedLine(kPageEnd), JobError);

    test::RecordingDevice refusing;
    refusing.failingPage = 1;
    // Here page 1 is refused, so the constructor itself throws and there is no renderer to feed.
    EXPECT_THROW(JobRenderer(r.ctx, refusing), JobError);
}

// Random lines of every kind through whole jobs: the drawing never goes wrong, and a job that a
// strict field ends is followed by the next job on the same context, as the driver does it.
TEST_P(JobRendererTest, RandomLinesPrintSafelyJobAfterJob) {
    device.keepCalls = false;
    test::LineGenerator gen;
    int endedByError = 0;
    auto job = std::make_unique<JobRenderer>(r.ctx, device);
    for (int i = 0; i < 3000; ++i) {
        try {
            job->FeedLine(gen.Line());
        } catch (const JobError&) {
            ++endedByError;
            // The old job has to go before the new one is built. Assigning directly would
            // construct the new renderer while the old one still used the same context, and the
            // old one's destruction would come after the new one's set-up.
            job.reset();
            job = std::make_unique<JobRenderer>(r.ctx, device);
        }
    }
    // Makes sure that the random lines really held page ends; otherwise the loop would have
    // exercised little more than page 1.
    EXPECT_GT(device.pages.size(), 100u);
    if (GetParam() == Edition::Full) {
        EXPECT_GT(endedByError, 0);  // the generator writes non-numeric ESC "f" fields
    } else {
        EXPECT_EQ(endedByError, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, JobRendererTest,
                         ::testing::Values(Edition::Full, Edition::Classic), EditionName);

// Worked rows: 96 columns with 80 of text leave 16 free, half of which is 8; one free column
// halves to 0. In mode 2, 11 mm are about 251 units, so 40 columns of 40 units shrink to 6 (240
// units; 7 would need 280), while 3 columns of 50 units take 150 and stay.
TEST(LeftIndent, CentringAndThePdfIndent) {
    // 4800 units over 210 mm: 22.86 units a millimetre.
    struct Row {
        const char* name;
        int centreMode, charsPerLine, textWidth;
        bool pdf;
        int indent;
    } rows[] = {
        {"centred: half the free columns", 1, 96, 80, false, 8},
        {"centred: one free column is no indent", 1, 96, 95, false, 0},
        {"pdf: two columns when eight are free", 0, 96, 80, true, 2},
        {"pdf: one column when fewer are free", 0, 85, 80, true, 1},
        {"printer, not centred: none", 0, 96, 80, false, 0},
        {"centred to 11 mm: 40 columns of 40 units cut to 6", 2, 120, 40, false, 6},
        {"centred to 11 mm: 3 columns of 50 units stay", 2, 96, 90, false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JobConfig job;
        job.CentreMode = static_cast<std::uint8_t>(row.centreMode);
        job.CharsPerLine = static_cast<std::uint16_t>(row.charsPerLine);
        job.TextWidth = static_cast<std::uint16_t>(row.textWidth);
        PageMetrics m;
        m.PageWidth = 4800;
        // Whole-number division, so 85 columns give cells of 56 units and the rest of the width is
        // left over.
        m.CellWidth = 4800 / row.charsPerLine;
        m.DotsPerMmX = 4800 / 210.0;
        EXPECT_EQ(ComputeLeftIndent(job, m, row.pdf), row.indent);
    }
}

}  // namespace
}  // namespace tisk
