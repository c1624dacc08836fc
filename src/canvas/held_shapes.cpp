#include "canvas/held_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tisk {
namespace {

// Whether `next` continues `held` so that the two make one line of the same pixels.
bool Continues(const HeldShapes::HeldLine& held, const HeldShapes::HeldLine& next) {
    if (held.pen != next.pen || held.horizontal != next.horizontal || held.at != next.at ||
        next.lo > held.hi || next.hi < held.lo)
        return false;
    // A wider pen has round caps whose edge pixels are partly covered; two lines give the
    // pixels of one only where each cap lies inside the other line's full width.
    const int w = std::max(1, next.pen.width);
    return w == 1 || (std::abs(next.lo - held.lo) >= w && std::abs(next.hi - held.hi) >= w);
}

// The pixels a line may touch, with a margin for caps and smoothing.
Rect Reach(const HeldShapes::HeldLine& l) {
    const int e = std::max(1, l.pen.width) / 2 + 2;
    const Rect along{l.lo - e, l.at - e, l.hi + e, l.at + e};
    return l.horizontal ? along : Rect{along.top, along.left, along.bottom, along.right};
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

HeldShapes::HeldShapes(std::function<void(const HeldLine&)> drawLine,
                       std::function<void(const HeldBox&)> drawBox)
    : drawLine_(std::move(drawLine)), drawBox_(std::move(drawBox)) {}

bool HeldShapes::SolidPen(const Pen& pen) {
    return pen.style == PenStyle::Solid ||
           (pen.style == PenStyle::Dot && std::max(1, pen.width) > 1);
}

bool HeldShapes::HoldLine(const Pen& pen, int x1, int y1, int x2, int y2) {
    if (!SolidPen(pen) || (x1 == x2) == (y1 == y2)) return false;
    const bool horizontal = y1 == y2;
    const HeldLine next{pen, horizontal, horizontal ? y1 : x1,
                        horizontal ? std::min(x1, x2) : std::min(y1, y2),
                        horizontal ? std::max(x1, x2) : std::max(y1, y2)};
    for (std::size_t k = lines_.size(); k-- > 0;) {
        HeldLine& held = lines_[k];
        if (!Continues(held, next)) continue;
        // Lines held after this one are drawn above it: the new part must not reach those of
        // another colour (one colour over another of its own comes out the same either way).
        const Rect reach = Reach(next);
        const Color color = ResolveColor(next.pen.color);
        if (std::any_of(lines_.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines_.end(),
                        [&](const HeldLine& l) {
                            return ResolveColor(l.pen.color) != color && Overlap(Reach(l), reach);
                        }))
            break;
        held.lo = std::min(held.lo, next.lo);
        held.hi = std::max(held.hi, next.hi);
        return true;
    }
    if (box_) Flush();
    if (lines_.size() == kHeldLines) {
        drawLine_(lines_.front());
        lines_.erase(lines_.begin());
    }
    lines_.push_back(next);
    return true;
}

bool HeldShapes::HoldBox(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
    if (brush.style != BrushStyle::Solid) return false;
    const Rect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    // The filled pixels run from left + from up to right + to, and likewise downwards.
    int from = 0, to = -1;
    if (pen.style != PenStyle::Clear) {
        if (!SolidPen(pen) || ResolveColor(pen.color) != ResolveColor(brush.color)) return false;
        // The outline's outer edge: half the pen's width out from its centre line.
        const int w = std::max(1, pen.width);
        from = -(w / 2);
        to = (w - 1) / 2;
    }
    if (r.right + to <= r.left + from || r.bottom + to <= r.top + from) return false;
    if (box_) {
        HeldBox& held = *box_;
        if (held.pen == pen && held.brush == brush && held.r.top == r.top &&
            held.r.bottom == r.bottom && r.left + from <= held.r.right + to &&
            r.right + to >= held.r.left + from) {
            held.r.left = std::min(held.r.left, r.left);
            held.r.right = std::max(held.r.right, r.right);
            return true;
        }
    }
    Flush();
    box_ = HeldBox{pen, brush, r};
    return true;
}

bool HeldShapes::Meets(const Rect& r) const {
    if (std::any_of(lines_.begin(), lines_.end(),
                    [&r](const HeldLine& l) { return Overlap(Reach(l), r); }))
        return true;
    if (!box_) return false;
    const int e = std::max(1, box_->pen.width) / 2 + 2;
    return Overlap({box_->r.left - e, box_->r.top - e, box_->r.right + e, box_->r.bottom + e}, r);
}

void HeldShapes::Flush() {
    for (const HeldLine& l : std::exchange(lines_, {})) drawLine_(l);
    if (box_) drawBox_(*std::exchange(box_, std::nullopt));
}

}  // namespace tisk
