#include "render/metrics.h"

#include <gtest/gtest.h>

#include "render_setup.h"

namespace tisk {
namespace {

// The grid of an output of width by height units, computed from the record's columns, lines
// and rule width and the frame heights.
PageMetrics Grid(int width, int height, int chars, int lines, int header, int footer, int widthMm,
                 int heightMm, int ruleWidth, Edition edition = Edition::Full) {
    test::RenderSetup r(edition);
    r.Output(width, height).Header(header).Footer(footer).PageMm(widthMm, heightMm);
    r.ctx.job.CharsPerLine = static_cast<std::uint16_t>(chars);
    r.ctx.job.LinesPerPage = static_cast<std::uint16_t>(lines);
    r.ctx.job.RuleWidth = static_cast<std::uint16_t>(ruleWidth);
    ComputePageMetrics(r.ctx);
    return r.ctx.metrics;
}

// Exact cell 13.4, text height 1200 over 60 lines: L0 = 20, L = 1160 / 60 = 19.33.
TEST(PageMetrics, FieldsRoundedFromExactCellAndLine) {
    PageMetrics m = Grid(1340, 1400, 100, 60, 120, 80, 200, 280, 10);
    EXPECT_EQ(m.PageWidth, 1340);
    EXPECT_EQ(m.PageHeight, 1400);
    EXPECT_EQ(m.CellWidth, 13);
    EXPECT_EQ(m.LineHeight, 19);
    EXPECT_EQ(m.HalfCell, 7);   // from 6.7, not from the rounded cell
    EXPECT_EQ(m.HalfLine, 9);   // round(9.67) - 1
    EXPECT_EQ(m.DoubleGap, 3);  // 19.33 / 7.7 = 2.51
    EXPECT_EQ(m.FitMargin, 2);  // 1.675
    EXPECT_EQ(m.TextNudge, 1);  // 1.22
    EXPECT_DOUBLE_EQ(m.DotsPerMmX, 6.7);
    EXPECT_DOUBLE_EQ(m.DotsPerMmY, 5.0);
    EXPECT_EQ(m.RulePen, 2);  // 2.5 to even
}

TEST(PageMetrics, ClassicGapsAndNoNudge) {
    PageMetrics m = Grid(1340, 1400, 100, 60, 120, 80, 200, 280, 10, Edition::Classic);
    EXPECT_EQ(m.DoubleGap, 2);  // 19.33 / 11 = 1.76
    EXPECT_EQ(m.FitMargin, 1);  // 1.34
    EXPECT_EQ(m.TextNudge, 0);
    EXPECT_EQ(m.CellWidth, 13);
}

TEST(PageMetrics, HalvesGoToEven) {
    // Four lines of 164 units: L0 = 41, L = 82 / 4 = 20.5; exact cell 12.5.
    PageMetrics m = Grid(1000, 164, 80, 4, 0, 0, 100, 100, 0);
    EXPECT_EQ(m.CellWidth, 12);
    EXPECT_EQ(m.LineHeight, 20);
    m = Grid(1000, 172, 80, 4, 0, 0, 100, 100, 0);  // L = 21.5
    EXPECT_EQ(m.LineHeight, 22);
}

TEST(PageMetrics, ZeroCountsAndSizesKeepAUsableGrid) {
    PageMetrics m = Grid(500, 400, 0, 0, 0, 0, 0, 0, 20);
    EXPECT_EQ(m.CellWidth, 500);
    EXPECT_EQ(m.LineHeight, 400);
    EXPECT_DOUBLE_EQ(m.DotsPerMmX, 500);
    EXPECT_DOUBLE_EQ(m.DotsPerMmY, 400);
    EXPECT_EQ(m.RulePen, 400);
}

// A grid the record leaves at 0 is a line printer's on the page: 10 columns and 6 lines an inch.
TEST(PageMetrics, AnEmptyGridIsALinePrintersOnThePage) {
    struct Row {
        const char* name;
        int chars, lines, widthMm, heightMm;
        int wantChars, wantLines;
        bool told;
    };
    const Row rows[] = {
        {"A4 portrait", 0, 0, 210, 297, 83, 70, true},
        {"A4 landscape", 0, 0, 297, 210, 117, 50, true},
        {"the columns alone", 0, 60, 210, 297, 83, 60, true},
        {"the lines alone", 96, 0, 210, 297, 96, 70, true},
        {"a page of no known size", 0, 0, 0, 0, 80, 66, true},
        {"a grid of its own", 90, 62, 210, 297, 90, 62, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::RenderSetup r;
        r.Output(2400, 3400).PageMm(row.widthMm, row.heightMm);
        r.ctx.job.CharsPerLine = static_cast<std::uint16_t>(row.chars);
        r.ctx.job.LinesPerPage = static_cast<std::uint16_t>(row.lines);
        FillEmptyGrid(r.ctx);
        EXPECT_EQ(r.ctx.job.CharsPerLine, row.wantChars);
        EXPECT_EQ(r.ctx.job.LinesPerPage, row.wantLines);
        EXPECT_EQ(r.notifier.warnings.size(), row.told ? 1u : 0u);
    }
}

TEST(PageMetrics, TwoLinesAPageStillHaveHeight) {
    PageMetrics m = Grid(500, 400, 10, 2, 0, 0, 100, 100, 0);
    EXPECT_EQ(m.LineHeight, 200);
    m = Grid(500, 400, 10, 3, 0, 0, 100, 100, 0);  // (400 - 266.67) / 3
    EXPECT_EQ(m.LineHeight, 44);
}

}  // namespace
}  // namespace tisk
