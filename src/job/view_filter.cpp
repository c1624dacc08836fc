/*
 * Stands in for a page's canvas while lines are drawn before their page is begun: it records
 * drawing calls as closures and drops those whose bounds miss the view. Each drawing call
 * estimates its extent, moved by the window origin, and Keep stores it with the pen, brush and
 * font of that moment. Origins and clips are stored whether or not anything shows, since later
 * calls depend on them. Text is measured at once on the real canvas. At the page end Replay runs
 * what was kept, in order, and HandStyle then passes on the final style.
 */
#include "job/view_filter.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tisk {

namespace {

// How far a text's ink may reach from its top-left corner beyond its advance: accents above
// the cell, descenders and italic overhang below and beside it, all within a font height.
long long Reach(const Font& font) {
    // The height may be negative, so its size is what counts: 40 and -40 both give 41. Widening
    // before abs keeps the lowest int from overflowing.
    return std::abs(static_cast<long long>(font.height)) + 1;
}

}  // namespace

// The measuring canvas is borrowed and gets its font changed by the text measurements; LinesAhead
// puts the font back with MeasuredOn.
ViewFilter::ViewFilter(Canvas& measure, double unitsPerPoint)
    : measure_(measure), unitsPerPoint_(unitsPerPoint) {}

// Takes logical coordinates and subtracts the window origin to compare with the view. With the
// view's bottom at 2000 and an origin of 300, a top of 2250 lands at 1950 and shows, while 2300
// lands on the edge and does not. An empty view shows nothing.
bool ViewFilter::Shows(long long left, long long top, long long right, long long bottom) const {
    if (view_.right <= view_.left || view_.bottom <= view_.top) return false;
    return left - originX_ < view_.right && right - originX_ > view_.left &&
           top - originY_ < view_.bottom && bottom - originY_ > view_.top;
}

bool ViewFilter::ShapeShows(int x1, int y1, int x2, int y2) const {
    // The margin on each side is the whole pen width plus 2, more than the half that a centred
    // stroke needs: a pen of 3 gives 5. The corners may come in either order.
    const long long w = std::abs(static_cast<long long>(pen.width)) + 2;
    return Shows(std::min(x1, x2) - w, std::min(y1, y2) - w, std::max(x1, x2) + w,
                 std::max(y1, y2) + w);
}

// `x` and `right` are the leftmost and rightmost start of a glyph, the same for plain text. The
// estimate errs on the large side, because a text wrongly dropped would be missing from the page.
bool ViewFilter::TextShows(long long x, long long right, int y, std::string_view text) {
    const long long reach = Reach(font);
    if (font.escapement == 0) {
        // Most text below a page is known by its line alone, without measuring it.
        const long long top = y - reach - originY_, bottom = y + 2 * reach - originY_;
        if (top >= view_.bottom || bottom <= view_.top) return false;
        return Shows(x - reach, y - reach, right + TextWidth(text) + reach, y + 2 * reach);
    }
    // Turned text may run in any direction from its start, so a square around that point is
    // tested. A width of 200 with a reach of 41 gives 282 each way.
    const long long r = TextWidth(text) + 2 * reach + (right - x);
    return Shows(x - r, y - r, x + r, y + r);
}

// Outside a group a call that does not show is dropped at once. Inside one it is stored all the
// same, since a single visible call makes EndGroup keep the whole group.
void ViewFilter::Keep(bool shows, Call draw) {
    if (groupKey_) groupShows_ = groupShows_ || shows;
    if (!shows && !groupKey_) return;
    // Pen, brush and font are plain members whose changes leave no call to record, so each stored
    // call carries its own copy. Dropping a neighbour therefore cannot alter how it looks.
    Call styled = [pen = pen, brush = brush, font = font, draw = std::move(draw)](Canvas& c) {
        c.pen = pen;
        c.brush = brush;
        c.font = font;
        draw(c);
    };
    if (groupKey_) {
        group_.push_back(std::move(styled));
    } else {
        kept_.push_back(std::move(styled));
        // Without this the next SetWindowOrigin would overwrite the drawing just stored.
        lastKeptIsOrigin_ = false;
    }
}

void ViewFilter::Replay(Canvas& canvas) {
    for (const Call& call : kept_) call(canvas);
    kept_.clear();
    lastKeptIsOrigin_ = false;
}

// Needed after Replay, which leaves the style of the last call kept; the style may have changed
// since, and the next page starts with what this canvas holds.
void ViewFilter::HandStyle(Canvas& canvas) const {
    canvas.pen = pen;
    canvas.brush = brush;
    canvas.font = font;
}

void ViewFilter::Line(int x1, int y1, int x2, int y2) {
    Keep(ShapeShows(x1, y1, x2, y2), [=](Canvas& c) { c.Line(x1, y1, x2, y2); });
}

void ViewFilter::Rectangle(int x1, int y1, int x2, int y2) {
    Keep(ShapeShows(x1, y1, x2, y2), [=](Canvas& c) { c.Rectangle(x1, y1, x2, y2); });
}

