/*
 * Checks shading bands, labelled boxes, underlines, origin shifts and link areas by comparing the
 * operations recorded on the canvas with worked-out coordinates. On the shared grid, line n starts
 * at y = 100 + 50n and a cell is 25 wide. Shading and underlines keep state in ctx.state between
 * calls, so the order of calls within a test matters. Several tests switch ctx.edition to Classic,
 * which has its own measures and leaves out some drawings.
 */
#include "render/inline_graphics.h"

#include "graphics_fixture.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

class ShadingTest : public GraphicsTest {};

// Column 4 with 40 columns ends at (5 + 40) * 25 = 1125, just where the frame's segment starts.
TEST_F(ShadingTest, NarrowBandBeforeFramedCellIsInsetAndTaller) {
    const TiskData frame = Segment(45, 3, "\x01");
    DrawShadingBand(ctx, Segment(4, 3), 40, &frame);
    const auto rr = canvas.Of(Op::RoundRect);
    ASSERT_EQ(rr.size(), 1u);
    // xL = 5 cells, xR = 45 cells; a fifth of a cell in at each side, a fifth of a line out
    // above and below the line at y = 250.
    EXPECT_EQ(rr[0].args, (std::vector<int>{125 + 5, 250 - 10, 1125 - 5, 250 + 49 + 10, 13, 13}));
    EXPECT_EQ(rr[0].pen.style, PenStyle::Clear);
    EXPECT_EQ(rr[0].brush, (Brush{Hex(0xE5E5E5), BrushStyle::Solid}));
    // The line's text goes on the grey: the brush stays, the pen is solid again.
    EXPECT_EQ(canvas.brush, rr[0].brush);
    EXPECT_EQ(canvas.pen.style, PenStyle::Solid);
    EXPECT_EQ(ctx.state.ShadeLastLine, 3);
    EXPECT_EQ(ctx.state.ShadeLastColumn, 44);
}

