/*
 * Checks the Code 128 encoder on its own, then the symbols drawn from it on a recording canvas
 * whose calls are read back. The encoder tests turn a number of symbol characters into a number of
 * modules, so a wasteful choice of code sets shows as a wider symbol. The drawing tests set the
 * job and state in the shared context, call DrawBarcode and compare the bars, label and warnings
 * with sums worked from the grid. They cover bars inside a field of cells and a symbol along the
 * right edge of the page. Where zbarimg is installed, drawn symbols are also decoded and compared
 * with their data.
 */
#include "render/barcode.h"

#include <algorithm>

#include "graphics_fixture.h"
#include "render/code128.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

class BarcodeTest : public GraphicsTest {
  protected:
    // The extent of all bars drawn.
    Rect Bars() const {
        // The extent starts inside out so that the first bar sets all four sides; with no bars,
        // left stays greater than right, which a test can assert on.
        Rect r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (const auto& c : canvas.Of(Op::Rectangle)) {
            r.left = std::min(r.left, c.args[0]);
            r.top = std::min(r.top, c.args[1]);
            r.right = std::max(r.right, c.args[2]);
            r.bottom = std::max(r.bottom, c.args[3]);
        }
        return r;
    }
};

TEST(Code128Test, ModulesOfAKnownSymbol) {
    // Start B, "A", check character, stop: 11 + 11 + 11 + 13 modules.
    const auto symbol = EncodeCode128("A");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->modules, 46);
    const std::vector<int> startB{2, 1, 1, 2, 1, 4};
    EXPECT_TRUE(std::equal(startB.begin(), startB.end(), symbol->widths.begin()));
    int sum = 0;
    for (int w : symbol->widths) sum += w;
    EXPECT_EQ(sum, symbol->modules);
    EXPECT_FALSE(EncodeCode128(""));
    // 300 bytes are refused and 255 are accepted in the next test, so the encoder's limit lies
    // between them.
    EXPECT_FALSE(EncodeCode128(std::string(300, 'A')));
}

// The encoding takes the fewest symbol characters: digit pairs in set C, shifts for a single
// character of the other set, FNC4 alone or latched for bytes from 128 on.
TEST(Code128Test, TheFewestSymbolCharacters) {
    struct Row {
        const char* name;
        std::string data;
        int characters;  // between the start and the check character
    };
    // The counts include code changes, shifts and FNC4. "1234567" is three pairs, a change and one
    // digit, 5; "a1234567890b" is a letter, a change, five pairs, a change and a letter, 9. The
    // latched run with "a" inside is 13 characters, two FNC4 to latch and one more for the plain
    // letter, 16.
    const Row rows[] = {
        {"digits in pairs", "12345678", 4},
        {"letters, then digits too few for a change", "ABC-123", 7},
        {"an odd digit run ends in the other set", "1234567", 5},
        {"digits amid letters in pairs of their own", "a1234567890b", 9},
        {"too few digits for a change", "a12b", 4},
        {"a control character shifted into set A",
         "a\x01"
         "b",
         4},
        {"control characters in set A throughout",
         "\x01\x02\x03"
         "ABC",
         6},
        {"one byte from 128 after FNC4", "\xE9", 2},
        {"a run from 128 latched", std::string(20, '\x9E'), 22},
        {"a plain letter amid a latched run", std::string(6, '\xE9') + "a" + std::string(6, '\xE9'),
         16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto symbol = EncodeCode128(r.data);
        ASSERT_TRUE(symbol);
        // Start, the characters and the check character of 11 modules each; the stop of 13.
        EXPECT_EQ(symbol->modules, (r.characters + 2) * 11 + 13);
    }
    EXPECT_TRUE(EncodeCode128(std::string(255, 'A')));
}

TEST_F(BarcodeTest, NormalFormFillsItsCellsWithWholeModules) {
    DrawBarcode(ctx, Segment(10, 8), 40, 3, "ABC-123");
    const auto bars = canvas.Of(Op::Rectangle);
    ASSERT_FALSE(bars.empty());
    // 112 modules into 1000 units: 8 units a module, centred.
    const Rect r = Bars();
    // "ABC-123" has 7 characters, so (7 + 2) × 11 + 13 = 112 modules. The 104 units left over are
    // halved, and the bars start at 302.
    EXPECT_EQ(r.left, 250 + (1000 - 896) / 2);
    EXPECT_EQ(r.right - r.left, 896);
    EXPECT_EQ(r.top, 500);
    for (const auto& b : bars) {
        EXPECT_EQ((b.args[2] - b.args[0]) % 8, 0);
        EXPECT_EQ(b.brush, (Brush{kBlack, BrushStyle::Solid}));
        EXPECT_EQ(b.pen.color, kBlack);
    }
    // Label below the bars, 2 × 3 + 2 points Verdana bold, ending the symbol's height.
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "ABC-123");
    EXPECT_EQ(text[0].font.name, "Verdana");
    EXPECT_EQ(text[0].font.style, kBold);
    EXPECT_EQ(text[0].font.Size(), 8);
    EXPECT_EQ(text[0].args[1], r.bottom);
    EXPECT_EQ(r.bottom + std::abs(text[0].font.height), 650);
}

