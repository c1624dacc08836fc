#include "stream/tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "core/numbers.h"
#include "stream/sequences.h"

namespace tisk {

namespace {

// ESC "c" with 255 asks for the field of an amount: 13 columns.
constexpr long long kAnyFieldWidth = 255;
constexpr int kFieldWidthForAny = 13;

// Where a banner's first segment ends: after its name.
std::size_t NameEnd(const Sequence& row) {
    const SequenceField* name = FieldOf(row, FieldRole::Name);
    return name ? std::size_t{name->offset} + name->size : row.length;
}

// The state of one call of SegmentLine. Positions are 0-based byte offsets into the line.
class LineCutter {
  public:
    LineCutter(PageBuffer& page, const std::string& line, Edition edition)
        : page_(page),
          line_(line),
          edition_(edition),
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
    // Reads the sequence at `pos` as its row of the table says and returns how many bytes it
    // takes (at least 1).
    std::size_t Sequence(std::size_t pos) {
        const std::string_view bytes = std::string_view(line_).substr(pos);
        const tisk::Sequence& row = SequenceToCut(bytes, edition_);
        const std::size_t taken = std::min(SequenceLength(row, bytes), bytes.size());
        if (row.cut == Cut::Own) {
            // An over-long barcode keeps its first bytes; the rest is consumed silently.
            MakeOne(pos, std::min(taken, maxText_), {}, false);
        } else if (row.cut == Cut::TwoSegments) {
            const std::size_t split = NameEnd(row);
            MakeOne(pos, std::min(taken, split), {}, false);
            if (taken > split) MakeOne(pos + split, taken - split, LinkPrefix(), false);
        }
        switch (row.blanks) {
            case Blanks::Keep:
                page_.keepSpaces = true;
                break;
            case Blanks::Separate:
                page_.keepSpaces = false;
                break;
            case Blanks::CloseBlock:
                if (page_.keepSpaces) closingCount_ = page_.segmentCount;
                page_.keepSpaces = false;
                break;
            case Blanks::Same:
                break;
        }
        if (row.align) alignKind_ = *row.align;
        if (FieldOf(row, FieldRole::FieldWidth)) {
            const long long width = SequenceFields(bytes, row).Number(FieldRole::FieldWidth);
            page_.fieldWidth =
                width == kAnyFieldWidth ? kFieldWidthForAny : static_cast<int>(width);
        }
        if (!row.visible) invisible_ += static_cast<long long>(taken);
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
        s.Column = ClampToInt16(static_cast<long long>(pos) - invisible_);
        s.Line = ClampToInt16(page_.pageLineIndex);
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
    const Edition edition_;
    const bool full_;
    const std::size_t maxText_;
    long long invisible_ = 0;
    SegmentAlign alignKind_ = SegmentAlign::Left;
    bool noVisible_ = true;
    int closingCount_ = 0;
};

}  // namespace

void SegmentLine(PageBuffer& page, const std::string& line, Edition edition) {
    LineCutter(page, line, edition).Run();
}

}  // namespace tisk