// 43 columns still count as a cell before a frame and 44 do not. The 44 row leaves RoundCorners on
// to show that the 17-unit corner is for cells. The next segment is at column 80, away from the
// band's end, so its text decides and not its distance.
TEST_F(ShadingTest, BandKindAndColourByWidthAndNextSegment) {
    struct Row {
        const char* name;
        int n;
        std::string next;
        bool roundCorners;
        Color color;
        int corner;
    };
    const Row rows[] = {
        {"narrow", 43, "\x01", false, Hex(0xE5E5E5), 13},
        {"narrow, round corners", 43, "\x01", true, Hex(0xE5E5E5), 17},
        {"too wide to be a cell", 44, "\x01", true, Hex(0xE8E8E8), 13},
        {"no frame follows", 40, "x", false, Hex(0xE8E8E8), 13},
        {"a long band is lighter", 60, "\x01", false, Hex(0xF4F4F4), 13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.calls.clear();
        ctx.job.RoundCorners = row.roundCorners;
        const TiskData next = Segment(80, 3, row.next);
        DrawShadingBand(ctx, Segment(0, 3), row.n, &next);
        const auto rr = canvas.Of(Op::RoundRect);
        ASSERT_EQ(rr.size(), 1u);
        EXPECT_EQ(rr[0].brush.color, row.color);
        EXPECT_EQ(rr[0].args[4], row.corner);
    }
}

// Unmerged, the second band would start at 300 + 10 - 4 = 306 and leave a white strip below the
// first, which ends at 294. The extra 13 units lift it to 293.
TEST_F(ShadingTest, WideBandsOnConsecutiveLinesMerge) {
    ctx.state.TextOffsetY = 10;
    DrawShadingBand(ctx, Segment(4, 3), 50, nullptr);
    DrawShadingBand(ctx, Segment(4, 4), 50, nullptr);
    const auto rr = canvas.Of(Op::RoundRect);
    const auto fill = canvas.Of(Op::Rectangle);
    ASSERT_EQ(rr.size(), 2u);
    // q = 50 div 12 = 4.
    EXPECT_EQ(rr[0].args, (std::vector<int>{125, 256, 1375, 294, 13, 13}));
    // The second band reaches up into the first (extra = 2 × (10 − 4) + 1).
    EXPECT_EQ(rr[1].args, (std::vector<int>{125, 293, 1375, 344, 13, 13}));
    EXPECT_LE(rr[1].args[1], rr[0].args[3]);
    // Fillers square the seam's corners at both ends, in the band colour, without outline.
    ASSERT_EQ(fill.size(), 2u);
    // The fillers run from 277 to 323, across the seam at 293, because the rounded corners of both
    // bands would otherwise leave notches there.
    EXPECT_EQ(fill[0].args, (std::vector<int>{125, 277, 137, 323}));
    EXPECT_EQ(fill[1].args, (std::vector<int>{1363, 277, 1372, 323}));
    for (const auto& f : fill) {
        EXPECT_EQ(f.pen.style, PenStyle::Clear);
        EXPECT_EQ(f.brush.color, Hex(0xE8E8E8));
    }
}

// Each row breaks one condition for merging and keeps the other two. Fillers are drawn for merged
// bands, so the absence of rectangles is the sign that none took place.
TEST_F(ShadingTest, BandsDoNotMergeAcrossColumnsGapsOrShortWidths) {
    struct Row {
        const char* name;
        int column2, line2, n;
    };
    const Row rows[] = {{"another column", 5, 4, 50},
                        {"a line between", 4, 5, 50},
                        {"35 columns or fewer", 4, 4, 35}};
    for (const Row& row : rows) {
        canvas.calls.clear();
        // Moves the remembered band away from the lines used here, so that one row's bands cannot
        // affect the next row.
        ctx.state.ShadeRow = -100;
        DrawShadingBand(ctx, Segment(4, 3), row.n, nullptr);
        DrawShadingBand(ctx, Segment(row.column2, row.line2), row.n, nullptr);
        EXPECT_TRUE(canvas.Of(Op::Rectangle).empty()) << row.name;
    }
}

// A width of zero ends the grey background that a band leaves for its text. It draws nothing and
// keeps the record of the last band.
TEST_F(ShadingTest, ZeroOnlyResetsTheBrush) {
    canvas.brush = Brush{Hex(0xE8E8E8), BrushStyle::Clear};
    ctx.state.ShadeLastLine = 7;
    DrawShadingBand(ctx, Segment(4, 3), 0, nullptr);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(canvas.brush, (Brush{kWhite, BrushStyle::Solid}));
    EXPECT_EQ(ctx.state.ShadeLastLine, 7);
}

TEST_F(ShadingTest, ClassicBands) {
    ctx.edition = Edition::Classic;
    const TiskData frame = Segment(45, 3, "\x01");
    DrawShadingBand(ctx, Segment(4, 3), 40, &frame);
    ctx.state.TextOffsetY = 10;
    // Classic continues the band above whatever its column.
    DrawShadingBand(ctx, Segment(4, 5), 50, nullptr);
    DrawShadingBand(ctx, Segment(9, 6), 20, nullptr);
    const auto rr = canvas.Of(Op::RoundRect);
    ASSERT_EQ(rr.size(), 3u);
    EXPECT_EQ(rr[0].args, (std::vector<int>{125, 250 - 8, 1125, 250 + 50 + 8 - 1, 45, 45}));
    EXPECT_EQ(rr[0].brush.color, Hex(0xC9C9C9));
    EXPECT_EQ(rr[1].brush.color, Hex(0xD9D9D9));
    EXPECT_EQ(canvas.Of(Op::Rectangle).size(), 2u);
    // q = 50 div 13 = 3; extra = 2 × (10 − 3) + 1.
    EXPECT_EQ(rr[2].args[1], 400 + 10 - 3 - 15);
}

class LabelledBoxTest : public GraphicsTest {};

// The caption's centre is 278 + 9 = 287, the middle of the sides at 62 and 513. The tab adds one
// cell of 25 on both sides of the text, giving 253 to 321.
TEST_F(LabelledBoxTest, FrameAndCaptionTab) {
    ctx.state.LeftIndent = 1;
    DrawLabelledBox(ctx, 2, 5, 20, 9, "AB");
    const auto rr = canvas.Of(Op::RoundRect);
    ASSERT_EQ(rr.size(), 2u);
    // Pen 5 units (p = 2); sides through the cell centres of columns 2 and 20.
    EXPECT_EQ(rr[0].args, (std::vector<int>{62, 331, 513, 571, 25, 25}));
    EXPECT_EQ(rr[0].pen, (Pen{Hex(0x262626), 5, PenStyle::Solid}));
    EXPECT_EQ(rr[0].brush.style, BrushStyle::Clear);
    // "AB" in 5-point Arial at 254 dpi: 18 units high, 18 wide; centred on the top edge.
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "AB");
    EXPECT_EQ(text[0].args, (std::vector<int>{278, 324}));
    EXPECT_EQ(text[0].font.name, "Arial");
    EXPECT_EQ(text[0].font.style, kBold);
    EXPECT_EQ(text[0].font.color, kWhite);
    EXPECT_EQ(text[0].font.charset, 238);
    EXPECT_EQ(rr[1].args, (std::vector<int>{278 - 25, 323, 278 + 18 + 25, 323 + 18, 20, 20}));
    EXPECT_EQ(rr[1].brush, (Brush{Hex(0x404040), BrushStyle::Solid}));
    EXPECT_EQ(rr[1].pen.style, PenStyle::Clear);
}