// The margin is what the indent and text width leave of the 84 columns, 25 units or 2.5 mm each.
// At a text width of 81 it is 7.5 mm, and (7.5 - 1) × 0.26 + 5 = 6.69 mm gives 67 units.
TEST_F(BarcodeTest, MarginFormWidthStaysWithinFiveAndSevenMillimetres) {
    struct Row {
        const char* name;
        int textWidth;
        int leftIndent;
        int widthUnits;
    };
    const Row rows[] = {
        {"no margin at all: 5 mm", 84, 0, 50},
        {"5 mm of margin: (5 - 1) x 0.26 + 5 = 6.04 mm", 82, 0, 60},
        {"7.5 mm of margin: 6.69 mm", 81, 0, 67},
        {"10 mm of margin: 7.34, at most 7.1 mm", 80, 0, 71},
        {"a wide margin", 10, 2, 71},
        {"the indent takes the margin", 82, 2, 50},
        {"text block wider than the line", 100, 0, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Bars() spans whatever was recorded, so calls kept from an earlier row would widen the
        // extent measured here.
        canvas.calls.clear();
        ctx.job.TextWidth = static_cast<std::uint16_t>(row.textWidth);
        ctx.state.LeftIndent = row.leftIndent;
        DrawBarcode(ctx, Segment(3, 8), 0, 0, "12345678");
        const Rect r = Bars();
        // Guards the sums below: without bars the extent is still inside out and its width means
        // nothing.
        ASSERT_LT(r.left, r.right);
        EXPECT_EQ(2100 - r.left, row.widthUnits);
        EXPECT_LE(r.right, 2100);
    }
}

TEST_F(BarcodeTest, MarginFormRunsUpTheEdgeFromBelowTheFirstText) {
    ctx.pdf = true;
    ctx.state.FirstTextLine = 2;
    ctx.job.TextWidth = 84;
    DrawBarcode(ctx, Segment(3, 30), 32, 32, "12345678   ");
    const auto bars = canvas.Of(Op::Rectangle);
    ASSERT_FALSE(bars.empty());
    // Top = 6 lines + header − round(50 / 1.7); 3.7 mm a character of the trimmed data.
    const int top = 300 + 100 - 29, bottom = top + 296;
    const Rect r = Bars();
    // The 79 modules of four digit pairs need not divide the 296 units evenly, so the ends are
    // checked as bounds and not as exact positions.
    EXPECT_GE(r.top, top);
    EXPECT_LE(r.bottom, bottom);
    EXPECT_EQ(r.left, 2050);
    for (const auto& b : bars) {
        EXPECT_EQ(b.args[0], 2050);  // every bar spans the depth: bars run across the edge
        EXPECT_EQ(b.brush.color, Hex(0x5A5A5A));
    }
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "12345678");
    EXPECT_EQ(text[0].font.escapement, 900);
    EXPECT_EQ(text[0].font.color, Hex(0x222222));
    EXPECT_EQ(text[0].args[0], r.right);
}

TEST_F(BarcodeTest, TrailingBlanksAreNotEncoded) {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg not installed";
    DrawBarcode(ctx, Segment(10, 8), 40, 3, "ABC-123   ");
    EXPECT_EQ(DecodeRecording(canvas, "code128"), "ABC-123");
}

TEST_F(BarcodeTest, MarginSymbolDecodes) {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg not installed";
    DrawBarcode(ctx, Segment(3, 8), 0, 5, "INV2024/0015");
    EXPECT_EQ(DecodeRecording(canvas, "code128-margin"), "INV2024/0015");
}