void ViewFilter::RoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
    Keep(ShapeShows(x1, y1, x2, y2),
         [=](Canvas& c) { c.RoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight); });
}

void ViewFilter::Ellipse(int x1, int y1, int x2, int y2) {
    Keep(ShapeShows(x1, y1, x2, y2), [=](Canvas& c) { c.Ellipse(x1, y1, x2, y2); });
}

// Judged by the box of the whole ellipse, so an arc may be kept though its own part lies out of
// view.
void ViewFilter::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    Keep(ShapeShows(x1, y1, x2, y2), [=](Canvas& c) { c.Arc(x1, y1, x2, y2, xs, ys, xe, ye); });
}

void ViewFilter::TextOut(int x, int y, std::string_view text) {
    if (text.empty()) return;
    Keep(TextShows(x, x, y, text),
         [x, y, text = std::string(text)](Canvas& c) { c.TextOut(x, y, text); });
}

void ViewFilter::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    // With no positions minmax_element would return the end, which must not be dereferenced.
    if (text.empty() || xs.empty()) return;
    const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
    Keep(TextShows(*low, *high, y, text),
         [y, text = std::string(text), xs](Canvas& c) { c.TextOutGlyphs(y, text, xs); });
}

int ViewFilter::TextWidth(std::string_view text) {
    if (!(measure_.font == font)) measure_.font = font;
    return measure_.TextWidth(text);
}

int ViewFilter::TextHeight(std::string_view text) {
    if (!(measure_.font == font)) measure_.font = font;
    return measure_.TextHeight(text);
}

int ViewFilter::TextAscent() {
    if (!(measure_.font == font)) measure_.font = font;
    return measure_.TextAscent();
}

void ViewFilter::DrawPath(const Path& path, FillRule rule) {
    if (path.Empty()) return;
    const Rect b = path.Bounds();
    Keep(ShapeShows(b.left, b.top, b.right + 1, b.bottom + 1),
         [path, rule](Canvas& c) { c.DrawPath(path, rule); });
}

void ViewFilter::PushClip(const Path& path, FillRule rule) {
    // Remembers the index the push is about to take in kept_. Within a group it goes to group_
    // instead, so there is no index.
    clips_.push_back(groupKey_ ? std::nullopt : std::optional<std::size_t>(kept_.size()));
    Keep(true, [path, rule](Canvas& c) { c.PushClip(path, rule); });
}

void ViewFilter::PopClip() {
    if (clips_.empty()) return;
    const std::optional<std::size_t> pushed = clips_.back();
    clips_.pop_back();
    // Nothing was kept since the push, so the pair is dropped: a push at index 5 with six calls
    // kept is still the last one.
    if (pushed && *pushed + 1 == kept_.size()) {
        kept_.pop_back();
        return;
    }
    Keep(true, [](Canvas& c) { c.PopClip(); });
}

void ViewFilter::DrawPicture(const Rect& target, const PicturePtr& picture) {
    Keep(Shows(std::min(target.left, target.right), std::min(target.top, target.bottom),
               std::max(target.left, target.right), std::max(target.top, target.bottom)),
         [target, picture](Canvas& c) { c.DrawPicture(target, picture); });
}

void ViewFilter::SetWindowOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
    const Call call = [x, y](Canvas& c) { c.SetWindowOrigin(x, y); };
    if (groupKey_) {
        group_.push_back(call);
    } else if (lastKeptIsOrigin_) {
        // Only the last of several origins in a row matters to what follows.
        kept_.back() = call;
    } else {
        kept_.push_back(call);
        lastKeptIsOrigin_ = true;
    }
}

void ViewFilter::AddLink(double left, double top, double right, double bottom,
                         std::string_view url) {
    // Link corners come in PDF points and the view is in device units: at 10 units per point, 72
    // becomes 720.
    const double k = unitsPerPoint_ > 0 ? unitsPerPoint_ : 1;
    // A link lies on the page itself, whatever the window origin.
    const bool shows = left * k < view_.right && right * k > view_.left && top * k < view_.bottom &&
                       bottom * k > view_.top;
    Keep(shows,
         [=, url = std::string(url)](Canvas& c) { c.AddLink(left, top, right, bottom, url); });
}

// False tells the caller to draw the content, so that it can be recorded; whether the real canvas
// needs it is asked during Replay.
bool ViewFilter::BeginGroup(std::string_view key) {
    if (groupKey_) return false;
    groupKey_ = std::string(key);
    group_.clear();
    groupShows_ = false;
    return false;
}

void ViewFilter::EndGroup() {
    if (!groupKey_) return;
    std::string key = std::move(*groupKey_);
    groupKey_.reset();
    if (!groupShows_) {
        group_.clear();
        return;
    }
    kept_.push_back([key = std::move(key), calls = std::move(group_)](Canvas& c) {
        // True means the canvas wants no content for this key, so the calls and EndGroup are
        // skipped.
        if (c.BeginGroup(key)) return;
        for (const Call& call : calls) call(c);
        c.EndGroup();
    });
    group_.clear();
    lastKeptIsOrigin_ = false;
}

}  // namespace tisk
