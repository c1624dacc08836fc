/*
 * Checks how print text is put on the canvas: which font is chosen, how a segment is fitted to its
 * character cells or aligned as one string, and how links, box codes, document numbers and missing
 * fonts change that. Most tests build a segment with Seg, pass it to DrawTextSegment and compare
 * the recorded calls: plain placement records Glyphs with an x for each character, aligned
 * placement a single Text. The state in the context carries from one draw to the next, above all
 * the previous segment and the position and width of the last text, so tests seed or reset it
 * between cases. Both editions run through the same code with different expected numbers.
 */
#include "render/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "canvas/recording_canvas.h"
#include "core/cp1250.h"
#include "render/boxes.h"
#include "render/inline_graphics.h"
#include "render_setup.h"

namespace tisk {
namespace {

using Op = RecordingCanvas::Op;

constexpr Color kNavy = Hex(0x000080);
constexpr Color kGrey = Hex(0xE8E8E8);

// Fields not set here, such as the colour, keep the defaults of Font; a test that needs another
// value sets it afterwards.
Font MakeFont(const std::string& name, int height, std::uint8_t style = 0) {
    Font f;
    f.name = name;
    f.height = height;
    f.style = style;
    f.charset = 238;
    return f;
}

// Grid: cells 12 wide, lines 30 high under a 100-unit header; page 1000 wide. The canvas font
// is 20 units high: "W" is 20 wide, "m" 16, "i" 4 and any other glyph 10.
class TextTest : public ::testing::Test {
  protected:
    test::RenderSetup setup;
    RecordingCanvas& canvas = setup.canvas;
    PrintFonts& fonts = setup.fonts;
    test::KeptMessages& notifier = setup.notifier;
    RenderContext& ctx = setup.ctx;

    void SetUp() override {
        // The first height goes to the normal and bold fonts, the second to the large one. At 96
        // dots an inch 20 units are 20 × 72 / 96 = 15 points, the base size expected below.
        setup.Fonts(-20, -32)
            .Grid({.PageWidth = 1000,
                   .PageHeight = 1500,
                   .CellWidth = 12,
                   .LineHeight = 30,
                   .HalfCell = 6,
                   .HalfLine = 14,
                   .FitMargin = 2,
                   .TextNudge = 1,
                   .DotsPerMmX = 4.5,
                   .DotsPerMmY = 4.5})
            .Header(100);
        // Widths follow the absolute height because font heights are negative here. A font of
        // height 0 therefore has glyphs of no width, which is how MissingFontWarningIsShownOnce
        // imitates an unavailable font.
        canvas.glyphWidth = [](unsigned char ch, const Font& f) {
            const int h = std::abs(f.height);
            if (ch == 'W') return h;
            if (ch == 'm') return h * 4 / 5;
            if (ch == 'i') return h / 5;
            return h / 2;
        };
        // Set by hand to what SelectPrintFont computes for a 20-unit font in a 30-unit line, since
        // the drawing tests do not call it first.
        ctx.state.TextOffsetY = 5;
    }

    static TiskData Seg(const std::string& text, int column, int line = 2, bool inBlock = false,
                        SegmentAlign kind = SegmentAlign::Left, int fieldWidth = 0) {
        TiskData s;
        s.Text = text;
        s.Column = static_cast<std::int16_t>(column);
        s.Line = static_cast<std::int16_t>(line);
        s.InBlock = inBlock;
        s.AlignKind = kind;
        s.FieldWidth = static_cast<std::uint8_t>(fieldWidth);
        return s;
    }