// With no text width, the one-cell margins on both sides remain, so the tab is 50 wide.
TEST_F(LabelledBoxTest, EmptyCaptionStillDrawsTheTab) {
    DrawLabelledBox(ctx, 2, 5, 20, 9, "");
    const auto rr = canvas.Of(Op::RoundRect);
    ASSERT_EQ(rr.size(), 2u);
    EXPECT_EQ(rr[1].args[2] - rr[1].args[0], 2 * ctx.metrics.CellWidth);
    EXPECT_EQ(rr[1].brush.color, Hex(0x404040));
    EXPECT_TRUE(canvas.Of(Op::Text).empty());
}

// Pen and font get the caller's values back, but the brush is set to solid white whatever it was
// before.
TEST_F(LabelledBoxTest, PenAndFontComeBack) {
    canvas.pen = Pen{Hex(0x123456), 7, PenStyle::Dot};
    canvas.font.name = "Tahoma";
    canvas.font.style = kItalic;
    const Font font = canvas.font;
    DrawLabelledBox(ctx, 2, 5, 20, 9, "Box");
    EXPECT_EQ(canvas.pen, (Pen{Hex(0x123456), 7, PenStyle::Dot}));
    EXPECT_EQ(canvas.font, font);
    // Later text is drawn on white.
    EXPECT_EQ(canvas.brush, (Brush{kWhite, BrushStyle::Solid}));
}

TEST_F(LabelledBoxTest, ClassicHasNone) {
    ctx.edition = Edition::Classic;
    DrawLabelledBox(ctx, 2, 5, 20, 9, "Box");
    EXPECT_TRUE(canvas.calls.empty());
}

class UnderlineTest : public GraphicsTest {
  protected:
    // The two values differ so that a y coordinate shows which of them went into it: the classic
    // dashes add the offset, the dots do not.
    UnderlineTest() {
        ctx.state.TextHeightA = 30;
        ctx.state.TextOffsetY = 10;
    }
};

