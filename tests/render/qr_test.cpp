#include "render/qr.h"

#include <filesystem>
#include <random>

#include "core/files.h"
#include "core/text.h"
#include "graphics_fixture.h"
#include "qr_list.h"
#include "render/symbols.h"
#include "test_dir.h"

namespace tisk::test {
namespace {

using Op = RecordingCanvas::Op;

class QrTest : public GraphicsTest {
  protected:
    // The list's path is workDir, the job's file name and ".QR" put together. The indent of 2
    // columns enters the x positions expected below.
    QrTest() {
        ctx.workDir = dir_.path();
        ctx.job.QrFileName = "FAKT01";
        ctx.state.LeftIndent = 2;
    }

    // A new list file begins a new job, which reads it afresh.
    void WriteQr(const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(ctx.workDir + "FAKT01.QR", bytes));
        // Without this the list kept from an earlier draw would be used and the new file ignored.
        ctx.qrList.reset();
    }
    // Records follow one another with no header or separator, so a list is just their bytes
    // joined.
    void WriteQr(const std::vector<QrEntry>& entries) {
        std::string bytes;
        for (const QrEntry& e : entries) bytes += RecordBytes(e);
        WriteQr(bytes);
    }

    TestDir dir_;
};

TEST_F(QrTest, FourPlacements) {
    // X = (10 + 2) × 25, Y = 20 × 50 + 100, A = 8 lines + 24 = 424, capped at T = 280; the
    // 29-module symbol at 10 units a module is 290 high, within 5 % of T.
    struct Row {
        const char* name;
        int placement, x, y;
    };
    const Row rows[] = {
        {"0: left of the column, centred above the line", 0, 300 - 290 - 6, 1100 - 212 - 145},
        {"1: left of the column, from the line", 1, 300 - 290 - 6, 1100 - 12},
        {"2: right of the column, from the line", 2, 300 + 12, 1100 - 12},
        {"3: right of the column, centred above the line", 3, 300 + 12, 1100 - 212 - 145},
        {"4: centred on half the column", 4, 125 + 50 - 145, 1100 - 212 - 145 + 290},
        {"any other code: as 2", 9, 300 + 12, 1100 - 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.calls.clear();
        QrEntry e;
        e.placement = row.placement;
        WriteQr({e});
        DrawPageQrCodes(ctx);
        const auto pictures = canvas.Of(Op::Picture);
        ASSERT_EQ(pictures.size(), 1u);
        const Picture& p = *pictures[0].picture;
        ASSERT_EQ(EncodeQr(e.text, 1)->size, 29);
        EXPECT_EQ(p.width, 29);  // one pixel a module
        EXPECT_EQ(p.height, 29);
        EXPECT_EQ(pictures[0].args, (std::vector<int>{row.x, row.y, row.x + 290, row.y + 290}));
    }
}

TEST_F(QrTest, FortyMillimetreRequestIsDrawnTwentyEightHigh) {
    QrEntry e;
    e.lines = 8;  // 424 units: 42.4 mm
    e.text = "HELLO";
    WriteQr({e});
    DrawPageQrCodes(ctx);
    const auto pictures = canvas.Of(Op::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    // 21 modules: 13 units a module, 273 units against the 280 of 28 mm.
    EXPECT_EQ(pictures[0].picture->height, 21);
    EXPECT_EQ(pictures[0].args[3] - pictures[0].args[1], 273);
}

TEST_F(QrTest, SmallCodeFitsItsArea) {
    QrEntry e;
    e.lines = 2;  // A = 124, caption dropped: 148
    e.text = "HELLO";
    WriteQr({e});
    DrawPageQrCodes(ctx);
    const auto pictures = canvas.Of(Op::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].args[3] - pictures[0].args[1], 21 * 7);
}

TEST_F(QrTest, CaptionUnderTwentyMillimetresOnlyWhenRotated) {
    struct Row {
        const char* name;
        int lines, style;
        bool caption;
    };
    const Row rows[] = {
        {"2 lines, above", 2, 0, false},  {"2 lines, below", 2, 1, false},
        {"2 lines, rotated", 2, 2, true}, {"2 lines, none", 2, 3, false},
        {"4 lines, above", 4, 0, true},   {"4 lines, below", 4, 1, true},
        {"4 lines, rotated", 4, 2, true}, {"4 lines, none", 4, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        canvas.calls.clear();
        QrEntry e;
        e.lines = row.lines;
        e.style = row.style;
        WriteQr({e});
        DrawPageQrCodes(ctx);
        const auto text = canvas.Of(Op::Text);
        ASSERT_EQ(text.size(), row.caption ? 1u : 0u);
        if (!row.caption) continue;
        EXPECT_EQ(text[0].text, "Platba QR");
        // The escapement counts tenths of a degree, so 900 turns the caption to run upwards.
        EXPECT_EQ(text[0].font.escapement, row.style == 2 ? 900 : 0);
        EXPECT_EQ(text[0].font.color, row.style == 2 ? Hex(0x606060) : Hex(0x262626));
    }
}

TEST_F(QrTest, CaptionPlaces) {
    // Font height 35 / 1.5: 23 units; caption 9 glyphs of 11 units.
    canvas.font.height = -35;
    // A glyph is half the font height wide, 23 / 2 = 11, which makes the nine characters of
    // "Platba QR" 99 units.
    const int f = 23, tw = 9 * 11;
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        canvas.calls.clear();
        QrEntry e;
        e.lines = 4;
        e.style = style;
        e.placement = 2;
        WriteQr({e});
        DrawPageQrCodes(ctx);
        const auto pic = canvas.Of(Op::Picture);
        const auto text = canvas.Of(Op::Text);
        ASSERT_EQ(pic.size(), 1u);
        ASSERT_EQ(text.size(), 1u);
        // The expected places are taken from the recorded picture, so this test does not depend on
        // the placement arithmetic.
        const int x = pic[0].args[0], y = pic[0].args[1], h = pic[0].args[3] - y;
        const int w = pic[0].args[2] - x;
        const int centred = x + w / 2 - (tw + 1) / 2;
        // Indexed by style, so the order must stay above, below, rotated. The rotated caption
        // starts near the symbol's lower edge because it runs upwards from there.
        const std::vector<int> expected[] = {
            {centred, y - f - 13}, {centred, y + h + 7}, {x - f - 13, y + h - h / 100}};
        EXPECT_EQ(text[0].args, expected[style]);
        EXPECT_EQ(text[0].font.height, -f);
    }
}

TEST_F(QrTest, OnlyThisPagesRecords) {
    QrEntry a, b, c;
    b.page = 2;
    c.page = 2;
    c.line = 40;
    WriteQr({a, b, c});
    ctx.PageNumber = 2;
    DrawPageQrCodes(ctx);
    // Both records of page 2 are drawn, and the one left on the default page is not.
    EXPECT_EQ(canvas.Of(Op::Picture).size(), 2u);
}

TEST_F(QrTest, TheListIsReadOnceAJob) {
    QrEntry a;
    WriteQr({a});
    DrawPageQrCodes(ctx);
    ASSERT_EQ(canvas.Of(Op::Picture).size(), 1u);
    // Changed or removed while the job prints, the list the job began with stays.
    ASSERT_TRUE(WriteFileBytes(ctx.workDir + "FAKT01.QR", RecordBytes(a) + RecordBytes(a)));
    // The file was rewritten without WriteQr, so the kept list still holds one record. The calls
    // add up over the test: a fresh reading would bring the count to 3 here, not 2.
    DrawPageQrCodes(ctx);
    EXPECT_EQ(canvas.Of(Op::Picture).size(), 2u);
    std::filesystem::remove(ctx.workDir + "FAKT01.QR");
    DrawPageQrCodes(ctx);
    EXPECT_EQ(canvas.Of(Op::Picture).size(), 3u);
}

// The list is indexed by page once: each page gets its own records in the order of the file,
// a page without any and one past the pages a record can name get none, records for page 0 or
// below stand on no page, and a part record at the end is no record.
TEST(QrListTest, RecordsByPageInFileOrder) {
    std::string bytes;
    for (const auto& [page, line] : std::initializer_list<std::pair<int, int>>{
             {3, 1}, {1, 2}, {3, 3}, {0, 4}, {-1, 5}, {32767, 6}, {3, 7}})
        bytes += RecordBytes(QrEntry{.line = line, .page = page});
    bytes += RecordBytes(QrEntry{.page = 1}).substr(0, 550);
    const QrList list(bytes);
    const auto lines = [&list](std::int64_t page) {
        std::vector<int> out;
        for (const QrRecord& q : list.OnPage(page)) out.push_back(q.line);
        return out;
    };
    EXPECT_EQ(lines(3), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(lines(1), (std::vector<int>{2}));
    EXPECT_EQ(lines(32767), (std::vector<int>{6}));
    for (std::int64_t page : {0LL, -1LL, 2LL, 65535LL, 1LL << 40}) EXPECT_TRUE(lines(page).empty());
}

// Symbols encoded ahead of their page are those of its records, in order; a page other than the
// one asked for ahead is encoded when drawn.
TEST(QrListTest, SymbolsEncodedAheadAreThoseOfTheirPage) {
    std::string bytes;
    for (const auto& [page, text] : std::initializer_list<std::pair<int, std::string>>{
             {2, "DRUHA A"}, {3, "TRETI"}, {2, "DRUHA B"}})
        bytes += RecordBytes(QrEntry{.page = page, .text = text});
    QrList list(bytes);
    list.EncodeAhead(2);
    const std::vector<QrList::Code> second = list.Codes(2);
    list.EncodeAhead(4);
    const std::vector<QrList::Code> third = list.Codes(3);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_EQ(third.size(), 1u);
    for (const QrList::Code* code : {&second[0], &second[1], &third[0]}) {
        SCOPED_TRACE(code->record.text);
        const std::optional<QrMatrix> alone = EncodeQr(code->record.text, kListSymbolLevel);
        ASSERT_TRUE(code->symbol && alone);
        EXPECT_EQ(code->symbol->dark, alone->dark);
    }
    EXPECT_EQ(second[1].record.text, "DRUHA B");
    EXPECT_TRUE(list.Codes(4).empty());
    // A page asked for ahead replaces the one asked for before it; the list may go while a
    // page is being encoded.
    list.EncodeAhead(3);
    list.EncodeAhead(2);
    EXPECT_EQ(list.Codes(3).size(), 1u);
    EXPECT_EQ(list.Codes(2).size(), 2u);
    list.EncodeAhead(3);
}

TEST_F(QrTest, NoFileNoNameOrClassicDrawsNothing) {
    DrawPageQrCodes(ctx);  // no file yet
    // Also discards whatever the call without a file left in qrList.
    WriteQr({QrEntry{}});
    ctx.job.QrFileName = "";
    DrawPageQrCodes(ctx);
    ctx.job.QrFileName = "../FAKT01";
    DrawPageQrCodes(ctx);
    ctx.job.QrFileName = "FAKT01";
    ctx.edition = Edition::Classic;
    DrawPageQrCodes(ctx);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(QrTest, RandomFilesNeitherCrashNorChangeTheCanvas) {
    // The fixed seed makes the same bytes on each run, so the round number printed on failure is
    // enough to repeat it.
    std::mt19937 random(12345);
    // Unusual brush and pen values make a style that was not put back differ from the snapshot.
    canvas.brush = Brush{kWhite, BrushStyle::Solid};
    canvas.pen = Pen{Hex(0x102030), 3, PenStyle::Dot};
    const CanvasStyle before(canvas);
    for (int i = 0; i < 60; ++i) {
        // Lengths from 0 to 2999 are mostly no multiple of the 551-byte record, so lists also end
        // in the middle of a record.
        std::string bytes(random() % 3000, '\0');
        for (char& ch : bytes) ch = static_cast<char>(random());
        // Most records on page 1, so that they are drawn.
        for (std::size_t at = 6; at + 1 < bytes.size(); at += 551) {
            bytes[at] = 1;
            bytes[at + 1] = 0;
        }
        WriteQr(bytes);
        DrawPageQrCodes(ctx);
        ASSERT_EQ(CanvasStyle(canvas), before) << i;
    }
    // A text without its NUL fills all 501 bytes; an empty text is skipped.
    QrEntry full, empty;
    // The reader must stop at the end of the field here, as no NUL marks the end of the text.
    full.text = std::string(501, 'Q');
    empty.text = "";
    WriteQr({full, empty});
    canvas.calls.clear();
    DrawPageQrCodes(ctx);
    EXPECT_EQ(canvas.Of(Op::Picture).size(), 1u);
    EXPECT_EQ(CanvasStyle(canvas), before);
}

// The third argument is the number of pixels a module: 21 modules give 21 pixels at 1 and 105 at
// 5. The pixel at (x, y) of the large bitmap must equal the one at (x / 5, y / 5) of the small.
// The symbol starts at pixel 0, so the bitmap carries no light margin of its own.
TEST(MakeQrBitmapTest, PixelsScaleWithSize) {
    const auto one = MakeQrBitmap("HELLO", 0, 1, 1);
    const auto five = MakeQrBitmap("HELLO", 0, 5, 1);
    ASSERT_TRUE(one && five);
    EXPECT_EQ(one->width, 21);
    EXPECT_EQ(five->width, 105);
    EXPECT_EQ(five->height, 105);
    for (int y = 0; y < 105; ++y)
        for (int x = 0; x < 105; ++x)
            ASSERT_EQ(five->argb[y * 105 + x], one->argb[(y / 5) * 21 + x / 5]);
    // The finder pattern's corner is dark, the module inside its ring light.
    EXPECT_EQ(one->argb[0], 0xFF000000u);
    EXPECT_EQ(one->argb[1 * 21 + 1], 0xFFFFFFFFu);
    EXPECT_FALSE(MakeQrBitmap("", 0, 4, 1));
    EXPECT_FALSE(MakeQrBitmap("HELLO", 0, 0, 1));
    // 4000 bytes are more than the largest QR symbol can hold, so no bitmap comes back.
    EXPECT_FALSE(MakeQrBitmap(std::string(4000, '\x9A'), 0, 1, 1));
}

TEST(MakeQrBitmapTest, DecodesBack) {
    if (!HaveZbar()) GTEST_SKIP() << "zbarimg not installed";
    struct Row {
        const char* name;
        std::string text;
        // False where only the fact that something was decoded can be checked, not its bytes.
        bool exact;
    };
    const Row rows[] = {
        {"a payment", "SPD*1.0*ACC:CZ6508000000192000145399*AM:480.50*MSG:Faktura 2024/0015", true},
        // Decoders differ in how they return code page 1250 bytes.
        {"Czech letters", "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingCanvas canvas;
        const auto picture = MakeQrBitmap(row.text, 0, 4, 1);
        ASSERT_TRUE(picture);
        canvas.DrawPicture(Rect{0, 0, picture->width, picture->height}, picture);
        const auto decoded = DecodeRecording(canvas, "qr");
        ASSERT_TRUE(decoded);
        if (row.exact)
            EXPECT_EQ(*decoded, row.text);
        else
            EXPECT_FALSE(decoded->empty());
    }
}

}  // namespace
}  // namespace tisk::test
