/*
 * Draws barcodes with DrawEan13 on a recording canvas and reads the recorded rectangles and texts
 * back as modules, digits and labels. Draw places one symbol, Decode turns its rectangles into a
 * string of 0s and 1s, and Digits95 cuts a 95-module string at fixed places and finds its digits
 * through Lookup. Recorded calls pile up on the canvas, so tests that draw in a loop clear them
 * first. Expected positions follow from the grid set in the fixture's constructor.
 */
#include "render/ean.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "canvas/recording_canvas.h"
#include "render_setup.h"
#include "symbol_decoder.h"

namespace tisk {
namespace {

using Op = RecordingCanvas::Op;

// GS1 number sets, 1 = bar.
const char* const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Set B is set C read backwards: C0 is 1110010, so B0 is 0100111.
const char* const kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
// Set C is set A with bars and spaces swapped: A0 is 0001101, so C0 is 1110010. Its patterns start
// with a bar, those of A and B with a space.
const char* const kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};

// The set and digit a 7-module pattern stands for, e.g. "A5"; "?" when none.
std::string Lookup(const std::string& pattern) {
    // No pattern occurs in two sets, so the order of the three comparisons does not affect the
    // result.
    for (int d = 0; d < 10; ++d) {
        if (pattern == kSetA[d]) return "A" + std::to_string(d);
        if (pattern == kSetB[d]) return "B" + std::to_string(d);
        if (pattern == kSetC[d]) return "C" + std::to_string(d);
    }
    // One character is enough for callers: it matches no set letter, and substr(1) on it gives an
    // empty digit instead of throwing.
    return "?";
}

// Cells 50 wide and lines 60 high under a 100-unit header; the symbol sits at column 2 of
// line 1, so x = 100 and y = 160. With w = 12 a module is 600 div 95 = 6 units; with h = 2
// the digits are 30 high (15 wide on the recording canvas), bars 90 high and guards 20 longer.
// The bars start one digit width plus 5 to the right of x: at 120.
class EanTest : public ::testing::Test {
  protected:
    // kStart depends on the digit width, so it holds for h = 2: 100 + 15 + 5 = 120. With h = 5 the
    // digits are 30 wide and the bars start at 135.
    static constexpr int kX = 100, kY = 160, kStart = 120;

    EanTest() {
        setup
            .Grid({.CellWidth = 50,
                   .LineHeight = 60,
                   .RulePen = 3,
                   .DotsPerMmX = 100,
                   .DotsPerMmY = 100})
            .Header(100);
        canvas.font = Font{};
    }

    // Labels and the fixed positions in the tests rely on these defaults; a test that passes
    // another w or h has to work out its own coordinates.
    void Draw(const std::string& data, std::uint8_t w = 12, std::uint8_t h = 2) {
        TiskData segment;
        segment.Column = 2;
        segment.Line = 1;
        DrawEan13(ctx, segment, w, h, data);
    }

    // The drawn rectangles read back as a bar/space string of modules from kStart, with the
    // height of each bar; every rectangle must be exactly one module on the grid.
    struct Modules {
        std::string bars;
        std::vector<int> heights;
    };
    // Works from x positions, not from drawing order: with 6-unit modules a rectangle at 138 gets
    // index (138 - 120) / 6 = 3. The string ends at the last bar, so its length is the symbol's
    // full width because the end guard closes with a bar.
    Modules Decode(int module) const {
        Modules out;
        for (const auto& r : canvas.Of(Op::Rectangle)) {
            const int left = r.args[0];
            EXPECT_EQ((left - kStart) % module, 0) << left;
            EXPECT_EQ(r.args[2] - left, module);
            EXPECT_EQ(r.args[1], kY);
            EXPECT_EQ(r.pen.width, 0);
            EXPECT_EQ(r.brush, (Brush{kBlack, BrushStyle::Solid}));
            const std::size_t i = static_cast<std::size_t>((left - kStart) / module);
            // Growing fills skipped modules with '0', so spaces need no rectangle; heights grows
            // in step so that one index serves both.
            if (out.bars.size() <= i) {
                out.bars.resize(i + 1, '0');
                out.heights.resize(i + 1, 0);
            }
            out.bars[i] = '1';
            out.heights[i] = r.args[3] - kY;
        }
        return out;
    }

