/*
 * Feeds 3000 generated lines per edition to SegmentLine and checks rules that hold for any input
 * instead of exact results. Lines pile up in one page buffer until one holds ESC P1; then the
 * closing block is aligned and the page reset.
 */
#include "random_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "edition_name.h"
#include "stream/tokenizer.h"

namespace tisk {
namespace {

// Whether the segments from `from` on keep the tokenizer's promises: not empty, within the
// capacity, on the current line index, at a column inside the line.
bool SegmentsSound(const PageBuffer& page, std::size_t from, std::size_t lineLength,
                   Edition edition) {
    for (std::size_t i = from; i < page.segments.size(); ++i) {
        const TiskData& s = page.segments[i];
        if (s.Text.empty() || s.Text.size() > SegmentCapacity(edition)) return false;
        if (s.Line != static_cast<std::int16_t>(page.pageLineIndex)) return false;
        if (s.Column < 0 || static_cast<std::size_t>(s.Column) >= lineLength) return false;
    }
    // closingFirst 0 means no closed block; closingLast counts from 1, so it may equal the number
    // of segments.
    return page.closingFirst == 0 || page.closingLast <= static_cast<int>(page.segments.size());
}

class RandomLines : public ::testing::TestWithParam<Edition> {};

TEST_P(RandomLines, AreCutIntoSoundSegmentsAndAligned) {
    const Edition edition = GetParam();
    PageBuffer page;
    test::LineGenerator gen;
    std::size_t longest = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string line = gen.Line();
        longest = std::max(longest, line.size());
        const std::size_t from = page.segments.size();
        SegmentLine(page, line, edition);
        ASSERT_TRUE(SegmentsSound(page, from, line.size(), edition)) << "line " << i;
        // The longest line is remembered across page resets, so this is a loose bound: columns may
        // not outnumber bytes.
        ASSERT_LE(static_cast<std::size_t>(page.widestLine), longest);
        if (line.find("\x1bP1") != std::string::npos) {
            AlignClosingBlock(ClosingRange(page, page.segments, 1), page.widestLine, edition);
            // Alignment can lengthen a text, as the blank put before a document number does, so
            // the capacity is checked again for the whole page.
            for (const TiskData& s : page.segments)
                ASSERT_LE(s.Text.size(), SegmentCapacity(edition)) << "line " << i;
            ResetPageBuffer(page);
        }
        ++page.pageLineIndex;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RandomLines, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