    // x of every glyph drawn, in order.
    std::vector<int> GlyphXs() {
        // Runs are joined, so a word split by a box shape gives one list; tests that care about
        // the split also check the Glyphs calls.
        std::vector<int> xs;
        for (const auto& g : canvas.Glyphs()) xs.push_back(g.x);
        return xs;
    }
};

// Line 2 lies at y = 160; text is drawn at 160 + TextOffsetY = 165.
constexpr int kTextY = 165;

// ---- print fonts ----

TEST_F(TextTest, ModeFlagsChooseTheFontSetSlot) {
    // Slot names are a letter for the mode and a digit for the variant: 0 normal, 1 bold, 2 large.
    // The mode flags are independent, so one that is overruled stays set and takes effect again
    // once the stronger one is switched off.
    SetPrintMode(ctx, PrintMode::Condensed, true);
    EXPECT_EQ(canvas.font.name, "C0");
    SelectPrintFont(ctx, FontVariant::Bold, true);
    EXPECT_EQ(canvas.font.name, "C1");
    SelectPrintFont(ctx, FontVariant::Bold, false);
    EXPECT_EQ(canvas.font.name, "C0");
    SetPrintMode(ctx, PrintMode::Special, true);
    SetPrintMode(ctx, PrintMode::Mini, true);
    EXPECT_EQ(canvas.font.name, "S0");  // special wins over mini and condensed
    SetPrintMode(ctx, PrintMode::Special, false);
    // Mini comes back without being set again, and it wins over condensed, which is still on.
    EXPECT_EQ(canvas.font.name, "M0");
    SelectPrintFont(ctx, FontVariant::Large, true);
    EXPECT_EQ(canvas.font.name, "M2");
    EXPECT_EQ(canvas.font.height, -32);
    // Later changes on the canvas leave the font set alone.
    SetFontSize(ctx, 30);
    SetBoldStyle(ctx, true);
    EXPECT_EQ(fonts.Get(PrintMode::Mini, FontVariant::Large).height, -32);
    EXPECT_EQ(fonts.Get(PrintMode::Mini, FontVariant::Large).style, 0);
}

// The slot's height of -20 means 15 points at its own resolution, so at 600 dots an inch it
// becomes 15 × 600 / 72 = 125 units. Copying the height unchanged would print the text far too
// small.
TEST_F(TextTest, PrintFontCarriesItsPointSizeToAnotherResolution) {
    canvas.font.pixelsPerInch = 600;
    SelectPrintFont(ctx, FontVariant::Normal, true);
    EXPECT_EQ(canvas.font.Size(), 15);
    EXPECT_EQ(canvas.font.height, -125);
}

// The offset is half of what the font leaves free in the 30-unit line, rounded to even on a tie:
// 30 - 21 = 9 gives 4.5 and then 4. It is 0 when nothing is left or when the layout is not
// refined.
TEST_F(TextTest, TextOffsetCentresTheFontInItsLine) {
    struct Case {
        const char* name;
        int height;
        bool refined;
        int offset;
    } cases[] = {
        {"(30 - 20) / 2", -20, true, 5},
        {"4.5 to even", -21, true, 4},
        {"not smaller than the line", -30, true, 0},
        {"plain layout keeps text at the line top", -20, false, 0},
    };
    for (const Case& c : cases) {
        // The slot is changed before the selection because it is SelectPrintFont that copies the
        // font and computes the offset.
        fonts.Get(PrintMode::NonCondensed, FontVariant::Normal).height = c.height;
        ctx.job.RefinedLayout = c.refined;
        SelectPrintFont(ctx, FontVariant::Normal, true);
        EXPECT_EQ(ctx.state.TextHeightA, std::abs(c.height));
        EXPECT_EQ(ctx.state.TextOffsetY, c.offset) << c.name;
    }
    // Size changes alone do not recompute it.
    ctx.job.RefinedLayout = true;
    fonts.Get(PrintMode::NonCondensed, FontVariant::Normal).height = -20;
    SelectPrintFont(ctx, FontVariant::Normal, true);
    SetFontSize(ctx, 6);
    EXPECT_EQ(ctx.state.TextOffsetY, 5);
}

TEST_F(TextTest, CustomFontReplacesNormalAndBoldButNotLarge) {
    canvas.font.charset = 0;
    // The name comes padded with blanks and is kept without them.
    SetCustomFont(ctx, 12, "Arial" + std::string(40, ' '));
    EXPECT_EQ(ctx.state.CustomFontName, "Arial");
    EXPECT_EQ(canvas.font.name, "Arial");
    EXPECT_EQ(canvas.font.Size(), 12);
    EXPECT_EQ(canvas.font.style, 0);
    EXPECT_EQ(canvas.font.charset, 238);
    EXPECT_EQ(BasePrintFontSize(ctx), 12);

    SelectPrintFont(ctx, FontVariant::Bold, true);
    // Bold with a custom font is a style on the same face, not the bold slot of the font set.
    EXPECT_EQ(canvas.font.name, "Arial");
    EXPECT_EQ(canvas.font.style, kBold);
    SelectPrintFont(ctx, FontVariant::Large, true);
    // Large is taken from the font set even while a custom font is active; switching it off
    // returns to the custom face in its normal style.
    EXPECT_EQ(canvas.font.name, "N2");
    SelectPrintFont(ctx, FontVariant::Large, false);
    EXPECT_EQ(canvas.font.name, "Arial");
    EXPECT_EQ(canvas.font.style, 0);

    // An empty name goes back to the font set, for bold and large too.
    SetCustomFont(ctx, 12, std::string(45, ' '));
    EXPECT_TRUE(ctx.state.CustomFontName.empty());
    EXPECT_EQ(canvas.font.name, "N0");
    SelectPrintFont(ctx, FontVariant::Bold, true);
    EXPECT_EQ(canvas.font.name, "N1");
    EXPECT_EQ(BasePrintFontSize(ctx), 15);
}

// The charset changes only for certain whole names: "Arial" matches, but "Arial Black" keeps what
// was there, so a comparison by prefix would fail here.
TEST_F(TextTest, CustomFontCharsetRule) {
    struct Case {
        const char* name;
        std::uint8_t before, after;
    } cases[] = {
        {"Arial", 0, 238},
        {"Wingdings", 2, 238},
        {"Times", 0, 0},
        {"Arial Black", 0, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, since the 238 left by an earlier one would hide a charset that was
        // not changed.
        canvas.font.charset = c.before;
        SetCustomFont(ctx, 10, c.name);
        EXPECT_EQ(canvas.font.charset, c.after) << c.name;
    }
}

TEST_F(TextTest, StyleSequences) {
    SetBoldStyle(ctx, true);
    SetItalic(ctx, true);
    EXPECT_EQ(canvas.font.style, kBold | kItalic);
    SetItalic(ctx, false);
    EXPECT_EQ(canvas.font.style, kBold);
    SetItalic(ctx, true);
    SetBoldStyle(ctx, false);  // also clears italic
    EXPECT_EQ(canvas.font.style, 0);
    SetFixedPitch(ctx, 7);
    EXPECT_EQ(ctx.state.FixedPitchMm, 7);
    // A negative pitch is stored as 0, the value under which ordinary cell fitting applies.
    SetFixedPitch(ctx, -3);
    EXPECT_EQ(ctx.state.FixedPitchMm, 0);
}

// The canvas font is twice the base size, so the measured 20 shows that the base size is put on
// for the measurement and the canvas font restored after it.
TEST_F(TextTest, BaseTextHeightMeasuresAtTheBaseSizeAndRestores) {
    canvas.font.height = -40;
    EXPECT_EQ(BaseTextHeight(ctx), 20);
    EXPECT_EQ(canvas.font.height, -40);
}

TEST_F(TextTest, RestoreFontLeavesASolidWhiteBrushInTheFullEdition) {
    canvas.font = MakeFont("Sigma", -23, kBold | kItalic);
    canvas.font.color = Hex(0x123456);
    const TSavedFont saved = SaveFont(canvas);
    for (Edition e : {Edition::Full, Edition::Classic}) {
        ctx.edition = e;
        canvas.font = MakeFont("Other", -9);
        // MakeFont always sets 238, so without this line a charset that was not restored would go
        // unnoticed.
        canvas.font.charset = 0;
        // The brush is given a value that differs from the full edition's result in both colour
        // and style, so the classic branch proves that it is left alone.
        canvas.brush = Brush{kGrey, BrushStyle::Clear};
        RestoreFont(ctx, saved);
        EXPECT_EQ(canvas.font.name, "Sigma");
        EXPECT_EQ(canvas.font.height, -23);
        EXPECT_EQ(canvas.font.style, kBold | kItalic);
        EXPECT_EQ(canvas.font.color, Hex(0x123456));
        EXPECT_EQ(canvas.font.charset, 238);
        if (e == Edition::Full)
            EXPECT_EQ(canvas.brush, (Brush{kWhite, BrushStyle::Solid}));
        else
            EXPECT_EQ(canvas.brush, (Brush{kGrey, BrushStyle::Clear}));
    }
}

TEST_F(TextTest, SaveFontKeepsFortyCharactersOfTheName) {
    canvas.font.name = std::string(50, 'x');
    EXPECT_EQ(SaveFont(canvas).name, std::string(40, 'x'));
}

// ---- cells ----

TEST_F(TextTest, CharCellWidthOfBoxCodesIsTheCell) {
    EXPECT_EQ(CharCellWidth(ctx, 5), 12);
    EXPECT_EQ(CharCellWidth(ctx, 23), 12);
    EXPECT_EQ(CharCellWidth(ctx, 'W'), 20);
    EXPECT_EQ(CharCellWidth(ctx, 'i'), 4);
}

// The shift is half the free width and is not allowed to go negative: "i" gets (12 - 4) / 2 = 4,
// the code (12 - 10) / 2 = 1, and "W", 20 wide in a cell of 12, gets 0.
TEST_F(TextTest, SingleCharacterIsCentredInItsCell) {
    DrawTextSegment(ctx, Seg("i", 3), nullptr);
    DrawTextSegment(ctx, Seg("W", 5), nullptr);     // wider than its cell: at the cell's left
    DrawTextSegment(ctx, Seg("\x09", 7), nullptr);  // a glyph code, printed as a glyph
    const auto texts = canvas.Of(Op::Text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].args, (std::vector<int>{36 + 4, kTextY}));
    EXPECT_EQ(texts[1].args, (std::vector<int>{60, kTextY}));
    EXPECT_EQ(texts[2].args, (std::vector<int>{84 + 1, kTextY}));
    EXPECT_EQ(texts[2].text, "\x09");
}

TEST_F(TextTest, LoneBarIsNeverAGlyph) {
    if (!IsBoxShape('|')) GTEST_SKIP() << "box shapes not drawn yet";
    DrawTextSegment(ctx, Seg("|", 3), nullptr);
    EXPECT_EQ(canvas.AllText(), "");
    EXPECT_FALSE(canvas.Of(Op::Line).empty());
}

// ---- plain placement ----

TEST_F(TextTest, BlankSegmentDrawsNothingAndIsNotRemembered) {
    // Seeded so that a blank segment overwriting the previous text would be noticed; later
    // placement relies on that record.
    ctx.state.PrevSegment = Seg("x", 0);
    DrawTextSegment(ctx, Seg(" ", 4), nullptr);
    DrawTextSegment(ctx, Seg("", 4), nullptr);
    EXPECT_TRUE(canvas.calls.empty());
    ASSERT_TRUE(ctx.state.PrevSegment);
    EXPECT_EQ(ctx.state.PrevSegment->Text, "x");
}

// The difference between cells and glyphs is shared out one character at a time, with what remains
// divided by the characters left and rounded to even. In the squeezed case the text starts at 12 -
// 2 = 10 and has 40 units for its 48, so -8 is shared: -8 / 3 gives -3 and x = 10 + 16 - 3 = 23,
// then -5 / 2 gives -2 and x = 37. The last -3 makes the text end at 50, 2 past its cells.
TEST_F(TextTest, FittingTable) {
    struct Case {
        const char* name;
        Edition edition;
        // How far text may stand out on either side of its cells before it is squeezed.
        int fitMargin;
        int column;
        const char* text;
        // At column 0 the start of -2 is clamped, so only 36 + 2 = 38 units are available and -10
        // is shared: -3 leads to 13, then -7 / 2 goes to -4 and leads to 25. Classic with a margin
        // of 8 starts at 12 - 8 = 4 and fills 52 units, so there the 48-unit word is stretched by
        // 4.
        std::vector<int> xs;
    } cases[] = {
        {"slack 36 - 30 = 6 spread 2, 2 (and 2 after the last)",
         Edition::Full,
         2,
         1,
         "mai",
         {12, 30, 42}},
        {"6 wider than its cells: within 2n, no shift, -2 a gap",
         Edition::Full,
         2,
         1,
         "mma",
         {12, 26, 40}},
        {"12 wider, fits 36 + 2 x 8: centred over its cells, natural width",
         Edition::Full,
         8,
         1,
         "mmm",
         {6, 22, 38}},
        {"12 wider, over 36 + 2 x 2: squeezed to overhang 2 each side; -8 as -3, -2 (-2.5 to "
         "even)",
         Edition::Full,
         2,
         1,
         "mmm",
         {10, 23, 37}},
        {"squeezed at column 0: clamped at 0, the overhang taken from the squeeze",
         Edition::Full,
         2,
         0,
         "mmm",
         {0, 13, 25}},
        {"classic: always squeezed, never centred", Edition::Classic, 8, 1, "mmm", {4, 21, 39}},
        {"classic at column 0: no clamp", Edition::Classic, 2, 0, "mmm", {-2, 11, 25}},
        {"a trailing blank is not drawn and takes no part in the fit",
         Edition::Full,
         2,
         1,
         "mai ",
         {12, 30, 42}},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        ctx.edition = c.edition;
        ctx.metrics.FitMargin = c.fitMargin;
        DrawTextSegment(ctx, Seg(c.text, c.column), nullptr);
        const auto runs = canvas.Of(Op::Glyphs);
        ASSERT_EQ(runs.size(), 1u) << c.name;
        EXPECT_EQ(runs[0].args[0], kTextY) << c.name;
        EXPECT_EQ(GlyphXs(), c.xs) << c.name;
        // Plain placement remembers the cells and not the glyphs, so the shift from centring or
        // squeezing does not show here and a trailing blank still counts in the width below.
        EXPECT_EQ(ctx.state.LastTextX, c.column * 12) << c.name;
        EXPECT_EQ(ctx.state.LastTextWidth, static_cast<int>(std::string(c.text).size()) * 12);
        EXPECT_FALSE(ctx.state.LastTextAligned);
    }
}

// Only range is checked: something is drawn and no glyph lies left of the page. Four glyphs of a
// third of the int range each already exceed it when added, and the second case strains the lift
// of large aligned text.
TEST_F(TextTest, FontsOfADamagedSetKeepPositionsInRange) {
    struct Case {
        const char* name;
        int glyphWidth;
        int fontHeight;
        bool aligned;
    } cases[] = {
        // Sums of glyph widths and the slack of the fit leave the range of int.
        {"glyphs as wide as an int allows", INT32_MAX / 3, -20, false},
        {"a font as high as an int allows, lifted", 10, -INT32_MAX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        // Holds c by reference, which is sound because the function is replaced in the next round
        // and nothing is drawn after the loop.
        canvas.glyphWidth = [&c](unsigned char, const Font&) { return c.glyphWidth; };
        canvas.font.height = c.fontHeight;
        DrawTextSegment(ctx, Seg("mmmm", 1, 2, c.aligned), nullptr);
        EXPECT_FALSE(canvas.calls.empty());
        for (int x : GlyphXs()) EXPECT_GE(x, 0);
    }
}

// A glyph code inside a word counts as a full cell of 12 in the fit although its glyph is 10 wide.
// The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
// the escape.
TEST_F(TextTest, GlyphCodesInAWordArePrintedAtTheFittingPosition) {
    DrawTextSegment(ctx,
                    Seg("a\x09"
                        "b",
                        1),
                    nullptr);
    // widths 10, 12, 10: slack 4 spread 1, 2
    const auto runs = canvas.Of(Op::Glyphs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text,
              "a\x09"
              "b");
    EXPECT_EQ(GlyphXs(), (std::vector<int>{12, 23, 37}));
}

// The bar takes its share of the slack like a letter, which is why the second run starts at 36 +
// 12 + 1 = 49, but it is drawn as lines and so cannot be part of a glyph run.
TEST_F(TextTest, BoxShapeInAWordSplitsTheGlyphRun) {
    if (!IsBoxShape(1)) GTEST_SKIP() << "box shapes not drawn yet";
    DrawTextSegment(ctx,
                    Seg("ab\x01"
                        "cd",
                        1),
                    nullptr);
    const auto runs = canvas.Of(Op::Glyphs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[1].text, "cd");
    // widths 10, 10, 12, 10, 10: slack 8 spread 2, 2, 1, 2
    EXPECT_EQ(GlyphXs(), (std::vector<int>{12, 24, 49, 61}));
    // the bar lies in column 3
    bool barAtColumn3 = false;
    // An upright line has the same x at both ends, here the left edge of column 3 plus HalfCell.
    for (const auto& l : canvas.Of(Op::Line))
        if (l.args[0] == 36 + 6 && l.args[2] == 36 + 6) barAtColumn3 = true;
    EXPECT_TRUE(barAtColumn3);
}

// The bar uses up its own column, so "mai" is fitted from column 5 at 60 with the same 2-unit gaps
// as in the fitting table. The segment is remembered without the bar, as text that follows it is
// placed from what was really written.
TEST_F(TextTest, LeadingBarMovesTheTextOneColumn) {
    DrawTextSegment(ctx,
                    Seg("\x01"
                        "mai",
                        4),
                    nullptr);
    EXPECT_EQ(canvas.AllText(), "mai");
    EXPECT_EQ(GlyphXs(), (std::vector<int>{60, 78, 90}));
    ASSERT_TRUE(ctx.state.PrevSegment);
    EXPECT_EQ(ctx.state.PrevSegment->Column, 5);
    EXPECT_EQ(ctx.state.PrevSegment->Text, "mai");
    if (IsBoxShape(1)) {
        EXPECT_FALSE(canvas.Of(Op::Line).empty());
    }
}

// With a pitch set, glyph widths and cells play no part: the step is rounded once, to 14, and
// added from column 2 at 24. Codes that would otherwise become box lines are printed as glyphs.
TEST_F(TextTest, FixedPitchPlacesEveryCharacterAndPrintsBoxCodes) {
    ctx.state.FixedPitchMm = 3;  // 4.5 x 3 = 13.5, to 14
    DrawTextSegment(ctx,
                    Seg("a\x05"
                        "b\x01",
                        2),
                    nullptr);
    const auto runs = canvas.Of(Op::Glyphs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text,
              "a\x05"
              "b\x01");
    EXPECT_EQ(GlyphXs(), (std::vector<int>{24, 38, 52, 66}));
    EXPECT_TRUE(canvas.Of(Op::Line).empty());
}

// The squeeze must be computed in a type wider than int: 8 × 2^29 is 2^32. Positions may coincide
// but must not run backwards, so the check is for sorted, not strictly rising, values.
TEST_F(TextTest, AWordOfHugeGlyphsIsStillSqueezedOntoItsCells) {
    // Eight glyphs of 2^29 units: their sum does not fit an int.
    canvas.glyphWidth = [](unsigned char, const Font&) { return 1 << 29; };
    for (Edition edition : {Edition::Full, Edition::Classic}) {
        SCOPED_TRACE(edition == Edition::Full ? "full" : "classic");
        canvas.calls.clear();
        ctx.edition = edition;
        DrawTextSegment(ctx, Seg("mmmmmmmm", 1), nullptr);
        const std::vector<int> xs = GlyphXs();
        ASSERT_EQ(xs.size(), 8u);
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
        // Within the cells, widened by the fit margin on either side.
        EXPECT_GE(xs.front(), 12 - 2);
        EXPECT_LE(xs.back(), 12 + 8 * 12 + 2);
    }
}

TEST_F(TextTest, ShadingEndsOutsideTheBand) {
    ctx.state.ShadeLastLine = 2;
    ctx.state.ShadeLastColumn = 30;
    struct Case {
        const char* name;
        int line, column;
        Color brush;
    } cases[] = {{"inside the band", 2, 10, kGrey},
                 {"right of the band", 2, 31, kWhite},
                 {"below the band", 3, 10, kWhite}};
    for (const Case& c : cases) {
        canvas.calls.clear();
        // Set again for each case because drawing outside the band leaves the brush white, which
        // would make the next case pass for the wrong reason.
        canvas.brush = Brush{kGrey, BrushStyle::Solid};
        DrawTextSegment(ctx, Seg("ab", c.column, c.line), nullptr);
        ASSERT_EQ(canvas.Of(Op::Glyphs).size(), 1u);
        EXPECT_EQ(canvas.Of(Op::Glyphs)[0].brush, (Brush{c.brush, BrushStyle::Solid})) << c.name;
    }
}

// The line is recorded once, as 7 - 1 = 6, when the pending flag is cleared; blanks do not use it
// up and later text does not move it. Classic leaves the flag alone.
TEST_F(TextTest, FirstTextLineIsTheLineBeforeTheFirstNonBlankText) {
    DrawTextSegment(ctx, Seg(" ", 0, 4), nullptr);
    EXPECT_TRUE(ctx.state.FirstTextPending);
    DrawTextSegment(ctx, Seg("ab", 0, 7), nullptr);
    EXPECT_FALSE(ctx.state.FirstTextPending);
    EXPECT_EQ(ctx.state.FirstTextLine, 6);
    DrawTextSegment(ctx, Seg("cd", 0, 9), nullptr);
    EXPECT_EQ(ctx.state.FirstTextLine, 6);

    ctx.edition = Edition::Classic;
    ctx.state.FirstTextPending = true;
    DrawTextSegment(ctx, Seg("ab", 0, 7), nullptr);
    EXPECT_TRUE(ctx.state.FirstTextPending);
}

// ---- aligned placement ----

TEST_F(TextTest, AlignKindsTable) {
    using A = SegmentAlign;
    struct Case {
        const char* name;
        A kind;
        int column;
        int fieldWidth;
        const char* text;
        int x;
        const char* drawn;
        int width;
    } cases[] = {
        {"left: nudged", A::Left, 10, 0, "abc", 10 * 12 + 1, "abc", 30},
        {"page centre: trailing blanks ignored", A::PageCentre, 10, 0, "abc  ", 500 - 15, "abc",
         30},
        {"page right: a trailing blank counted", A::PageRight, 10, 0, "abc ", 1000 - 40 - 1, "abc ",
         40},
        {"field centre", A::FieldCentre, 10, 9, " abc ", 120 - 36 + 54 - 15, "abc", 30},
        {"cells right", A::CellsRight, 10, 0, "abc  ", 13 * 12 - 30 + 1, "abc", 30},
        {"cells right near the edge", A::CellsRight, 80, 0, "abc", 83 * 12 - 30 + 1, "abc", 30},
        {"cells right that would pass the page edge", A::CellsRight, 82, 0, "abc", 1000 - 30 - 1,
         "abc", 30},
        {"an unknown kind as left", static_cast<A>(7), 10, 0, "abc", 10 * 12 + 1, "abc", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        DrawTextSegment(ctx, Seg(c.text, c.column, 2, true, c.kind, c.fieldWidth), nullptr);
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args, (std::vector<int>{c.x, kTextY}));
        EXPECT_EQ(texts[0].text, c.drawn);
        // Unlike plain placement, the real start and glyph width are remembered; a segment that
        // follows needs them to close the gap.
        EXPECT_EQ(ctx.state.LastTextX, c.x);
        EXPECT_EQ(ctx.state.LastTextWidth, c.width);
        EXPECT_TRUE(ctx.state.LastTextAligned);
        EXPECT_EQ(ctx.state.LastAlignKind, c.kind);
        EXPECT_TRUE(canvas.Of(Op::Glyphs).empty());
    }
}

TEST_F(TextTest, ClassicAlignedPlacement) {
    ctx.edition = Edition::Classic;
    // Classic metrics have no nudge, and this grid is set by hand.
    ctx.metrics.TextNudge = 0;
    // A value outside the cases, so that any write to LastAlignKind by the classic edition shows
    // at the end.
    ctx.state.LastAlignKind = static_cast<SegmentAlign>(9);
    using A = SegmentAlign;
    // Classic keeps trailing blanks when centring, so "abc  " counts as 50 wide and starts at 475,
    // where the full edition gives 485. The field width is passed but has no effect.
    struct Case {
        const char* name;
        A kind;
        const char* text;
        int x;
    } cases[] = {
        {"page centre: the untrimmed width", A::PageCentre, "abc  ", 500 - 25},
        {"page right", A::PageRight, "abc ", 1000 - 40 - 1},
        {"left: never falls back, even when too wide", A::Left, "WWWWWW", 120},
        {"field centre: at its column", A::FieldCentre, "abc", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        DrawTextSegment(ctx, Seg(c.text, 10, 2, true, c.kind, 9), nullptr);
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args, (std::vector<int>{c.x, kTextY}));
        EXPECT_EQ(texts[0].text, c.text);
    }
    EXPECT_EQ(ctx.state.LastAlignKind, static_cast<SegmentAlign>(9));
    EXPECT_FALSE(ctx.state.LastTextAligned);
}

// Aligned text needs to fit its cells plus the margin, and a box code in the first or second place
// sends it to cell fitting, where such codes get their cell. Kinds placed by the page and not by
// the cells are exempt.
TEST_F(TextTest, AlignedTextFallsBackToPlainPlacement) {
    using A = SegmentAlign;
    struct Case {
        const char* name;
        A kind;
        const char* text;
    } cases[] = {
        {"left, 64 wide over 48 + 2: does not fit", A::Left, "mmmm"},
        {"field centre that does not fit", A::FieldCentre, "mmmm"},
        {"cells right that does not fit", A::CellsRight, "mmmm"},
        {"box code first", A::Left,
         "\x05"
         "ab"},
        {"box code second", A::Left,
         "a\x05"
         "b"},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        DrawTextSegment(ctx, Seg(c.text, 10, 2, true, c.kind, 4), nullptr);
        EXPECT_TRUE(canvas.Of(Op::Text).empty()) << c.name;
        EXPECT_FALSE(ctx.state.LastTextAligned) << c.name;
    }
    // Page centre and page right never fall back.
    canvas.calls.clear();
    DrawTextSegment(ctx, Seg("mmmm", 10, 2, true, A::PageRight), nullptr);
    EXPECT_EQ(canvas.Of(Op::Text).size(), 1u);
}

// The segment moves left by the rounded gap, 6 - 2 = 4 columns, and is then fitted to cells from
// 48 like plain text. LastTextX and LastTextWidth are seeded with the state an aligned "Total"
// would leave.
TEST_F(TextTest, FollowClosesTheGapOfTheProportionalPreviousText) {
    // The cells of "Total" end at 48, its ink at 30: a gap of 1.5 cells, to 2.
    ctx.state.PrevSegment = Seg("Total", 0, 2, true, SegmentAlign::Left);
    ctx.state.LastTextX = 0;
    ctx.state.LastTextWidth = 30;
    DrawTextSegment(ctx, Seg("mai", 6, 2, true, SegmentAlign::FollowPrevious), nullptr);
    EXPECT_EQ(ctx.state.LastAlignKind, SegmentAlign::FollowPrevious);
    EXPECT_EQ(ctx.state.PrevSegment->Column, 4);
    EXPECT_EQ(canvas.Of(Op::Glyphs).size(), 1u);
    // The arguments of a Glyphs call are y followed by the x of each glyph.
    EXPECT_EQ(canvas.Of(Op::Glyphs)[0].args, (std::vector<int>{kTextY, 48, 66, 78}));

    // On another line the column stays.
    canvas.calls.clear();
    DrawTextSegment(ctx, Seg("mai", 6, 3, true, SegmentAlign::FollowPrevious), nullptr);
    EXPECT_EQ(ctx.state.PrevSegment->Column, 6);
}

TEST_F(TextTest, LargeTextIsLiftedAndPlacedAligned) {
    // Canvas 45 high (34 pt) over the 15 pt base 20 high: e = 25.
    struct Case {
        const char* name;
        Edition edition;
        int line, header, y;
    } cases[] = {
        {"full: 25 x 0.1, 2.5 to even", Edition::Full, 2, 100, 160 - 2},
        {"classic: 25 x 0.6", Edition::Classic, 2, 100, 160 - 15},
        {"the lift would reach the top", Edition::Full, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        ctx.edition = c.edition;
        ctx.HeaderHeight = c.header;
        // Set for each case without SelectPrintFont, so TextOffsetY stays at 5 and does not follow
        // the larger font.
        canvas.font.height = -45;
        // too wide for its cells, drawn aligned all the same
        DrawTextSegment(ctx, Seg("WWWW", 1, c.line, true, SegmentAlign::Left), nullptr);
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].args[1], c.y + 5);
        EXPECT_EQ(canvas.font.height, -45);
    }
}

// ---- links ----

TEST_F(TextTest, LinkTextRule) {
    struct Case {
        const char* text;
        bool full, classic;
    } cases[] = {
        {"www.molit.cz", true, true},
        {"http://molit.cz/x", true, true},
        {"see www.molit.cz", true, false},
        {"info@molit.cz", true, true},  // dot third from the end
        {"ab@cd.com", true, true},      // fourth from the end
        {"ab@cd.info", false, false},
        {"@molit.cz", false, false},  // "@" first
        {"a@b", false, false},
        {"molit.cz", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLinkText(c.text, Edition::Full), c.full) << c.text;
        EXPECT_EQ(IsLinkText(c.text, Edition::Classic), c.classic) << c.text;
    }
}

// The word takes columns 0 to 11, so a neighbour at 13 is one blank away and makes it part of a
// sentence, while one at 20 leaves it alone. A link is turned into left-aligned text, hence the
// single Text call at the nudge of 1; it is 120 wide and fits its 144 units of cells.
TEST_F(TextTest, LinksAreNavyAndDrawnAsOneString) {
    ctx.pdf = true;
    const TiskData far = Seg("x", 20);
    const TiskData afterBlank = Seg("x", 13);  // "www.molit.cz" ends in column 11
    struct Case {
        const char* name;
        bool pdf;
        std::uint8_t style;
        const TiskData* next;
        bool navy;
    } cases[] = {
        {"alone on its line", true, 0, &far, true},
        {"last on the page", true, 0, nullptr, true},
        {"in a styled font", true, kBold, &far, false},
        {"part of a sentence", true, 0, &afterBlank, false},
        {"on a printer", false, 0, &far, false},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        ctx.pdf = c.pdf;
        canvas.font.style = c.style;
        canvas.font.color = kBlack;
        DrawTextSegment(ctx, Seg("www.molit.cz", 0), c.next);
        if (c.navy) {
            const auto texts = canvas.Of(Op::Text);
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(texts[0].font.color, kNavy);
            EXPECT_EQ(texts[0].args[0], 1);
        } else {
            const auto runs = canvas.Of(Op::Glyphs);
            ASSERT_EQ(runs.size(), 1u) << c.name;
            EXPECT_EQ(runs[0].font.color, kBlack);
        }
        // The colour is put back after the link, or the text after it would be navy as well.
        EXPECT_EQ(canvas.font.color, kBlack) << c.name;
        // The remembered segment is the changed one, already marked as aligned, so that a
        // following segment is placed against it correctly.
        EXPECT_EQ(ctx.state.PrevSegment->InBlock, c.navy) << c.name;
    }
}

TEST_F(TextTest, LinksNeedRefinedLayout) {
    ctx.pdf = true;
    ctx.job.RefinedLayout = false;
    DrawTextSegment(ctx, Seg("www.molit.cz", 0), nullptr);
    EXPECT_TRUE(canvas.Of(Op::Text).empty());
    EXPECT_EQ(canvas.Of(Op::Glyphs)[0].font.color, kBlack);
}

// ---- missing fonts ----

TEST_F(TextTest, MissingFontWarningIsShownOnce) {
    // The message is shown in code page 1250, while this source is UTF-8, so the expected text is
    // converted before the comparison.
    const std::string expected = Utf8ToCp1250(
        "DETEKOVÁNA CHYBA S FONTY VE WINDOWS !!\r\rTISKOVÉ FONTY NEJSOU NYNÍ VE WINDOWS "
        "DOSTUPNÉ !!\r\rTiskové fonty nejsou dostupné a proto zřejmě tento tisk nebude "
        "obsahovat příslušné texty !!\rPro odstranění této chyby Windows, je potřeba Windows "
        "restartovat.");
    // The flag stays set while drawn text has a width and is cleared by the warning itself; that
    // is what limits it to one message.
    ctx.state.FontCheckPending = true;
    DrawTextSegment(ctx, Seg("ab", 0), nullptr);
    EXPECT_TRUE(notifier.shown.empty());
    EXPECT_TRUE(ctx.state.FontCheckPending);

    canvas.font.height = 0;  // nothing the font draws has a width
    DrawTextSegment(ctx, Seg("ab", 0), nullptr);
    DrawTextSegment(ctx, Seg("cd", 4), nullptr);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, Notifier::Kind::Error);
    EXPECT_EQ(notifier.shown[0].second, expected);
    // The window is brought to the front before the message is shown; the order matters here.
    EXPECT_EQ(notifier.events, (std::vector<std::string>{"front", "show"}));
    EXPECT_FALSE(ctx.state.FontCheckPending);
    EXPECT_EQ(canvas.AllText(), "ababcd");  // printing goes on
}

TEST_F(TextTest, ClassicShowsNoFontWarning) {
    ctx.edition = Edition::Classic;
    ctx.state.FontCheckPending = true;
    canvas.font.height = 0;
    DrawTextSegment(ctx, Seg("ab", 0), nullptr);
    EXPECT_TRUE(notifier.shown.empty());
}

// ---- document number ----

TEST_F(TextTest, DocumentNumberRecognition) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {" 123 ", true},
        {" 2024/0015 ", true},
        {" 2024/A ", true},
        {" AB ", false},
        {" 2024A ", false},
        {"123 ", false},
        {" 123", false},
        {" 1 ", true},
        {"  ", false},
        {" 12345678901234 ", true},
        {" 123456789012345 ", false},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        EXPECT_EQ(DrawDocumentNumber(ctx, Seg(c.text, 0)), c.number) << '"' << c.text << '"';
        EXPECT_EQ(canvas.calls.size(), c.number ? 1u : 0u);
    }
    // Without refined layout even a text that passed above is refused.
    ctx.job.RefinedLayout = false;
    EXPECT_FALSE(DrawDocumentNumber(ctx, Seg(" 123 ", 0)));
}

