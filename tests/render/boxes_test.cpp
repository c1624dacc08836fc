/*
 * Checks the lines, arcs and squares drawn for box characters and table rules, against coordinates
 * worked by hand for one small grid. Codes are drawn one cell at a time from left to right, and
 * each cell is told the code that follows it. What came before reaches it through the state in the
 * context: whether the last shape was straight, whether a box bottom is being underlined, and
 * where the first separator row lay. Tests therefore set that state before drawing and check what
 * is left in it. Many turn dotted rules on, which removes the grey under-strokes and leaves the
 * bare shapes to compare.
 */
#include "render/boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "canvas/recording_canvas.h"
#include "render_setup.h"

namespace tisk {
namespace {

using Op = RecordingCanvas::Op;
using Seg = std::vector<int>;  // x1, y1, x2, y2

TiskData Segment(int column, int line) {
    TiskData s;
    s.Column = static_cast<std::int16_t>(column);
    s.Line = static_cast<std::int16_t>(line);
    return s;
}

// Cells 40 wide and lines 60 high under a 100-unit header: on line 2 a cell spans yt 220,
// ym 249, yb 280; column 3 spans x0 120, xc 140, x1 160. Double strokes lie 8 units off ym.
// 20 dots a millimetre: the second line of a double rule is 11 units above, the grey
// under-stroke is 5 units wide and 2 units below.
class BoxesTest : public ::testing::Test {
  protected:
    // Here yt is the header of 100 plus two lines of 60, and ym is yt plus HalfLine. They repeat
    // the grid set in the constructor, so a change to one needs the same change in the other.
    static constexpr int kLine = 2, kYt = 220, kYm = 249, kYb = 280, kD = 8;

    BoxesTest() {
        setup
            .Grid({.CellWidth = 40,
                   .LineHeight = 60,
                   .HalfCell = 20,
                   .HalfLine = 29,
                   .DoubleGap = kD,
                   .RulePen = 3,
                   .DotsPerMmX = 20,
                   .DotsPerMmY = 20})
            .Header(100);
        canvas.font = Font{};
    }

