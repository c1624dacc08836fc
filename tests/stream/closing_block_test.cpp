/*
 * Checks how the text after a closed block on a page, the part behind ESC V1 ... ESC V0, is moved
 * towards the right edge set by the widest line. Each case fills one page buffer through
 * SegmentLine, aligns it and reads columns and texts back. closingFirst and closingLast count
 * segments from 1 while Seg counts from 0, so segment 5 of the range is Seg(4).
 */
#include <gtest/gtest.h>

#include <string>

#include "stream/tokenizer.h"

namespace tisk {
namespace {

const std::string E = "\x1b";

// A page whose widest line is 80 columns, then the given line.
class ClosingBlock : public ::testing::Test {
  protected:
    // The dashes are segment 0, so the closing line starts at Seg(1), and it has to stay within 80
    // columns for the expected sums to hold. The edition is kept so that Align uses the same one.
    void Page(const std::string& closingLine, Edition edition = Edition::Full) {
        edition_ = edition;
        SegmentLine(page, std::string(80, '-'), edition);
        ++page.pageLineIndex;
        SegmentLine(page, closingLine, edition);
    }
    void Align() {
        AlignClosingBlock(ClosingRange(page, page.segments, 1), page.widestLine, edition_);
    }
    const TiskData& Seg(std::size_t i) const { return page.segments.at(i); }

    PageBuffer page;
    Edition edition_ = Edition::Full;
};

TEST_F(ClosingBlock, AmountEndsOneColumnBeforeTheWidestLine) {
    Page(E + "V1Total" + E + "V0 123,00");
    ASSERT_EQ(page.segments.size(), 5u);
    EXPECT_EQ(page.closingFirst, 5);
    EXPECT_EQ(page.closingLast, 5);
    EXPECT_EQ(Seg(4).Text, "123,00");
    EXPECT_EQ(Seg(4).Column, 6);
    Align();
    // 80 columns less 6 bytes of text less 1 gives 73.
    EXPECT_EQ(Seg(4).Column, 73);
    EXPECT_EQ(Seg(2).Column, 0);  // "Total" is before the range
}

TEST_F(ClosingBlock, EarlierSegmentsMoveTwoColumnsCloser) {
    Page(E + "V1Total" + E + "V0 abc " + E + "B1" + "12,00");
    // range: "abc" (col 6), ESC B1 (col 10), "12,00" (col 10)
    ASSERT_EQ(page.closingFirst, 5);
    ASSERT_EQ(page.closingLast, 7);
    Align();
    EXPECT_EQ(Seg(6).Column, 74);
    // The amount goes to 80 - 5 - 1 = 74, a move of 64; the segments before it move 66, so "abc"
    // goes from 6 to 72.
    const int shift = 74 - 10 + 2;
    EXPECT_EQ(Seg(5).Column, 10 + shift);
    EXPECT_EQ(Seg(4).Column, 6 + shift);
}

TEST_F(ClosingBlock, ControlByteAsLastSegmentLeavesTheOthersInPlace) {
    Page(E + "V1Total" + E + "V0 abc \x01");
    ASSERT_EQ(page.closingLast, 6);
    ASSERT_EQ(Seg(5).Text, "\x01");
    Align();
    EXPECT_EQ(Seg(4).Column, 6);
    EXPECT_EQ(Seg(5).Column, 10);
}

TEST_F(ClosingBlock, OnlyTheFirstClosedBlockOfThePageCounts) {
    Page(E + "V1Total" + E + "V0 1,00");
    ++page.pageLineIndex;
    SegmentLine(page, E + "V1Sum" + E + "V0 2,00", Edition::Full);
    EXPECT_EQ(page.closingFirst, 5);
    EXPECT_EQ(page.closingLast, 5);
    Align();
    EXPECT_EQ(Seg(4).Column, 80 - 4 - 1);
    // "2,00" stays behind "Sum" and a blank, because the second block does not replace the range.
    EXPECT_EQ(Seg(8).Column, 4);
}

TEST_F(ClosingBlock, NoRangeWithoutAnOpenBlockOrWhenEmpty) {
    Page(E + "V0 1,00");  // no block was open
    EXPECT_EQ(page.closingFirst, 0);
    Align();
    EXPECT_EQ(Seg(2).Column, 1);

    ResetPageBuffer(page);
    Page(E + "V1Total" + E + "V0");  // the block closes the line: empty range
    EXPECT_GT(page.closingFirst, page.closingLast);
    Align();
    EXPECT_EQ(Seg(3).Column, 5);
}

TEST_F(ClosingBlock, DocumentNumbersLoseTheirBrackets) {
    struct Row {
        const char* text;
        const char* result;
        int columnDelta;  // against the aligned column
    } rows[] = {
        {"[2024/0015]", "  2024/0015 ", -1},
        {"[No.15]", " No.15 ", 0},
        {"[No15]", " No 15 ", -1},  // the number is set apart from its prefix
        {"[x/B]", " x/B ", 0},      // a capital after "/": no digit to move
        {"[12]", "  12 ", -1},
        {"[A]", "[A]", 0},  // capital not after "/"
        {"[abc]", "[abc]", 0},
        {"[1234567890123456]", "[1234567890123456]", 0},  // 18 bytes: too long
        {"(2024)", "(2024)", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Without the reset the first row's block would remain the closing range and Seg(4) would
        // still be its text.
        ResetPageBuffer(page);
        Page(E + "V1Total" + E + "V0 " + r.text);
        Align();
        // "[2024/0015]" has 11 bytes, so 80 - 11 - 1 = 68; its result has 12 and starts at 67,
        // which leaves its right end in place.
        const int aligned = 80 - static_cast<int>(std::string(r.text).size()) - 1;
        EXPECT_EQ(Seg(4).Text, r.result);
        EXPECT_EQ(Seg(4).Column, aligned + r.columnDelta);
    }
}

TEST_F(ClosingBlock, ClassicEditionAlignsTheSameWay) {
    Page(E + "V1Total" + E + "V0 [2024/0015]", Edition::Classic);
    Align();
    EXPECT_EQ(Seg(4).Text, "  2024/0015 ");
    EXPECT_EQ(Seg(4).Column, 80 - 11 - 1 - 1);
}

}  // namespace
}  // namespace tisk