// StartUnderline has to come first, as it fixes where the line begins. With start and end in the
// same column the width is zero, and one dot is still drawn.
TEST_F(UnderlineTest, SameColumnDrawsOneDot) {
    StartUnderline(ctx, Segment(10, 3));
    DrawDottedUnderline(ctx, Segment(10, 3));
    const auto lines = canvas.Of(Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    // Printer: lifted by round(30 × 0.09) = 3 below the letter height.
    EXPECT_EQ(lines[0].args, (std::vector<int>{250, 250 + 3 + 30, 251, 250 + 3 + 30}));
    EXPECT_EQ(lines[0].pen, (Pen{Hex(0x595959), 1, PenStyle::Solid}));
    EXPECT_EQ(canvas.pen, (Pen{kBlack, 2, PenStyle::Solid}));
}

// The end comes from the text width, 250 + 100 + 2 * 1 = 352, and not from column 30 at x = 750.
// In a PDF the dots sit at the letter height without the 3 units added on paper.
TEST_F(UnderlineTest, DotsRunToTheAlignedTextEndPlusTwoPens) {
    ctx.pdf = true;
    ctx.state.LastTextAligned = true;
    ctx.state.LastTextWidth = 100;
    StartUnderline(ctx, Segment(10, 3));
    DrawDottedUnderline(ctx, Segment(30, 3));
    const auto lines = canvas.Of(Op::Line);
    // Dots every 4 units from 250 while x < 352.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines.front().args[1], 250 + 30);
    EXPECT_EQ(lines.back().args[0], 350);
}

// Dashes are 4 units long and start 11 apart; the next would start at 305, past column 12 at x =
// 300.
TEST_F(UnderlineTest, ClassicDashes) {
    ctx.edition = Edition::Classic;
    StartUnderline(ctx, Segment(10, 3));
    DrawDottedUnderline(ctx, Segment(12, 3));
    const auto lines = canvas.Of(Op::Line);
    ASSERT_EQ(lines.size(), 5u);  // 250, 261, 272, 283, 294 < 300
    EXPECT_EQ(lines[1].args, (std::vector<int>{261, 250 + 10 + 30 - 3, 265, 250 + 10 + 30 - 3}));
    EXPECT_EQ(lines[1].pen, (Pen{kBlack, 3, PenStyle::Solid}));
}

// The page is 2100 units wide, which leaves room for at most 526 dots at 4 units apart. Without
// that limit this width would mean 500 million of them.
TEST_F(UnderlineTest, HugeWidthStopsAtThePageEdge) {
    ctx.state.LastTextAligned = true;
    ctx.state.LastTextWidth = 2000000000;
    StartUnderline(ctx, Segment(0, 3));
    DrawDottedUnderline(ctx, Segment(0, 3));
    EXPECT_LE(canvas.Of(Op::Line).size(), 2100u / 4 + 1);
}

// Shifts are in millimetres of 10 units and set the origin with the opposite sign. The second call
// gives -20, not -70, so shifts do not add up.
TEST_F(GraphicsTest, OriginShiftMovesLaterDrawingAndReplaces) {
    ShiftOrigin(ctx, 5, 0);
    EXPECT_EQ(canvas.originX, -50);
    EXPECT_EQ(canvas.originY, 0);
    ShiftOrigin(ctx, 2, 3);
    EXPECT_EQ(canvas.originX, -20);
    EXPECT_EQ(canvas.originY, -30);
}

class LinkTest : public GraphicsTest {
  protected:
    LinkTest() {
        ctx.pdf = true;
        // At this scale the rectangle comes to whole points after rounding: 1653 / 16.528333 is
        // about 100, 9835 about 595 and 3306 about 200.
        ctx.pdfUnitsPerPoint = 16.528333;
        ctx.state.LastDefinitionRect = Rect{0, 1653, 9835, 3306};
    }
};

// Trailing spaces are cut from the address, and a left edge of 0 comes out as 1.
TEST_F(LinkTest, RectangleInPointsFromTheLeftEdge) {
    AddLinkArea(ctx, "https://example.com/a   ");
    const auto links = canvas.Of(Op::Link);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].text, "https://example.com/a");
    EXPECT_EQ(links[0].link, (std::vector<double>{1, 100, 595, 200}));
}

TEST_F(LinkTest, NoLinkWithoutUrlOnPaperOrInClassic) {
    AddLinkArea(ctx, "");
    AddLinkArea(ctx, "    ");
    ctx.pdf = false;
    AddLinkArea(ctx, "https://example.com");
    // Back to PDF, so that the edition alone keeps the last call from adding a link.
    ctx.pdf = true;
    ctx.edition = Edition::Classic;
    AddLinkArea(ctx, "https://example.com");
    EXPECT_TRUE(canvas.calls.empty());
}

}  // namespace
}  // namespace tisk::test
