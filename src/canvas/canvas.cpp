/*
 * Works out the values behind drawing state: system colours as RGB, shape boxes shifted for the
 * pen, and font heights from point sizes. A font stores only its height, so Size() and SetSize()
 * convert in opposite directions through pixelsPerInch. Path records figures in two lists that
 * must grow in step, since the verbs alone tell which points belong to which segment.
 */
#include "canvas/canvas.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/numbers.h"

namespace tisk {

Color ResolveColor(Color c) {
    if (c >= 0) return c;
    // The low byte is the index: 0x80000008 gives 8, so black. kNoColor is negative too and also
    // comes out black.
    switch (static_cast<std::uint32_t>(c) & 0xFF) {
        case 5:   // window
        case 15:  // button face, drawn on paper as white
            return kWhite;
        default:  // window text and everything else prints black
            return kBlack;
    }
}

double PenCentre(const Pen& pen) {
    return std::max(1, pen.width) % 2 ? 0.5 : 0.0;
}

BoxF ShapeBox(int x1, int y1, int x2, int y2, const Pen& pen) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const double at = pen.style == PenStyle::Clear ? 0.0 : PenCentre(pen);
    // A solid pen of width 1 from (0, 0) to (10, 10) gives {0.5, 0.5, 9, 9}; a clear one starts at
    // 0.
    return {x1 + at, y1 + at, x2 - x1 - 1.0, y2 - y1 - 1.0};
}

namespace {

// The negative of v; the one int without a negative gives the largest.
int Negated(int v) {
    return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -v;
}

}  // namespace

int Font::Size() const {
    return Negated(MulDiv(height, 72, pixelsPerInch));
}

void Font::SetSize(int points) {
    height = Negated(MulDiv(points, pixelsPerInch, 72));
}

void Font::Assign(const Font& src) {
    name = src.name;
    style = src.style;
    color = src.color;
    charset = src.charset;
    escapement = src.escapement;
    averageWidth = src.averageWidth;
    // An equal resolution keeps the exact height, with no rounding to whole points. Otherwise -16
    // at 96 per inch is 12 points, which becomes -100 at 600.
    if (src.pixelsPerInch == pixelsPerInch)
        height = src.height;
    else
        SetSize(src.Size());
}

void Path::MoveTo(Point p) {
    verbs_.push_back(Verb::Move);
    points_.push_back(p);
}

void Path::LineTo(Point p) {
    verbs_.push_back(Verb::Line);
    points_.push_back(p);
}

void Path::BezierTo(Point control1, Point control2, Point end) {
    verbs_.push_back(Verb::Bezier);
    points_.insert(points_.end(), {control1, control2, end});
}

void Path::Close() {
    verbs_.push_back(Verb::Close);
}

Rect Path::Bounds() const {
    // The first point seeds the box, so an empty path has to return a zero Rect before it is read.
    if (points_.empty()) return {};
    Rect r{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const Point& p : points_) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

}  // namespace tisk