    // Splits a 95-module EAN-13/UPC-A string at its guards into the sets and digits of the
    // twelve encoded digits, e.g. "A0 A1 B2 ... C2".
    static std::vector<std::string> Digits95(const std::string& bars) {
        // These are EXPECTs because a gtest ASSERT cannot stand in a function that returns a
        // value. The checks therefore do not stop the slicing below, and a string too short for
        // its offsets makes substr throw.
        EXPECT_EQ(bars.size(), 95u);
        EXPECT_EQ(bars.substr(0, 3), "101");
        EXPECT_EQ(bars.substr(45, 5), "01010");
        EXPECT_EQ(bars.substr(92, 3), "101");
        std::vector<std::string> out;
        // Six digits of 7 modules follow the 3-module guard and end at 44; the right half starts
        // after the centre guard, at 3 + 42 + 5 = 50, and ends at 91.
        for (int i = 0; i < 6; ++i) out.push_back(Lookup(bars.substr(3 + 7 * i, 7)));
        for (int i = 0; i < 6; ++i) out.push_back(Lookup(bars.substr(50 + 7 * i, 7)));
        return out;
    }

    // Keyed by x, so two texts at the same x leave one entry, and a test that expects shared
    // positions has to read the text calls itself. The y check assumes the 90-unit bars of h = 2.
    std::map<int, char> Labels() const {
        std::map<int, char> out;
        for (const auto& t : canvas.Of(Op::Text)) {
            EXPECT_EQ(t.text.size(), 1u);
            EXPECT_EQ(t.args[1], kY + 90 + 1);
            EXPECT_EQ(t.brush, (Brush{kWhite, BrushStyle::Solid}));
            EXPECT_EQ(t.font.name, "Arial");
            EXPECT_EQ(t.font.height, 30);
            EXPECT_EQ(t.font.charset, 238);
            EXPECT_EQ(t.font.color, kBlack);
            out[t.args[0]] = t.text[0];
        }
        return out;
    }

    // Has to stay the first member: the two references below point into it, and members are
    // initialised in declaration order.
    test::RenderSetup setup;
    RecordingCanvas& canvas = setup.canvas;
    RenderContext& ctx = setup.ctx;
};

// The first digit has no modules of its own and shows in the choice of A and B: for 5901234123457
// the bars encode 901234123457, and ABBAAB on the left stands for the 5. An unknown pattern
// shortens the encoded string, so the last comparison fails too.
TEST_F(EanTest, FirstDigitChoosesSetsOfLeftHalf) {
    struct Row {
        const char* name;
        std::string data, sets;
    } rows[] = {
        {"first digit 0", "0012345678905", "AAAAAA"},
        {"first digit 1", "1234567890128", "AABABB"},
        {"first digit 5", "5901234123457", "ABBAAB"},
        {"first digit 9", "9780201379624", "ABBABA"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        canvas.calls.clear();
        Draw(r.data);
        const auto digits = Digits95(Decode(6).bars);
        std::string sets, encoded;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i < 6)
                sets += digits[i][0];
            else
                EXPECT_EQ(digits[i][0], 'C');
            encoded += digits[i].substr(1);
        }
        EXPECT_EQ(sets, r.sets) << r.data;
        EXPECT_EQ(encoded, r.data.substr(1));
    }
}

// The first digit is printed left of the bars at x = 101. The others sit one unit right of their
// first module: 120 + 3 * 6 + 1 = 139 for the left half and 120 + 50 * 6 + 1 = 421 for the right.
TEST_F(EanTest, Ean13LabelsAndGuardBars) {
    Draw("5901234123457");
    std::map<int, char> expected{{kX + 1, '5'}};
    for (int i = 0; i < 6; ++i) expected[kStart + (3 + 7 * i) * 6 + 1] = "901234"[i];
    for (int i = 0; i < 6; ++i) expected[kStart + (50 + 7 * i) * 6 + 1] = "123457"[i];
    EXPECT_EQ(Labels(), expected);
    const Modules m = Decode(6);
    for (std::size_t i = 0; i < m.bars.size(); ++i) {
        if (m.bars[i] != '1') continue;
        const bool guard = i < 3 || (i >= 45 && i < 50) || i >= 92;
        EXPECT_EQ(m.heights[i], guard ? 110 : 90) << "module " << i;
    }
}