// Sizes are reduced in points and then turned into units: 13 points give 13 × 96 / 72 = 17.33, so
// 17, and 7 points give 9.
TEST_F(TextTest, DocumentNumberIsSmallerAndEndsAtItsLastCell) {
    struct Case {
        const char* name;
        Edition edition;
        int height;   // of the text font
        int smaller;  // height of the number's font
        const char* face;
    } cases[] = {
        {"full: 15 pt to 13 pt in Arial", Edition::Full, -20, -17, "Arial"},
        {"full: 8 pt to 7 pt", Edition::Full, -11, -9, "Arial"},
        {"classic: the text's face", Edition::Classic, -20, -17, "Sigma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        ctx.edition = c.edition;
        canvas.font = MakeFont("Sigma", c.height, kBold);
        canvas.font.charset = 0;
        canvas.brush = Brush{kGrey, BrushStyle::Solid};
        // Classic tests for it only in plain placement.
        DrawTextSegment(ctx, Seg(" 123 ", 10, 2, c.edition == Edition::Full), nullptr);
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        // Width of the three digits without the blanks: 3 × (17 / 2) = 24 with whole-number
        // division.
        const int inner = 3 * (-c.smaller / 2);
        EXPECT_EQ(texts[0].text, " 123 ");
        // The string starts at the left edge of the last cell less the digits, 168 - 24 = 144. It
        // is moved down by the difference in height, 165 + 20 - 17 = 168, so that its lower edge
        // stays at 185 like that of the surrounding text.
        EXPECT_EQ(texts[0].args,
                  (std::vector<int>{14 * 12 - inner, 160 + 5 - c.height + c.smaller}));
        EXPECT_EQ(texts[0].font.name, c.face);
        EXPECT_EQ(texts[0].font.height, c.smaller);
        EXPECT_EQ(texts[0].font.style, c.edition == Edition::Full ? 0 : kBold);
        EXPECT_EQ(texts[0].font.charset, c.edition == Edition::Full ? 238 : 0);
        // the text font is back; the drawn number is not the previous text
        EXPECT_EQ(canvas.font.name, "Sigma");
        EXPECT_EQ(canvas.font.height, c.height);
        EXPECT_EQ(canvas.font.style, kBold);
        EXPECT_FALSE(ctx.state.PrevSegment);
    }
}

TEST_F(TextTest, ClassicAlignedTextIsNoDocumentNumber) {
    ctx.edition = Edition::Classic;
    DrawTextSegment(ctx, Seg(" 123 ", 10, 2, true), nullptr);
    const auto texts = canvas.Of(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font.height, -20);
    // The text starts exactly at its column, 10 × 12, although this grid still has a nudge of 1.
    EXPECT_EQ(texts[0].args[0], 120);
}

TEST_F(TextTest, LinkColourIsRestoredWhenTheDocumentNumberTakesTheSegment) {
    ctx.pdf = true;
    DrawTextSegment(ctx, Seg(" www.a1 ", 0), nullptr);
    ASSERT_EQ(canvas.Of(Op::Text).size(), 1u);
    EXPECT_EQ(canvas.font.color, kBlack);
}

}  // namespace
}  // namespace tisk
