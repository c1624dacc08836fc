/*
 * Turns a page's closing range from segment numbers into positions in the caller's span, lines
 * that block up with the widest line in place, and empties the page buffer for the next page.
 */
#include "stream/page_buffer.h"

#include <cstddef>
#include <span>

#include "core/numbers.h"

namespace tisk {

namespace {

// "[" ... "]" of 3 to 16 bytes whose last inner byte is a digit, or a capital after "/".
bool IsDocumentNumber(const std::string& text) {
    const std::size_t len = text.size();
    if (len < 3 || len > 16 || text.front() != '[' || text.back() != ']') return false;
    const char last = text[len - 2];
    if (last >= '0' && last <= '9') return true;
    // A capital counts only after a slash: [12/A] passes, [A] does not.
    return last >= 'A' && last <= 'Z' && text[len - 3] == '/';
}

}  // namespace

void AlignClosingBlock(std::span<TiskData> range, int widestLine, Edition edition) {
    const std::size_t capacity = SegmentCapacity(edition);
    int shift = 0;
    // Runs backwards because the last segment sets the shift that the ones before it take.
    for (std::size_t i = range.size(); i-- > 0;) {
        TiskData& s = range[i];
        if (s.Text.size() == 1 && static_cast<unsigned char>(s.Text[0]) < 32) continue;
        if (i + 1 == range.size()) {
            const int c0 = s.Column;
            s.Column = ClampToInt16(static_cast<long long>(widestLine) -
                                    static_cast<long long>(s.Text.size()) - 1);
            // With widestLine 80, a four-byte text at column 60 moves to 75, so shift becomes 17.
            shift = s.Column - c0 + 2;
        } else {
            s.Column = ClampToInt16(static_cast<long long>(s.Column) + shift);
        }
        if (!IsDocumentNumber(s.Text)) continue;
        s.Text.front() = ' ';
        s.Text.back() = ' ';
        const std::size_t digit = s.Text.find_first_of("0123456789");
        // The opening bracket is already a blank, so digit is at least 1 and digit - 1 is a valid
        // index.
        if (digit != std::string::npos && s.Text[digit - 1] != '.' && s.Text.size() < capacity) {
            s.Text.insert(digit, 1, ' ');
            s.Column = ClampToInt16(static_cast<long long>(s.Column) - 1);
        }
    }
}

std::span<TiskData> ClosingRange(const PageBuffer& page, std::span<TiskData> segments,
                                 int firstNumber) {
    if (page.closingFirst == 0 || page.closingFirst > page.closingLast) return {};
    // Numbers 43 to 45 with firstNumber 41 become positions 2 to 4.
    const long long first = page.closingFirst - static_cast<long long>(firstNumber);
    const long long last = page.closingLast - static_cast<long long>(firstNumber);
    if (first < 0 || last >= static_cast<long long>(segments.size())) return {};
    return segments.subspan(static_cast<std::size_t>(first),
                            static_cast<std::size_t>(last - first + 1));
}

void ResetPageBuffer(PageBuffer& page) {
    // The new value is built before the assignment, so the old field width can still be read.
    page = PageBuffer{.fieldWidth = page.fieldWidth};
}

}  // namespace tisk
