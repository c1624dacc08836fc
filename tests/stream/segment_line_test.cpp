/*
 * Pins down how SegmentLine cuts a line into segments: which bytes become text and which a control
 * sequence, at what column, and with which alignment, block flag and field width. A table of cases
 * is run through Cut and compared segment by segment. The separate tests after it cover state that
 * outlives a line, such as the widest line, kept blanks and the field width, and what
 * ResetPageBuffer clears. SegmentLine appends to the page and leaves the line index to its caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream/tokenizer.h"

namespace tisk {
namespace {

const std::string E = "\x1b";

struct Seg {
    std::string text;
    int column;
    int line = 0;
    int align = 0;
    bool inBlock = false;
    int fieldWidth = 0;
};

// GoogleTest prints a mismatch through this. Bytes outside 32 to 126 come out in hex, so ESC reads
// \x1b and control bytes can be told apart.
std::ostream& operator<<(std::ostream& os, const Seg& s) {
    os << "{\"";
    // As unsigned char, bytes from 128 up stay positive; a signed 255 would be -1 and print as
    // ffffffff.
    for (unsigned char c : s.text) {
        if (c < 32 || c > 126) {
            os << "\\x" << std::hex << int(c) << std::dec;
        } else {
            os << c;
        }
    }
    return os << "\" col " << s.column << " line " << s.line << " align " << s.align << " block "
              << s.inBlock << " fw " << s.fieldWidth << "}";
}

// EXPECT_EQ on the two vectors needs this; a field added to Seg goes unchecked until it is
// compared here.
bool operator==(const Seg& a, const Seg& b) {
    return a.text == b.text && a.column == b.column && a.line == b.line && a.align == b.align &&
           a.inBlock == b.inBlock && a.fieldWidth == b.fieldWidth;
}

// Cuts the lines as the driver does (one line index each) and returns the segments.
std::vector<Seg> Cut(PageBuffer& page, const std::vector<std::string>& lines, Edition edition) {
    for (const std::string& line : lines) {
        SegmentLine(page, line, edition);
        ++page.pageLineIndex;
    }
    // Everything on the page is returned, not only what these lines added, so the caller passes an
    // empty page.
    std::vector<Seg> out;
    for (const TiskData& s : page.segments)
        out.push_back(
            {s.Text, s.Column, s.Line, static_cast<int>(s.AlignKind), s.InBlock, s.FieldWidth});
    return out;
}

struct Case {
    const char* name;
    Edition edition;
    std::vector<std::string> lines;
    std::vector<Seg> segments;
    int widest = -1;  // -1: not checked
};

// Gives n letters without a blank, cycling through a to z. As 160 is 6 * 26 + 4, the second piece
// of a 400-byte word begins with 'e', so a cut at the wrong byte shows in the text as well as in
// the column.
std::string Word(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

const std::string kName = "Logo                          ";             // 30 bytes
const std::string kLink = "http://example.cz" + std::string(141, ' ');  // 158 bytes
// 2 + 2 + 30 + 158 = 192 bytes. The full edition is expected to cut them into the first 34 bytes
// and the link behind a new ESC w, which makes 160 bytes and just fills a segment.
const std::string kBanner = E + "m" + "12" + kName + kLink;

// Columns count what is visible: an EAN sequence of 2 + 2 + 13 bytes puts the next text at 17,
// while ESC C1 leaves it at 0. In ESC D the byte after the D is the number of data bytes: \xC8 is
// 200, so the sequence takes 2 + 3 + 1 + 200 = 206 bytes and "x" stands at 206, though only 160
// bytes are kept. Literals are split after a hex escape because the escape would otherwise take in
// any hex digits that follow.
std::vector<Case> Cases() {
    const Edition F = Edition::Full, C = Edition::Classic;
    return {
        {"blank separates words", F, {"abc def"}, {{"abc", 0}, {"def", 4}}, 7},
        {"ESC X keeps the blank and takes no column",
         F,
         {E + "Xabc def"},
         {{"abc def", 0, 0, 0, true}},
         7},
        {"invisible sequence takes no column", F, {E + "C1x"}, {{E + "C1", 0}, {"x", 0}}, 1},
        {"sequence in mid-line is placed at its column",
         F,
         {"ab" + E + "B1cd"},
         {{"ab", 0}, {E + "B1", 2}, {"cd", 2}},
         4},
        {"EAN sequence is visible",
         F,
         {E + "E\x02\x03"
              "5901234123457x"},
         {{E + "E\x02\x03"
               "5901234123457",
           0},
          {"x", 17}},
         18},
        {"ESC AR ends with its line",
         F,
         {E + "ARabc", "def"},
         {{"abc", 0, 0, 2, true}, {"def", 0, 1, 0, true}}},
        {"ESC AC, ESC l, ESC r, ESC b set the kind for what follows",
         F,
         {E + "ACa" + E + "lb" + E + "rc" + E + "bd"},
         {{"a", 0, 0, 1, true}, {"b", 1, 0, 0, true}, {"c", 2, 0, 4, true}, {"d", 3, 0, 5, true}},
         4},
        {"byte 1 splits the text",
         F,
         {"a\x01"
          "b"},
         {{"a", 0}, {"\x01", 1}, {"b", 2}},
         3},
        {"leading byte 1 stays in front of its text",
         F,
         {"\x01"
          "abc"},
         {{"\x01"
           "abc",
           0}}},
        {"byte 1 closing a line is kept in plain text and made its own segment",
         F,
         {"a\x01"},
         {{"a\x01", 0}, {"\x01", 1}}},
        {"byte 1 closing a block line is dropped from the block text",
         F,
         {E + "Xa\x01"},
         {{"a", 0, 0, 0, true}, {"\x01", 1}}},
        {"one trailing blank is ignored", F, {"ab "}, {{"ab", 0}}, 2},
        {"of two trailing blanks one is ignored, one separates", F, {"ab  "}, {{"ab", 0}}, 3},
        {"400-byte word",
         F,
         {Word(400)},
         {{Word(400).substr(0, 160), 0},
          {Word(400).substr(160, 160), 160},
          {Word(400).substr(320), 320}},
         400},
        {"ESC c with byte 255 is a field of 13", F, {E + "c\xFFx"}, {{"x", 0, 0, 3, true, 13}}},
        {"field width stays for later lines",
         F,
         {E + "c\x07x", E + "ACy"},
         {{"x", 0, 0, 3, true, 7}, {"y", 0, 1, 1, true, 7}}},
        {"ESC c with byte 0 leaves the byte as text",
         F,
         {E + "c" + std::string(1, '\0') + "x"},
         {{std::string(1, '\0') + "x", 0}}},
        {"ESC m makes two segments and takes no column",
         F,
         {kBanner + "x"},
         {{kBanner.substr(0, 34), 0}, {E + "w" + kLink, 34}, {"x", 0}},
         1},
        {"byte 255 is a blank, two in a block",
         F,
         {"a\xFF"
          "b",
          E + "Xc\xFF"
              "d"},
         {{"a b", 0}, {"c  d", 0, 1, 0, true}}},
        {"blocks without a visible byte are not InBlock", F, {E + "X\x02\x02"}, {{"\x02\x02", 0}}},
        {"ESC x ends keeping blanks", F, {E + "X" + E + "x  ab cd"}, {{"ab", 2}, {"cd", 5}}},
        {"ESC as last byte", F, {"ab" + E}, {{"ab", 0}, {E, 2}}, 2},
        {"unknown code is a 3-byte segment", F, {E + "Zqx"}, {{E + "Zq", 0}, {"x", 0}}, 1},
        {"cut-short sequence makes a shorter segment",
         F,
         {"x" + E + "G"},
         {{"x", 0}, {E + "G", 1}},
         1},
        {"long barcode keeps 160 bytes and swallows the rest",
         F,
         {E +
          "D\xC8\x05\x02"
          "A" +
          std::string(200, '7') + "x"},
         {{(E +
            "D\xC8\x05\x02"
            "A" +
            std::string(200, '7'))
               .substr(0, 160),
           0},
          {"x", 206}},
         207},
        {"sequence lengths",
         F,
         {E + "W080" + E + "I012" + E + "k05" + E + "R010005" + E + "\x13\x0A" + E + "\x0C\x0A" +
          E + "U1" + E + "P1x"},
         {{E + "W080", 0},
          {E + "I012", 0},
          {E + "k05", 0},
          {E + "R010005", 0},
          {E + "\x13\x0A", 0},
          {E + "\x0C\x0A", 0},
          {E + "U1", 0},
          {E + "P1", 0},
          {"x", 0}},
         1},
        {"name sequences",
         F,
         {E + "GC" + kName + E + "F\x0A" + std::string(45, 'n') + E + "f" + std::string(43, '0') +
          "y"},
         {{E + "GC" + kName, 0},
          {E + "F\x0A" + std::string(45, 'n'), 0},
          {E + "f" + std::string(43, '0'), 0},
          {"y", 0}},
         1},
        {"short barcode is visible",
         F,
         {E + "D\x03\x05\x02"
              "Aabcx"},
         {{E + "D\x03\x05\x02"
               "Aabc",
           0},
          {"x", 9}},
         10},
        {"parameter byte 255 stays raw", F, {E + "\x13\xFF"}, {{E + "\x13\xFF", 0}}},
        {"page line index reaches the segments", F, {"a", "", "b"}, {{"a", 0, 0}, {"b", 0, 2}}},

        {"classic: ESC l is a 3-byte sequence",
         C,
         {E + "labc def"},
         {{E + "la", 0}, {"bc", 0}, {"def", 3}}},
        {"classic: ESC A with another letter keeps the kind",
         C,
         {E + "AR" + E + "AZabc"},
         {{"abc", 0, 0, 2, true}}},
        {"classic: ESC x does not end keeping blanks",
         C,
         {E + "X" + E + "x  ab cd"},
         {{E + "x ", 0, 0, 0, true}, {"ab cd", 1, 0, 0, true}}},
        {"classic: ESC c is a 3-byte sequence without a field width",
         C,
         {E + "c\xFFx"},
         {{E + "c\xFF", 0}, {"x", 0}}},
        {"classic: 150-byte segments",
         C,
         {Word(400)},
         {{Word(400).substr(0, 150), 0},
          {Word(400).substr(150, 150), 150},
          {Word(400).substr(300), 300}}},
        {"classic: byte 255 and a closing byte 1 stay",
         C,
         {E + "Xa\xFF"
              "b\x01"},
         {{"a\xFF"
           "b\x01",
           0, 0, 0, true},
          {"\x01", 3, 0, 0, true}}},
        {"classic: ESC m is a 3-byte sequence", C, {E + "m12x"}, {{E + "m1", 0}, {"2x", 0}}},
    };
}

TEST(SegmentLine, CutsLinesAsTheTableSays) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Each case gets a new page, not a reset one, because ResetPageBuffer keeps the field
        // width, which would carry over into the next case.
        PageBuffer page;
        EXPECT_EQ(Cut(page, c.lines, c.edition), c.segments);
        if (c.widest >= 0) {
            EXPECT_EQ(page.widestLine, c.widest);
        }
    }
}

TEST(SegmentLine, KeepSpacesLastsForThePageOnly) {
    PageBuffer page;
    SegmentLine(page, E + "Xa b", Edition::Full);
    SegmentLine(page, "c d", Edition::Full);
    ASSERT_EQ(page.segments.size(), 2u);
    EXPECT_EQ(page.segments[1].Text, "c d");
    ResetPageBuffer(page);
    // With blanks still kept this would be one segment; two show that the reset ended ESC X.
    SegmentLine(page, "c d", Edition::Full);
    EXPECT_EQ(page.segments.size(), 2u);  // "c" and "d"
}

TEST(SegmentLine, WidestLineIsTheWidestVisibleWidthOfThePage) {
    PageBuffer page;
    // The name sequence of 33 bytes takes no column, which leaves the 10 digits; the shorter
    // second line must not lower the result.
    SegmentLine(page, E + "G" + "C" + kName + "1234567890", Edition::Full);
    SegmentLine(page, "12345", Edition::Full);
    EXPECT_EQ(page.widestLine, 10);
}

TEST(SegmentLine, SegmentsNeverExceedTheirCapacityAndStayInTheLine) {
    // Byte 255 doubles in a block; the text must still stop at 160 bytes.
    PageBuffer page;
    SegmentLine(page, E + "X" + std::string(300, '\xFF') + "a", Edition::Full);
    // Without this the loop below would also pass on a page with no segments.
    ASSERT_FALSE(page.segments.empty());
    for (const TiskData& s : page.segments) EXPECT_LE(s.Text.size(), 160u);
    // A 10,001-byte line ending in ESC is cut without trouble.
    PageBuffer big;
    std::string line;
    // Each round adds 8 bytes, 2 segments and 5 columns, as ESC B1 takes none but the blank after
    // it does. So 1250 rounds and the last ESC give 10,001 bytes and 2501 segments, and segment
    // 2498 is the word of round 1249, counted from 0.
    for (int i = 0; i < 1250; ++i) line += "word" + E + "B1 ";
    line += E;
    SegmentLine(big, line, Edition::Full);
    ASSERT_EQ(big.segments.size(), 2501u);
    EXPECT_EQ(big.segments[2498].Text, "word");
    EXPECT_EQ(big.segments[2498].Column, 1249 * 5);
    EXPECT_EQ(big.segments.back().Text, E);
    // The closing ESC is a segment of its own but adds no column.
    EXPECT_EQ(big.widestLine, 1250 * 5);
}

TEST(ResetPageBuffer, EmptiesThePageButKeepsTheFieldWidth) {
    PageBuffer page;
    // Gives the reset something to clear: ESC c sets field width 9, and the closed block with text
    // after it sets the closing range.
    SegmentLine(page, E + "c\x09" + E + "V1Total" + E + "V0 12", Edition::Full);
    page.pageLineIndex = 7;
    ASSERT_NE(page.closingFirst, 0);
    ResetPageBuffer(page);
    EXPECT_TRUE(page.segments.empty());
    EXPECT_EQ(page.pageLineIndex, 0);
    EXPECT_EQ(page.widestLine, 0);
    EXPECT_FALSE(page.keepSpaces);
    EXPECT_EQ(page.closingFirst, 0);
    EXPECT_EQ(page.closingLast, 0);
    // The width carries over to the next page, as it does to later lines.
    EXPECT_EQ(page.fieldWidth, 9);
}

}  // namespace
}  // namespace tisk