// Twelve digits give the same 95 modules with set A throughout the left half, as for an EAN-13
// that starts with 0. The first and last digits are still encoded, but their labels move outside
// the bars, the last one to 120 + 570 + 5 + 1 = 696.
TEST_F(EanTest, UpcAShowsOuterDigitsBesideLongBars) {
    Draw("036000291452");
    const Modules m = Decode(6);
    const auto digits = Digits95(m.bars);
    const std::vector<std::string> all{"A0", "A3", "A6", "A0", "A0", "A0",
                                       "C2", "C9", "C1", "C4", "C5", "C2"};
    EXPECT_EQ(digits, all);
    std::map<int, char> expected{{kX + 1, '0'}, {kStart + 95 * 6 + 5 + 1, '2'}};
    for (int i = 1; i < 6; ++i) expected[kStart + (3 + 7 * i) * 6 + 1] = "036000"[i];
    for (int i = 0; i < 5; ++i) expected[kStart + (50 + 7 * i) * 6 + 1] = "291452"[i];
    EXPECT_EQ(Labels(), expected);
    for (std::size_t i = 0; i < m.bars.size(); ++i) {
        if (m.bars[i] != '1') continue;
        // The outer digits have no label below them, so their bars run down like the guards: 3 + 7
        // = 10 modules on the left, and from 95 - 10 = 85 on the right.
        const bool longBar = i < 10 || (i >= 45 && i < 50) || i >= 85;
        EXPECT_EQ(m.heights[i], longBar ? 110 : 90) << "module " << i;
    }
}

// Eight digits make 3 + 28 + 5 + 28 + 3 = 67 modules, with the right half starting at 36. The
// space for an outer digit is kept, but comparing the whole map shows that no label is put there.
TEST_F(EanTest, Ean8StartsOneDigitWidthRightWithoutOuterDigit) {
    Draw("96385074");
    const std::string bars = Decode(6).bars;
    ASSERT_EQ(bars.size(), 67u);
    EXPECT_EQ(bars, std::string("101") + kSetA[9] + kSetA[6] + kSetA[3] + kSetA[8] + "01010" +
                        kSetC[5] + kSetC[0] + kSetC[7] + kSetC[4] + "101");
    std::map<int, char> expected;
    for (int i = 0; i < 4; ++i) expected[kStart + (3 + 7 * i) * 6 + 1] = "9638"[i];
    for (int i = 0; i < 4; ++i) expected[kStart + (36 + 7 * i) * 6 + 1] = "5074"[i];
    EXPECT_EQ(Labels(), expected);
}

// The width is divided by 95 even for the 67 modules of an EAN-8: 1500 div 95 = 15, where 67 would
// give 22. The cap is a quarter of DotsPerMmX, and the 5.5 row tells rounding from cutting off,
// which would give 5.
TEST_F(EanTest, ModuleWidthIsCappedAtQuarterMillimetre) {
    struct Row {
        const char* name;
        std::uint8_t w;
        double dotsPerMm;
        int module;
    } rows[] = {
        {"12 columns: 600 div 95", 12, 100, 6},    {"30 columns: 1500 div 95", 30, 100, 15},
        {"capped: 0.25 mm = 5 units", 12, 20, 5},  {"capped: 4.5 rounds to even", 12, 18, 4},
        {"capped: 5.5 rounds to even", 12, 22, 6},
    };
    for (const Row& r : rows) {
        canvas.calls.clear();
        ctx.metrics.DotsPerMmX = r.dotsPerMm;
        Draw("96385074", r.w);
        const auto rects = canvas.Of(Op::Rectangle);
        ASSERT_FALSE(rects.empty());
        EXPECT_EQ(rects.front().args[0], kStart);
        EXPECT_EQ(rects.front().args[2] - kStart, r.module) << r.name;
        EXPECT_EQ(rects.back().args[2], kStart + 67 * r.module);
    }
}

// The digits come out of the total height: for h = 3 that is 180 - 40 = 140 for the bars, and the
// guards end at 140 + 40 - 10 = 170.
TEST_F(EanTest, HeightCodeSetsDigitAndBarHeights) {
    // Guards reach 10 units less than the digit height below the bars.
    struct Row {
        const char* name;
        std::uint8_t h;
        int digit, bar, guard;
    } rows[] = {
        {"h 1: digits a third of a line", 1, 20, 40, 50},
        {"h 2: half a line", 2, 30, 90, 110},
        {"h 3: two thirds", 3, 40, 140, 170},
        {"h 4: two thirds", 4, 40, 200, 230},
        {"h 5: a whole line", 5, 60, 240, 290},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        canvas.calls.clear();
        Draw("96385074", 12, r.h);
        const auto rects = canvas.Of(Op::Rectangle);
        // The start guard 101 takes rectangles 0 and 1, so index 2 is the first bar with the
        // shorter digit height.
        ASSERT_GE(rects.size(), 3u);
        EXPECT_EQ(rects.front().args[3], kY + r.guard);
        EXPECT_EQ(rects[2].args[3], kY + r.bar);  // first bar of the 9
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 8u);
        EXPECT_EQ(texts[0].font.height, r.digit);
        EXPECT_EQ(texts[0].args[1], kY + r.bar + 1);
        // the bars start one digit width (half the digit height here) plus 5 right of x
        EXPECT_EQ(rects.front().args[0], kX + r.digit / 2 + 5);
    }
}

