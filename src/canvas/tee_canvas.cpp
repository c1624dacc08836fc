/*
 * Passes drawing calls on to two canvases, first bringing their pen, brush and font into line with
 * its own. Both does this for the drawing methods and passes over a canvas marked in `placed_`,
 * while the window origin and links go to both canvases regardless. BeginGroup sets the marks and
 * EndGroup clears them, so what is drawn in between reaches just the canvases that still need it.
 * The canvases are held by pointer and must outlive the tee.
 */
#include "canvas/tee_canvas.h"

namespace tisk {

// The tee starts with the first canvas's tools; the second gets them when something is first drawn
// on it.
TeeCanvas::TeeCanvas(Canvas& first, Canvas& second) : canvases_{&first, &second} {
    pen = first.pen;
    brush = first.brush;
    font = first.font;
}

template <typename Draw>
void TeeCanvas::Both(Draw&& draw) {
    for (int i = 0; i < 2; ++i) {
        // With placed_ {true, false}, a Line inside the group goes to the second canvas alone.
        if (placed_[i]) continue;
        Canvas& c = *canvases_[i];
        if (!(c.pen == pen)) c.pen = pen;
        if (!(c.brush == brush)) c.brush = brush;
        if (!(c.font == font)) c.font = font;
        draw(c);
    }
}

Canvas& TeeCanvas::Measuring() {
    Canvas& first = *canvases_[0];
    // A change of the tee's font otherwise reaches a canvas only on drawing, so without this a
    // measurement right after the change would use the old font.
    if (!(first.font == font)) first.font = font;
    return first;
}

void TeeCanvas::Line(int x1, int y1, int x2, int y2) {
    Both([&](Canvas& c) { c.Line(x1, y1, x2, y2); });
}

void TeeCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    Both([&](Canvas& c) { c.Rectangle(x1, y1, x2, y2); });
}

void TeeCanvas::RoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) {
    Both([&](Canvas& c) { c.RoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight); });
}

void TeeCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    Both([&](Canvas& c) { c.Ellipse(x1, y1, x2, y2); });
}

void TeeCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    Both([&](Canvas& c) { c.Arc(x1, y1, x2, y2, xs, ys, xe, ye); });
}

void TeeCanvas::TextOut(int x, int y, std::string_view text) {
    Both([&](Canvas& c) { c.TextOut(x, y, text); });
}

void TeeCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    Both([&](Canvas& c) { c.TextOutGlyphs(y, text, xs); });
}

int TeeCanvas::TextWidth(std::string_view text) {
    return Measuring().TextWidth(text);
}

int TeeCanvas::TextHeight(std::string_view text) {
    return Measuring().TextHeight(text);
}

int TeeCanvas::TextAscent() {
    return Measuring().TextAscent();
}

void TeeCanvas::DrawPicture(const Rect& target, const PicturePtr& picture) {
    Both([&](Canvas& c) { c.DrawPicture(target, picture); });
}

void TeeCanvas::DrawPath(const Path& path, FillRule rule) {
    Both([&](Canvas& c) { c.DrawPath(path, rule); });
}

void TeeCanvas::PushClip(const Path& path, FillRule rule) {
    Both([&](Canvas& c) { c.PushClip(path, rule); });
}

void TeeCanvas::PopClip() {
    Both([](Canvas& c) { c.PopClip(); });
}

void TeeCanvas::SetWindowOrigin(int x, int y) {
    // The origin holds for what follows, placed groups included.
    for (Canvas* c : canvases_) c->SetWindowOrigin(x, y);
}

void TeeCanvas::AddLink(double left, double top, double right, double bottom,
                        std::string_view url) {
    for (Canvas* c : canvases_) c->AddLink(left, top, right, bottom, url);
}

bool TeeCanvas::BeginGroup(std::string_view key) {
    // Both canvases are asked, whatever the first answers, as each keeps its own groups.
    for (int i = 0; i < 2; ++i) placed_[i] = canvases_[i]->BeginGroup(key);
    // Nothing is left to draw, so the marks are cleared at once; left set, they would make Both
    // skip both canvases for the calls that follow.
    if (placed_[0] && placed_[1]) {
        placed_[0] = placed_[1] = false;
        return true;
    }
    return false;
}

void TeeCanvas::EndGroup() {
    // A canvas that placed the group has none open to end. The marks hold one group at a time, so
    // a group must be ended before the next begins.
    for (int i = 0; i < 2; ++i)
        if (!placed_[i]) canvases_[i]->EndGroup();
    placed_[0] = placed_[1] = false;
}

}  // namespace tisk