// It is the canvas style that must survive, not an empty list of calls: some of these inputs may
// well draw something.
TEST_F(BarcodeTest, BadInputLeavesTheCanvasAsItWas) {
    const std::string binary = [] {
        std::string s;
        // 37 is odd, so the 154 products are all different modulo 256; they start with a zero byte
        // and mix control characters, text and bytes from 128 on.
        for (int i = 0; i < 154; ++i) s.push_back(static_cast<char>(i * 37 % 256));
        return s;
    }();
    const std::string data[] = {"", "     ", binary, std::string(154, '\xFF'), "x"};
    const int sizes[] = {0, 1, 32, 255};
    // Brush, pen and font get settled values before the snapshot, the pen an unusual one, so that
    // a style reset to some default instead of put back is noticed.
    canvas.brush = Brush{kWhite, BrushStyle::Solid};
    canvas.pen = Pen{Hex(0x102030), 3, PenStyle::Dot};
    canvas.font.escapement = 0;
    const CanvasStyle before(canvas);
    for (const std::string& d : data)
        for (int w : sizes)
            for (int h : sizes) {
                DrawBarcode(ctx, Segment(80, 60), static_cast<std::uint8_t>(w),
                            static_cast<std::uint8_t>(h), d);
                ASSERT_EQ(CanvasStyle(canvas), before) << d.size() << ' ' << w << ' ' << h;
            }
}

TEST_F(BarcodeTest, DataTooLongForItsBarsIsPrintedAsTextAndToldNothingInClassic) {
    // 100 digit pairs, a code change and "x" are 102 characters, hence (102 + 2) × 11 + 13 = 1157
    // modules, more than the 40 × 25 = 1000 units of the field.
    const std::string data = std::string(200, '7') + "x";
    DrawBarcode(ctx, Segment(10, 8), 40, 3, data);
    EXPECT_TRUE(canvas.Of(Op::Rectangle).empty());
    const auto text = canvas.Of(Op::Text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, data);
    // Made smaller to fit its 40 columns, in the middle of its lines.
    EXPECT_GE(text[0].args[0], 250);
    const int glyph = std::abs(text[0].font.height) / 2;  // the recording canvas's glyphs
    EXPECT_LE(text[0].args[0] + 201 * glyph, 1250);
    EXPECT_EQ(setup.notifier.warnings,
              std::vector<std::string>{"Code 128 of '" + data +
                                       "' needs 1157 modules and has 1000 device units: printed "
                                       "as text"});
    // "ABC" would fit easily with its 68 modules, so the empty canvas comes from the edition and
    // not from the length.
    canvas.calls.clear();
    ctx.edition = Edition::Classic;
    DrawBarcode(ctx, Segment(10, 8), 40, 3, "ABC");
    EXPECT_TRUE(canvas.calls.empty());
}

// The stream's longest data, and every code set, decode from a symbol drawn across the text width
// of a page at 600 dots an inch. A reader gives bytes from 128 on without their top bit.
TEST(Code128Decode, EveryLengthAndSetReadsBack) {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg not installed";
    RenderSetup setup;
    setup
        .Grid({.PageWidth = 4961,
               .PageHeight = 7016,
               .CellWidth = 59,
               .LineHeight = 100,
               .HalfCell = 30,
               .HalfLine = 49,
               .RulePen = 5,
               .DotsPerMmX = 23.62,
               .DotsPerMmY = 23.62})
        .PageMm(210, 297);
    setup.ctx.job.CharsPerLine = 84;
    std::string mixed;
    for (int i = 0; mixed.size() < 154; ++i)
        mixed += i % 3 == 0 ? "Faktura " : i % 3 == 1 ? "2026/00142 " : "vs. 1234567890, ";
    // The loop stops at or past 154 bytes, so the last phrase is cut to the exact length.
    mixed.resize(154);
    std::string every;
    for (int c = 1; c < 128; ++c)
        if (c != ' ') every += static_cast<char>(c);
    struct Row {
        const char* name;
        std::string data;
    };
    const Row rows[] = {
        {"61 letters", std::string(61, 'Q')},
        {"100 bytes of words and numbers", mixed.substr(0, 100)},
        {"154 bytes of words and numbers", mixed},
        {"154 digits", std::string(77, '4') + std::string(77, '2')},
        {"every character below 128", every},
        {"Czech letters", "Fakturu p\xF8\xEDjal: \x8Eivnostn\xEDk"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setup.canvas.calls.clear();
        DrawBarcode(setup.ctx, Segment("", 0, 10), 84, 3, r.data);
        // A warning here would mean that the data was printed as text and that there are no bars
        // to decode.
        ASSERT_TRUE(setup.notifier.warnings.empty()) << setup.notifier.warnings.back();
        std::string read = r.data;
        // The expected text loses its top bits as the reader's does: F8 becomes 78, "x", and ED
        // becomes 6D, "m".
        for (char& c : read) c = static_cast<char>(c & 0x7F);
        EXPECT_EQ(DecodeRecording(setup.canvas, "code128-table"), read);
    }
}

}  // namespace
}  // namespace tisk::test
