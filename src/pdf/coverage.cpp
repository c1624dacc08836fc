#include "pdf/coverage.h"

#include <algorithm>
#include <cmath>

namespace tisk {
namespace {

bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The cell of a coordinate on the sheet.
std::size_t IndexOf(long long v, int origin, int shift) {
    return static_cast<std::size_t>((v - origin) >> shift);
}

}  // namespace

void Coverage::Reset(const Rect& sheet, int cell) {
    sheet_ = sheet;
    rowShift_ = 0;
    while ((1 << rowShift_) < cell && rowShift_ < 20) ++rowShift_;
    columnShift_ = rowShift_ + 3;
    const long long width = std::max(1LL, static_cast<long long>(sheet.right) - sheet.left);
    const long long height = std::max(1LL, static_cast<long long>(sheet.bottom) - sheet.top);
    rows_ = static_cast<std::size_t>(((height - 1) >> rowShift_) + 1);
    columns_ = static_cast<std::size_t>(((width - 1) >> columnShift_) + 1);
    // The cells keep their room from page to page.
    cells_.resize(rows_ * columns_);
    for (std::vector<std::uint32_t>& c : cells_) c.clear();
    marks_.clear();
}

void Coverage::Fill(double left, double top, double right, double bottom, Color color) {
    Add({static_cast<int>(std::ceil(left)), static_cast<int>(std::ceil(top)),
         static_cast<int>(std::floor(right)), static_cast<int>(std::floor(bottom))},
        true, ResolveColor(color));
}

bool Coverage::Shows(const Rect& box, Color color) const {
    color = ResolveColor(color);
    const Rect r = OnSheet(box);
    if (r.right <= r.left || r.bottom <= r.top || cells_.empty()) return true;
    // The latest fill of the colour that holds the whole box, and the latest of all else
    // that meets it. In each cell only the latest mark meeting the box counts: whatever
    // came before it there is older than what it stands for.
    long long holding = -1, other = -1;
    const CellRange n = CellsOf(r);
    for (std::size_t k = n.k0; k <= n.k1; ++k)
        for (std::size_t c = n.c0; c <= n.c1; ++c) {
            const std::vector<std::uint32_t>& cell = cells_[k * columns_ + c];
            for (auto it = cell.rbegin(); it != cell.rend(); ++it) {
                const long long i = *it;
                if (i <= std::max(holding, other)) break;
                const Entry& e = marks_[*it];
                if (!Meets(e.box, r)) continue;
                const bool holds = e.fill && e.color == color && e.box.left <= r.left &&
                                   e.box.top <= r.top && r.right <= e.box.right &&
                                   r.bottom <= e.box.bottom;
                (holds ? holding : other) = i;
                break;
            }
        }
    if (holding >= 0) return holding > other;
    return other < 0 && color == kWhite;  // the paper
}

Coverage::CellRange Coverage::CellsOf(const Rect& r) const {
    return {IndexOf(r.left, sheet_.left, columnShift_),
            IndexOf(r.right - 1LL, sheet_.left, columnShift_),
            IndexOf(r.top, sheet_.top, rowShift_), IndexOf(r.bottom - 1LL, sheet_.top, rowShift_)};
}

void Coverage::Add(const Rect& box, bool fill, Color color) {
    const Rect r = OnSheet(box);
    if (r.right <= r.left || r.bottom <= r.top || cells_.empty()) return;
    const auto index = static_cast<std::uint32_t>(marks_.size());
    marks_.push_back({r, fill, color});
    const CellRange n = CellsOf(r);
    for (std::size_t k = n.k0; k <= n.k1; ++k)
        for (std::size_t c = n.c0; c <= n.c1; ++c) cells_[k * columns_ + c].push_back(index);
}

}  // namespace tisk