    // Lines come out in the order and direction they were drawn, so comparing the whole list also
    // fixes the sequence of strokes.
    std::vector<Seg> Lines() const {
        std::vector<Seg> out;
        for (const auto& c : canvas.Of(Op::Line)) out.push_back(c.args);
        return out;
    }
    // Horizontal lines at y, as (x1, x2) sorted by x1.
    std::vector<std::pair<int, int>> HorizontalAt(int y) const {
        std::vector<std::pair<int, int>> out;
        for (const auto& s : Lines())
            if (s[1] == y && s[3] == y) out.emplace_back(s[0], s[2]);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Draws a row of cells as a text line would, passing 0 as the follower of the last one. In
    // {18, 19, 4} the 19 is drawn knowing that 4 comes next, while what 18 left behind reaches it
    // through ctx.state.
    void Draw(const std::vector<unsigned char>& codes, int line = kLine, int column = 0) {
        for (std::size_t i = 0; i < codes.size(); ++i)
            DrawBoxChar(ctx, line, column + static_cast<int>(i), codes[i],
                        i + 1 < codes.size() ? codes[i + 1] : 0);
    }

    // The two references below are bound to this object, so it must stay declared before them.
    test::RenderSetup setup;
    RecordingCanvas& canvas = setup.canvas;
    RenderContext& ctx = setup.ctx;
};

// Dotted rules take a black pen one unit wide in both editions, while solid ones keep the grid's
// RulePen of 3 and differ only in colour.
TEST_F(BoxesTest, TablePenByOptionsAndEdition) {
    struct Row {
        const char* name;
        bool dotted, black;
        Edition edition;
        Pen pen;
    } rows[] = {
        {"full: grey", false, false, Edition::Full, {Hex(0x696969), 3, PenStyle::Solid}},
        {"full, black rules", false, true, Edition::Full, {kBlack, 3, PenStyle::Solid}},
        {"full, dotted rules", true, false, Edition::Full, {kBlack, 1, PenStyle::Dot}},
        {"classic: lighter grey",
         false,
         false,
         Edition::Classic,
         {Hex(0x808080), 3, PenStyle::Solid}},
        {"classic, dotted rules", true, false, Edition::Classic, {kBlack, 1, PenStyle::Dot}},
    };
    for (const Row& r : rows) {
        ctx.job.DottedRules = r.dotted;
        ctx.job.BlackRules = r.black;
        ctx.edition = r.edition;
        SetTablePen(ctx);
        EXPECT_EQ(canvas.pen, r.pen) << r.name;
    }
}

TEST_F(BoxesTest, StraightShapesInTheirCell) {
    const int x0 = 120, xc = 140, x1 = 160;
    // Order and direction count in these lists: code 6 draws its upright upwards and ends it one
    // unit above the cell. Where a double stroke meets an upright, the upright is broken between
    // the strokes, as in code 3 with 220 to 241 and 257 to 280.
    struct Row {
        const char* name;
        unsigned char code;
        std::vector<Seg> lines;
    } rows[] = {
        {"1 │", 1, {{xc, kYt, xc, kYb}}},
        {"2 ┤", 2, {{xc, kYt, xc, kYb}, {x0, kYm, xc, kYm}}},
        {"3 ╡",
         3,
         {{xc, kYt, xc, kYm - kD},
          {xc, kYm + kD, xc, kYb},
          {x0, kYm - kD, xc, kYm - kD},
          {x0, kYm + kD, xc, kYm + kD}}},
        {"4 ┐", 4, {{xc, kYm, xc, kYb}, {x0, kYm, xc, kYm}}},
        {"5 └", 5, {{xc, kYt, xc, kYm}, {xc, kYm, x1, kYm}}},
        {"6 ┴", 6, {{x0, kYm, x1, kYm}, {xc, kYm, xc, kYt - 1}}},
        {"7 ┬", 7, {{x0, kYm, x1, kYm}, {xc, kYm, xc, kYb}}},
        {"8 ├", 8, {{xc, kYt, xc, kYb}, {xc, kYm, x1, kYm}}},
        {"11 ╞",
         11,
         {{xc, kYt, xc, kYm - kD},
          {xc, kYm + kD, xc, kYb},
          {xc, kYm - kD, x1, kYm - kD},
          {xc, kYm + kD, x1, kYm + kD}}},
        {"15 ╤",
         15,
         {{x0, kYm - kD, x1, kYm - kD}, {x0, kYm + kD, x1, kYm + kD}, {xc, kYm + kD, xc, kYb}}},
        {"17 ┘", 17, {{xc, kYt, xc, kYm}, {x0, kYm, xc, kYm}}},
        {"18 ┌", 18, {{xc, kYm, xc, kYb}, {xc, kYm, x1, kYm}}},
        {"19 ─", 19, {{x0, kYm, x1, kYm}}},
        {"20 ┼", 20, {{x0, kYm, x1, kYm}, {xc, kYt, xc, kYb}}},
    };
    ctx.job.DottedRules = true;  // no under-strokes: only the shapes themselves
    for (const Row& r : rows) {
        canvas.calls.clear();
        // Starts true because a rounded corner would turn it false; a straight shape has to leave
        // it true for the cell after it.
        ctx.state.LastBoxStraight = true;
        DrawBoxChar(ctx, kLine, 3, r.code, 0);
        EXPECT_EQ(Lines(), r.lines) << r.name;
        EXPECT_TRUE(ctx.state.LastBoxStraight) << r.name;
        EXPECT_TRUE(canvas.Of(Op::Arc).empty());
    }
}

TEST_F(BoxesTest, GlyphCodesAreNoShapes) {
    for (int code = 0; code < 256; ++code) {
        const bool glyph = code == 9 || code == 10 || code == 13 || code == 21;
        // Code 0 counts as a shape here although drawing it leaves no mark, as the next test
        // shows; of the codes from 24 on, only the bar is one.
        const bool shape = code < 24 ? !glyph : code == '|';
        EXPECT_EQ(IsBoxShape(static_cast<unsigned char>(code)), shape) << code;
    }
}

TEST_F(BoxesTest, CodeZeroAndGlyphCodesDrawNothingAndKeepState) {
    for (int code : {0, 9, 10, 13, 21, 65}) {
        // Starts false, so a code that draws nothing but still marked the last shape as straight
        // would be caught.
        ctx.state.LastBoxStraight = false;
        DrawBoxChar(ctx, kLine, 3, static_cast<unsigned char>(code), 19);
        EXPECT_TRUE(canvas.calls.empty()) << code;
        EXPECT_FALSE(ctx.state.LastBoxStraight) << code;
    }
}

// ┌──┐ and └──┘ with rounded corners on line 2 from column 0: the corners' arms reach the
// centres of the neighbouring cells, and the ─ cells fill only what the arms leave open.
TEST_F(BoxesTest, RoundedFrameJoinsWithoutGaps) {
    const std::vector<std::pair<int, int>> expected{
        {40, 59},    // left corner's arm: from xc + b to the next centre, less one
        {60, 80},    // first ─: right half only
        {80, 100},   // second ─: left half only, the right corner covers the rest
        {101, 120},  // right corner's arm: from the previous centre, plus one, to xc − b
    };
    ctx.job.RoundCorners = true;
    ctx.job.DottedRules = true;
    for (const auto& row : {std::vector<unsigned char>{18, 19, 19, 4}, {5, 19, 19, 17}}) {
        canvas.calls.clear();
        ctx.state.LastBoxStraight = true;
        Draw(row);
        EXPECT_EQ(HorizontalAt(kYm), expected) << int(row[0]);
        // A stroke may start at most one unit after the end of the one before it, which leaves no
        // blank unit between them: 59 is followed by 60, and 100 by 101.
        for (std::size_t i = 1; i < expected.size(); ++i)
            EXPECT_LE(expected[i].first, expected[i - 1].second + 1);
        EXPECT_EQ(canvas.Of(Op::Arc).size(), 2u);
        // The last corner leaves the flag false as well, so the next row has to start by setting
        // it again.
        EXPECT_FALSE(ctx.state.LastBoxStraight);
    }
}

// Between two rounded corners the dash follows the left one: that arm already covers 40 to 59, so
// the dash adds 60 to 80. The right corner's arm then runs over it from 61 to 80, which does no
// harm, whereas a left half would have left 60 to 80 to that arm alone.
TEST_F(BoxesTest, DashAfterRoundedCornerDrawsRightHalfEvenBeforeRoundedCorner) {
    ctx.job.RoundCorners = true;
    ctx.job.DottedRules = true;
    Draw({18, 19, 4});
    // ─ in column 1 spans 40..80 with centre 60
    EXPECT_EQ(HorizontalAt(kYm), (std::vector<std::pair<int, int>>{{40, 59}, {60, 80}, {61, 80}}));
}

// With square corners the arms stop at the cell borders, 40 and 80, so the dash has to fill its
// whole cell.
TEST_F(BoxesTest, DashBeforeCornerIsWholeWithoutRoundCorners) {
    ctx.job.DottedRules = true;
    Draw({18, 19, 4});
    EXPECT_EQ(HorizontalAt(kYm), (std::vector<std::pair<int, int>>{{20, 40}, {40, 80}, {80, 100}}));
}

// Both strokes of a double line, at 241 and 257, are halved by the same rule as a single dash
// between rounded corners.
TEST_F(BoxesTest, DoubleLineHalvesNextToRoundedCorners) {
    ctx.job.RoundCorners = true;
    ctx.job.DottedRules = true;
    Draw({11, 12, 12, 3});
    // ╞ arms: 40..59 on both strokes; first ═ right half 60..80, second ═ left half 80..100,
    // ╡ arms 101..120.
    const std::vector<std::pair<int, int>> strokes{{40, 59}, {60, 80}, {80, 100}, {101, 120}};
    EXPECT_EQ(HorizontalAt(kYm - kD), strokes);
    EXPECT_EQ(HorizontalAt(kYm + kD), strokes);
    EXPECT_EQ(ctx.state.TableTopY, 0);  // ╡ ends the box bottom
}

// An arc is given by its bounding box, then its start and end points. For PDF the two sides of the
// box next to the lines lie 3 units further out, 137 and 246 against 140 and 249 on a printer,
// while the far sides stay 46 units from the centre. The arms begin 20 units from the centre, so
// top left runs down from 269 and right from 160.
TEST_F(BoxesTest, RoundedCornerArcsAndArms) {
    const int x = 140, y = kYm;
    struct Row {
        const char* name;
        Corner kind;
        bool pdf;
        std::vector<int> arc;
        std::vector<Seg> arms;
    } rows[] = {
        {"top left, pdf",
         Corner::TopLeft,
         true,
         {137, 246, 186, 295, 159, 248, 141, 270},
         {{x, 269, x, kYb}, {160, y, 179, y}}},
        {"top left, printer",
         Corner::TopLeft,
         false,
         {140, 249, 186, 295, 159, 248, 141, 270},
         {{x, 269, x, kYb}, {160, y, 179, y}}},
        {"bottom left, pdf",
         Corner::BottomLeft,
         true,
         {137, 203, 186, 252, 141, 229, 159, 248},
         {{x, 221, x, 229}, {160, y, 179, y}}},
        {"top right, pdf",
         Corner::TopRight,
         true,
         {94, 246, 143, 295, 139, 268, 121, 250},
         {{x, 269, x, kYb}, {101, y, 120, y}}},
        {"bottom right, printer",
         Corner::BottomRight,
         false,
         {94, 203, 140, 249, 121, 250, 140, 229},
         {{x, 221, x, 229}, {101, y, 120, y}}},
    };
    ctx.job.DottedRules = true;
    for (const Row& r : rows) {
        canvas.calls.clear();
        ctx.pdf = r.pdf;
        // Set to true so that the check after the call sees the corner itself turn it false.
        ctx.state.LastBoxStraight = true;
        DrawRoundedCorner(ctx, kLine, x, y, r.kind, ctx.state.TableTopY);
        const auto arcs = canvas.Of(Op::Arc);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0].args, r.arc) << r.name;
        EXPECT_EQ(Lines(), r.arms) << r.name;
        EXPECT_FALSE(ctx.state.LastBoxStraight);
        EXPECT_EQ(canvas.pen.color, kBlack);
    }
}

// The upper corner of a rounded ╞ sits d above ym: its vertical arm would run from yt + 1 to
// y − b = yt + 1 and is left out.
TEST_F(BoxesTest, RoundedCornerSkipsEmptyArm) {
    ctx.job.DottedRules = true;
    DrawRoundedCorner(ctx, kLine, 140, kYm - kD, Corner::BottomLeft, ctx.state.TableTopY);
    EXPECT_EQ(Lines(), (std::vector<Seg>{{160, kYm - kD, 179, kYm - kD}}));
}

TEST_F(BoxesTest, BoxBottomGetsGreyUnderStroke) {
    Draw({5, 19, 17});  // └─┘
    std::vector<Seg> under;
    // Under-strokes have a grey of their own, which picks them out from the rules drawn in the
    // same cells.
    for (const auto& c : canvas.Of(Op::Line))
        if (c.pen.color == Hex(0x777777)) {
            EXPECT_EQ(c.pen.width, 5);
            under.push_back(c.args);
        }
    // └ draws its own arm before it marks the row; the ─ is underlined; ┘ clears the mark first.
    EXPECT_EQ(under, (std::vector<Seg>{{40, kYm + 2, 80, kYm + 2}}));
    EXPECT_EQ(ctx.state.TableTopY, 0);
    EXPECT_EQ(canvas.pen.color, kBlack);
}

TEST_F(BoxesTest, DottedRulesNeverGetUnderStroke) {
    ctx.job.DottedRules = true;
    Draw({5, 19, 19});
    DrawDoubleRule(ctx, Segment(0, kLine), 3);
    for (const auto& c : canvas.Of(Op::Line)) {
        EXPECT_EQ(c.pen, (Pen{kBlack, 1, PenStyle::Dot}));
        EXPECT_NE(c.args[1], kYm + 2);
        EXPECT_NE(c.args[1], kYm - kD + 2);
    }
    // The corner gives two lines, each dash one and the double rule two, so nothing was added and
    // nothing dropped.
    EXPECT_EQ(canvas.Of(Op::Line).size(), 6u);
}

TEST_F(BoxesTest, FullDoubleLineUnderlinesOnlyItsUpperStroke) {
    // Stands for a straight left neighbour: the double line then spans its cell from 0 to 40
    // instead of drawing only the right half.
    ctx.state.LastBoxStraight = true;
    Draw({12});
    EXPECT_EQ(Lines(), (std::vector<Seg>{{0, kYm - kD, 40, kYm - kD},
                                         {0, kYm - kD + 2, 40, kYm - kD + 2},
                                         {0, kYm + kD, 40, kYm + kD}}));
    // A double line inside a box leaves this mark set, while the closing ╡ in the rounded test
    // leaves 0.
    EXPECT_EQ(ctx.state.TableTopY, -100);
}

TEST_F(BoxesTest, OnlyFirstSeparatorRowIsDoubled) {
    const int yFirst = kYm, ySecond = 5 * 60 + 100 + 29;
    struct Row {
        const char* name;
        SegmentAlign lastAlignKind;
        bool secondDoubled;
    } rows[] = {{"after left text", SegmentAlign::Left, false},
                {"after centred text", SegmentAlign::PageCentre, false},
                {"after field text: every separator row", SegmentAlign::FieldCentre, true}};
    for (const Row& r : rows) {
        canvas.calls.clear();
        ctx.job.DoubleRules = true;
        // Zero stands for no separator row yet. The first row stores its ym, 249, and the row at
        // 429 must not replace it, even where field text lets that row be doubled too.
        ctx.state.FirstSeparatorY = 0;
        ctx.state.LastAlignKind = r.lastAlignKind;
        Draw({8, 19}, kLine);
        Draw({8, 19}, 5);
        EXPECT_EQ(ctx.state.FirstSeparatorY, yFirst);
        EXPECT_EQ(HorizontalAt(yFirst - 11),
                  (std::vector<std::pair<int, int>>{{20, 40}, {40, 80}}));
        EXPECT_EQ(HorizontalAt(ySecond - 11).size(), r.secondDoubled ? 2u : 0u) << r.name;
    }
}

// Without the option the separator row is not even recorded, so FirstSeparatorY keeps its 0.
TEST_F(BoxesTest, DoubleLineNeedsDoubleRules) {
    Draw({8, 19});
    EXPECT_TRUE(HorizontalAt(kYm - 11).empty());
    EXPECT_EQ(ctx.state.FirstSeparatorY, 0);
}

TEST_F(BoxesTest, ClassicRuleIsPlainLine) {
    ctx.edition = Edition::Classic;
    ctx.job.DoubleRules = true;
    Draw({8, 5, 19, 12});
    // None of the extra strokes of the full edition may appear: the doubling line at 238, the
    // under-stroke of a box bottom at 251 or that of a double line at 243.
    for (const auto& s : Lines()) {
        EXPECT_NE(s[1], kYm - 11);
        EXPECT_NE(s[1], kYm + 2);
        EXPECT_NE(s[1], kYm - kD + 2);
    }
    // Two lines each for ├, └ and ═ and one for ─.
    EXPECT_EQ(Lines().size(), 7u);
}

// A rule is one line over its whole length and not a row of cells: 5 columns from column 2 run
// from 80 to 280, and 255 columns end at 80 + 255 × 40 = 10280.
TEST_F(BoxesTest, RuleSequences) {
    const TiskData seg = Segment(2, kLine);
    DrawSingleRule(ctx, seg, 5);
    EXPECT_EQ(Lines(), (std::vector<Seg>{{80, kYm, 280, kYm}}));
    canvas.calls.clear();
    ctx.state.TableTopY = 0;
    DrawDoubleRule(ctx, seg, 255);
    EXPECT_EQ(Lines(), (std::vector<Seg>{{80, kYm - kD, 10280, kYm - kD},
                                         {80, kYm - kD + 2, 10280, kYm - kD + 2},
                                         {80, kYm + kD, 10280, kYm + kD}}));
    // Unlike the double line character in a box, a double rule leaves the box bottom mark alone.
    EXPECT_EQ(ctx.state.TableTopY, 0);
}

TEST_F(BoxesTest, FilledSquareAndDot) {
    canvas.brush = Brush{Hex(0x123456), BrushStyle::Clear};
    canvas.font.height = -30;  // "0" is 30 high
    // The offset moves the dot, which sits level with the text, but not the square, which stays in
    // the middle of its cell at 250.
    ctx.state.TextOffsetY = 4;
    Draw({22, 23}, kLine, 3);
    const auto rects = canvas.Of(Op::Rectangle);
    const auto dots = canvas.Of(Op::Ellipse);
    ASSERT_EQ(rects.size(), 1u);
    ASSERT_EQ(dots.size(), 1u);
    // r = round(40 / 3) = 13 around (120 + 20, 220 + 30)
    EXPECT_EQ(rects[0].args, (std::vector<int>{127, 237, 153, 263}));
    EXPECT_EQ(rects[0].brush, (Brush{Hex(0x555555), BrushStyle::Solid}));
    // r = round(20 × 0.55) = 11 around (160 + 20, 220 + 4 + 15)
    EXPECT_EQ(dots[0].args, (std::vector<int>{169, 228, 191, 250}));
    EXPECT_EQ(dots[0].brush, (Brush{Hex(0x555555), BrushStyle::Solid}));
    // The caller's brush is back after both shapes, although each was filled with a solid grey
    // one.
    EXPECT_EQ(canvas.brush, (Brush{Hex(0x123456), BrushStyle::Clear}));
}

TEST_F(BoxesTest, ClassicFilledSquareFillsCell) {
    ctx.edition = Edition::Classic;
    Draw({22}, kLine, 3);
    const auto rects = canvas.Of(Op::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    // The cell spans 120 to 160 and 220 to 280; the square starts on its left border and stays two
    // units inside the other three.
    EXPECT_EQ(rects[0].args, (std::vector<int>{120, 222, 158, 278}));
    EXPECT_EQ(rects[0].brush.color, kBlack);
}

// Dashes are 5 units long, begin 4 below y1 and repeat every 16. One is drawn only if its end does
// not pass y2: the dash at 104 needs y2 to be at least 109, and the one at 136 needs 141.
TEST_F(BoxesTest, DashedBarDashes) {
    struct Row {
        const char* name;
        int y1, y2;
        std::vector<int> tops;
    } rows[] = {
        {"too short for a dash", 100, 108, {}},
        {"a dash ending exactly on y2 is drawn", 100, 109, {104}},
        {"136..141 would pass y2", 100, 140, {104, 120}},
        {"three dashes", 100, 141, {104, 120, 136}},
    };
    for (const Row& r : rows) {
        canvas.calls.clear();
        DrawDashedBar(ctx, 50, r.y1, r.y2);
        std::vector<Seg> expected;
        for (int t : r.tops) expected.push_back({50, t, 50, t + 5});
        EXPECT_EQ(Lines(), expected) << r.name;
        for (const auto& c : canvas.Of(Op::Line))
            EXPECT_EQ(c.pen, (Pen{Hex(0x999999), 2, PenStyle::Solid}));
        EXPECT_EQ(canvas.pen, (Pen{kBlack, 3, PenStyle::Solid}));
    }
}

TEST_F(BoxesTest, BarCharacterIsDashedBarOverLineAndHalf) {
    Draw({'|'}, kLine, 3);
    // from yt − 29 = 191 to yb + 29 = 309: dashes at 195, 211, ... 291
    std::vector<Seg> expected;
    // The dash after 291 would run from 307 to 312, beyond the end at 309.
    for (int t = 195; t <= 291; t += 16) expected.push_back({140, t, 140, t + 5});
    EXPECT_EQ(Lines(), expected);
}

// Classic changes only the colour of the pen it finds, where the full edition sets a solid one 2
// units wide; the odd width and dots set here show the difference.
TEST_F(BoxesTest, ClassicDashedBarKeepsPenWidthAndStyle) {
    ctx.edition = Edition::Classic;
    canvas.pen = Pen{Hex(0x00FF00), 7, PenStyle::Dot};
    DrawDashedBar(ctx, 50, 100, 109);
    const auto lines = canvas.Of(Op::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen, (Pen{Hex(0x808080), 7, PenStyle::Dot}));
}

}  // namespace
}  // namespace tisk
