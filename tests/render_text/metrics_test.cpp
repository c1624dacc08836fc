/*
 * Checks the grid that ComputePageMetrics derives from output size, line and column counts, and
 * edition. Each test fills a context through Output, runs the computation and compares the results
 * with values worked out by hand. The inputs are picked so that a different rounding or divisor
 * would give another number.
 */
#include "render/metrics.h"

#include <gtest/gtest.h>

namespace tisk {
namespace {

// Header and footer are in output units and come off the height before it is divided into lines:
// 1400 - 120 - 80 = 1200.
RenderContext Output(int width, int height, int chars, int lines, int header, int footer,
                     int widthMm, int heightMm, int ruleWidth, Edition edition = Edition::Full) {
    RenderContext ctx;
    ctx.edition = edition;
    ctx.outputWidth = width;
    ctx.outputHeight = height;
    ctx.job.CharsPerLine = static_cast<std::uint16_t>(chars);
    ctx.job.LinesPerPage = static_cast<std::uint16_t>(lines);
    ctx.job.RuleWidth = static_cast<std::uint16_t>(ruleWidth);
    ctx.HeaderHeight = header;
    ctx.FooterHeight = footer;
    ctx.PageWidthMm = static_cast<std::uint16_t>(widthMm);
    ctx.PageHeightMm = static_cast<std::uint16_t>(heightMm);
    return ctx;
}

// Exact cell 13.4, text height 1200 over 60 lines: L0 = 20, L = 1160 / 60 = 19.33.
TEST(PageMetrics, FieldsRoundedFromExactCellAndLine) {
    RenderContext ctx = Output(1340, 1400, 100, 60, 120, 80, 200, 280, 10);
    ComputePageMetrics(ctx);
    const PageMetrics& m = ctx.metrics;
    EXPECT_EQ(m.PageWidth, 1340);
    EXPECT_EQ(m.PageHeight, 1400);
    EXPECT_EQ(m.CellWidth, 13);
    EXPECT_EQ(m.LineHeight, 19);
    // Half of the rounded 13 is 6.5, which would go to the even 6, so 7 shows that the exact 13.4
    // was used.
    EXPECT_EQ(m.HalfCell, 7);   // from 6.7, not from the rounded cell
    EXPECT_EQ(m.HalfLine, 9);   // round(9.67) - 1
    EXPECT_EQ(m.DoubleGap, 3);  // 19.33 / 7.7 = 2.51
    EXPECT_EQ(m.FitMargin, 2);  // 1.675
    EXPECT_EQ(m.TextNudge, 1);  // 1.22
    EXPECT_DOUBLE_EQ(m.DotsPerMmX, 6.7);
    EXPECT_DOUBLE_EQ(m.DotsPerMmY, 5.0);
    // The 2.5 fits RuleWidth * DotsPerMmY / 20, here 10 * 5 / 20.
    EXPECT_EQ(m.RulePen, 2);  // 2.5 to even
}

// Same page as the test above, so the edition alone accounts for the differences.
TEST(PageMetrics, ClassicGapsAndNoNudge) {
    RenderContext ctx = Output(1340, 1400, 100, 60, 120, 80, 200, 280, 10, Edition::Classic);
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.DoubleGap, 2);  // 19.33 / 11 = 1.76
    EXPECT_EQ(ctx.metrics.FitMargin, 1);  // 1.34
    EXPECT_EQ(ctx.metrics.TextNudge, 0);
    EXPECT_EQ(ctx.metrics.CellWidth, 13);
}

TEST(PageMetrics, HalvesGoToEven) {
    // Four lines of 164 units: L0 = 41, L = 82 / 4 = 20.5; exact cell 12.5.
    RenderContext ctx = Output(1000, 164, 80, 4, 0, 0, 100, 100, 0);
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.CellWidth, 12);
    EXPECT_EQ(ctx.metrics.LineHeight, 20);
    // L0 is 43 and L = 86 / 4. Rounding halves up would turn 20.5 into 21, and truncating would
    // turn 21.5 into 21, so the two cases together pin rounding to even.
    ctx = Output(1000, 172, 80, 4, 0, 0, 100, 100, 0);  // L = 21.5
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.LineHeight, 22);
}

// A zero count or millimetre size acts as 1, so there is no division by zero: 500 / 1 and 400 / 1.
TEST(PageMetrics, ZeroCountsAndSizesKeepAUsableGrid) {
    RenderContext ctx = Output(500, 400, 0, 0, 0, 0, 0, 0, 20);
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.CellWidth, 500);
    EXPECT_EQ(ctx.metrics.LineHeight, 400);
    EXPECT_DOUBLE_EQ(ctx.metrics.DotsPerMmX, 500);
    EXPECT_DOUBLE_EQ(ctx.metrics.DotsPerMmY, 400);
    EXPECT_EQ(ctx.metrics.RulePen, 400);
}

// Taking two lines off a two-line page would leave 400 - 2 * 200 = 0, so the full 200 is kept.
// From three lines on the reduction applies.
TEST(PageMetrics, TwoLinesAPageStillHaveHeight) {
    RenderContext ctx = Output(500, 400, 10, 2, 0, 0, 100, 100, 0);
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.LineHeight, 200);
    ctx = Output(500, 400, 10, 3, 0, 0, 100, 100, 0);  // (400 - 266.67) / 3
    ComputePageMetrics(ctx);
    EXPECT_EQ(ctx.metrics.LineHeight, 44);
}

}  // namespace
}  // namespace tisk