// Lengths other than 8, 12 and 13 fall back to one plain text at the segment's own x, without the
// shift for an outer digit. Empty data still records a text call.
TEST_F(EanTest, OtherLengthsPrintAsText) {
    ctx.state.TextOffsetY = 3;
    ctx.state.TextHeightA = 45;
    for (const std::string data : {"1234567890", "", "12345678901", "1234567890123456"}) {
        canvas.calls.clear();
        Draw(data);
        EXPECT_TRUE(canvas.Of(Op::Rectangle).empty());
        const auto texts = canvas.Of(Op::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, data);
        // font height 60 − 30 + 10 = 40, so "A" is 40 high: y = 160 + 3 + 45 − 40
        EXPECT_EQ(texts[0].font.height, 40);
        EXPECT_EQ(texts[0].font.name, "Arial");
        EXPECT_EQ(texts[0].args, (std::vector<int>{kX, 168}));
    }
}

// The A is labelled but does not advance the position, so the 7 lands on the same x, 337 + 42 =
// 379, and the symbol is 7 modules short. Both texts matter here, hence the raw calls instead of
// Labels.
TEST_F(EanTest, NonDigitGetsLabelButNoModules) {
    Draw("12345A78");
    const std::string bars = Decode(6).bars;
    EXPECT_EQ(bars, std::string("101") + kSetA[1] + kSetA[2] + kSetA[3] + kSetA[4] + "01010" +
                        kSetC[5] + kSetC[7] + kSetC[8] + "101");
    const int right = kStart + 36 * 6 + 1;
    const auto labels = canvas.Of(Op::Text);
    ASSERT_EQ(labels.size(), 8u);
    EXPECT_EQ(labels[5].text, "A");
    EXPECT_EQ(labels[5].args[0], right + 7 * 6);
    EXPECT_EQ(labels[6].text, "7");
    EXPECT_EQ(labels[6].args[0], right + 7 * 6);
}

// A leading non-digit cannot select a known row of sets, yet the twelve digits after it keep their
// places. The first encoded digit is in set A for any leading digit, so A0 is a fair check.
TEST_F(EanTest, NonDigitFirstDigitDoesNotBreakSymbol) {
    Draw("X012345678905");
    const auto digits = Digits95(Decode(6).bars);
    EXPECT_EQ(digits[0], "A0");
    EXPECT_EQ(canvas.Of(Op::Text).front().text, "X");
}

// The bars are drawn with a pen of width 0 and a black brush, so both have to be replaced before
// later drawing; the width 3 is the grid's RulePen.
TEST_F(EanTest, LeavesTablePenAndWhiteBrush) {
    Draw("5901234123457");
    EXPECT_EQ(canvas.pen, (Pen{Hex(0x696969), 3, PenStyle::Solid}));
    EXPECT_EQ(canvas.brush, (Brush{kWhite, BrushStyle::Solid}));
}

// A failed decode becomes an empty string and fails the comparison for that row. The UPC-A row
// expects a 0 in front because both codes have the same bars.
TEST_F(EanTest, ZbarDecodesDrawnSymbols) {
    if (!test::HaveZbar()) GTEST_SKIP() << "no zbarimg";
    struct Row {
        const char* name;
        std::string data, decoded;
    } rows[] = {
        {"EAN-13", "5901234123457", "5901234123457"},
        {"EAN-13 from 0", "0012345678905", "0012345678905"},
        {"EAN-8", "96385074", "96385074"},
        {"UPC-A, which zbar reports as EAN-13", "036000291452", "0036000291452"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        canvas.calls.clear();
        Draw(r.data);
        // Two pixels a unit and a wide white margin.
        EXPECT_EQ(test::DecodeRecording(canvas, "ean-" + r.data, 2, 100).value_or(""), r.decoded);
    }
}

}  // namespace
}  // namespace tisk
