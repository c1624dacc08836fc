#include "stream/page_buffer.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>

namespace tisk {

namespace {

constexpr char kEsc = 27;
constexpr char kSegmentMarker = 1;
constexpr char kHardBlank = static_cast<char>(255);

std::int16_t Clamp16(long long value) {
    return static_cast<std::int16_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The state of one call of SegmentLine. Positions are 0-based byte offsets into the line.
class LineCutter {
  public:
    LineCutter(PageBuffer& page, const std::string& line, Edition edition)
        : page_(page),
          line_(line),
          full_(edition == Edition::Full),
          maxText_(SegmentCapacity(edition)) {}

    void Run() {
        std::size_t n = line_.size();
        if (n > 0 && line_[n - 1] == ' ') --n;  // one trailing blank is ignored
        std::size_t j = 0;
        while (j < n) {
            if (line_[j] == kEsc) {
                j += Sequence(j);
            } else if (line_[j] == ' ') {
                ++j;
            } else {
                j = Text(j, n);
            }
        }
        const long long visible = static_cast<long long>(n) - invisible_;
        page_.widestLine = static_cast<int>(std::max<long long>(page_.widestLine, visible));
        if (closingCount_ > 0 && page_.closingFirst == 0) {
            page_.closingFirst = closingCount_ + 1;
            page_.closingLast = page_.segmentCount;
        }
    }

  private:
    // A parameter byte of the sequence at `pos`; missing bytes read as 0.
    unsigned char Param(std::size_t pos, std::size_t offset) const {
        return pos + offset < line_.size() ? static_cast<unsigned char>(line_[pos + offset]) : 0;
    }

    // Reads the sequence at `pos` and returns how many bytes it takes (at least 1).
    std::size_t Sequence(std::size_t pos) {
        const bool hasCode = pos + 1 < line_.size();
        const unsigned char code = Param(pos, 1);
        std::size_t length = 3;
        bool visible = false;
        bool ownSegment = true;
        if (!hasCode) {
            // An ESC as the last byte: an unrecognised 3-byte sequence cut short.
        } else if (code == 'A') {
            const unsigned char k = Param(pos, 2);
            page_.keepSpaces = true;
            if (k == 'C') {
                alignKind_ = SegmentAlign::PageCentre;
            } else if (k == 'R') {
                alignKind_ = SegmentAlign::PageRight;
            } else if (full_) {
                alignKind_ = SegmentAlign::Left;
            }
            ownSegment = false;
        } else if (code == 'X') {
            length = 2;
            page_.keepSpaces = true;
            ownSegment = false;
        } else if (code == 'V') {
            // handled after the segment is made (the closing count includes it)
        } else if (code == 'E') {
            length = 17;
            visible = true;
        } else if (code == 'F') {
            length = 48;
        } else if (code == 'G') {
            length = 33;
        } else if (code == 'I' || code == 'W') {
            length = 5;
        } else if (code == 'R') {
            length = 8;
        } else if (code == 'k') {
            length = 4;
        } else if (full_) {
            switch (code) {
                case 'l':
                case 'r':
                case 'b':
                    length = 2;
                    page_.keepSpaces = true;
                    alignKind_ = code == 'l'   ? SegmentAlign::Left
                                 : code == 'r' ? SegmentAlign::CellsRight
                                               : SegmentAlign::FollowPrevious;
                    ownSegment = false;
                    break;
                case 'c': {
                    const unsigned char width = Param(pos, 2);
                    ownSegment = false;
                    if (width == 0) {
                        length = 2;  // the byte 0 is read as text next
                    } else {
                        page_.keepSpaces = true;
                        alignKind_ = SegmentAlign::FieldCentre;
                        page_.fieldWidth = width == 255 ? 13 : width;
                    }
                    break;
                }
                case 'x':
                    length = 2;
                    page_.keepSpaces = false;
                    ownSegment = false;
                    break;
                case 'D':
                    length = static_cast<std::size_t>(Param(pos, 2)) + 6;
                    visible = true;
                    break;
                case 'm':
                    length = 192;
                    break;
                case 'f':
                    length = 45;
                    break;
                default:
                    break;
            }
        }

        const std::size_t taken = std::min(length, line_.size() - pos);
        if (ownSegment) {
            if (full_ && code == 'm') {
                MakeOne(pos, std::min<std::size_t>(taken, 34), {}, false);
                if (taken > 34) MakeOne(pos + 34, taken - 34, "\x1bw", false);
            } else {
                // An over-long barcode keeps its first bytes; the rest is consumed silently.
                MakeOne(pos, std::min(taken, maxText_), {}, false);
            }
        }
        if (hasCode && code == 'V') {
            const unsigned char flag = Param(pos, 2);
            if (flag == '1') {
                page_.keepSpaces = true;
            } else if (flag == '0') {
                if (page_.keepSpaces) closingCount_ = page_.segmentCount;
                page_.keepSpaces = false;
            }
        }
        if (!visible) invisible_ += static_cast<long long>(taken);
        return taken;
    }

    // Cuts the text starting at `j` (not a blank, not ESC) and returns where reading goes on.
    std::size_t Text(std::size_t j, std::size_t n) {
        std::size_t k = j;
        std::size_t end = j;
        for (;;) {
            const char b = line_[k];
            const bool stops =
                b == kEsc || (b == ' ' && !page_.keepSpaces) || (b == kSegmentMarker && k > j);
            // A marker as the line's last byte stays in the text (an InBlock segment drops it
            // again); ESC and a separating blank never belong to the text.
            if (stops && !(b == kSegmentMarker && k == n - 1)) {
                end = k;
                break;
            }
            if (static_cast<unsigned char>(b) > 32) noVisible_ = false;
            if (k == n - 1) {
                end = n;
                break;
            }
            ++k;
        }
        Make(j, end - j);
        if (line_[k] == kSegmentMarker && k != j) MakeOne(k, 1, {}, true);
        return line_[k] == kEsc ? k : k + 1;  // a sequence that ended the text is read next
    }

    // A text piece of any length: split into segments of at most the segment capacity.
    void Make(std::size_t pos, std::size_t length) {
        while (length > maxText_) {
            MakeOne(pos, maxText_, {}, true);
            pos += maxText_;
            length -= maxText_;
        }
        MakeOne(pos, length, {}, true);
    }

    void MakeOne(std::size_t pos, std::size_t length, std::string_view prefix, bool text) {
        TiskData s;
        s.InBlock = full_ ? page_.keepSpaces && !noVisible_ : page_.keepSpaces;
        s.AlignKind = alignKind_;
        s.FieldWidth = full_ ? page_.fieldWidth : 0;
        s.Text.assign(prefix);
        s.Text.append(line_, pos, length);
        if (s.Text.size() > maxText_) s.Text.resize(maxText_);
        s.Column = Clamp16(static_cast<long long>(pos) - invisible_);
        s.Line = Clamp16(page_.pageLineIndex);
        if (full_ && text) {
            if (s.InBlock && s.Text.size() > 1 && s.Text.back() == kSegmentMarker)
                s.Text.pop_back();
            std::string out;
            out.reserve(s.Text.size());
            for (char c : s.Text) {
                if (c != kHardBlank) {
                    out.push_back(c);
                    continue;
                }
                if (s.InBlock) out.push_back(' ');
                out.push_back(' ');
            }
            if (out.size() > maxText_) out.resize(maxText_);
            s.Text = std::move(out);
        }
        page_.segments.push_back(std::move(s));
        ++page_.segmentCount;
        noVisible_ = true;
    }

    PageBuffer& page_;
    const std::string& line_;
    const bool full_;
    const std::size_t maxText_;
    long long invisible_ = 0;
    SegmentAlign alignKind_ = SegmentAlign::Left;
    bool noVisible_ = true;
    int closingCount_ = 0;
};

// "[" ... "]" of 3 to 16 bytes whose last inner byte is a digit, or a capital after "/".
bool IsDocumentNumber(const std::string& text) {
    const std::size_t len = text.size();
    if (len < 3 || len > 16 || text.front() != '[' || text.back() != ']') return false;
    const char last = text[len - 2];
    if (last >= '0' && last <= '9') return true;
    return last >= 'A' && last <= 'Z' && text[len - 3] == '/';
}

}  // namespace

std::size_t SegmentCapacity(Edition edition) {
    return edition == Edition::Full ? 160 : 150;
}

void SegmentLine(PageBuffer& page, const std::string& line, Edition edition) {
    LineCutter(page, line, edition).Run();
}

void AlignClosingBlock(std::span<TiskData> range, int widestLine, Edition edition) {
    const std::size_t capacity = SegmentCapacity(edition);
    int shift = 0;
    for (std::size_t i = range.size(); i-- > 0;) {
        TiskData& s = range[i];
        if (s.Text.size() == 1 && static_cast<unsigned char>(s.Text[0]) < 32) continue;
        if (i + 1 == range.size()) {
            const int c0 = s.Column;
            s.Column = Clamp16(static_cast<long long>(widestLine) -
                               static_cast<long long>(s.Text.size()) - 1);
            shift = s.Column - c0 + 2;
        } else {
            s.Column = Clamp16(static_cast<long long>(s.Column) + shift);
        }
        if (!IsDocumentNumber(s.Text)) continue;
        s.Text.front() = ' ';
        s.Text.back() = ' ';
        const std::size_t digit = s.Text.find_first_of("0123456789");
        if (digit != std::string::npos && s.Text[digit - 1] != '.' && s.Text.size() < capacity) {
            s.Text.insert(digit, 1, ' ');
            s.Column = Clamp16(static_cast<long long>(s.Column) - 1);
        }
    }
}

std::span<TiskData> ClosingRange(const PageBuffer& page, std::span<TiskData> segments,
                                 int firstNumber) {
    if (page.closingFirst == 0 || page.closingFirst > page.closingLast) return {};
    const long long first = page.closingFirst - static_cast<long long>(firstNumber);
    const long long last = page.closingLast - static_cast<long long>(firstNumber);
    if (first < 0 || last >= static_cast<long long>(segments.size())) return {};
    return segments.subspan(static_cast<std::size_t>(first),
                            static_cast<std::size_t>(last - first + 1));
}

void ResetPageBuffer(PageBuffer& page) {
    page = PageBuffer{.fieldWidth = page.fieldWidth};
}

}  // namespace tisk
