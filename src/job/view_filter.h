#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// A canvas that keeps, to be drawn on a page later, only the drawing that can show on it: the
// calls whose box, moved by the window origin, meets the view (device units; wider than the
// page, so that what a printer's sheet holds beyond its printable area is kept too). Each call
// is kept with the pen, brush and font it was made with. Text is measured on `measure` in the
// filter's font. A group (BeginGroup to EndGroup) is kept whole when any of it shows, else not
// at all. Until a view is set, nothing shows.
class ViewFilter : public Canvas {
  public:
    // Links are given in points; `unitsPerPoint` turns them into device units.
    ViewFilter(Canvas& measure, double unitsPerPoint);

    void SetView(const Rect& view) { view_ = view; }
    // Replays what was kept onto `canvas`, in order, and forgets it.
    void Replay(Canvas& canvas);
    // Gives `canvas` the filter's pen, brush and font.
    void HandStyle(Canvas& canvas) const;

    void Line(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void RoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) override;
    void TextOut(int x, int y, std::string_view text) override;
    void TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) override;
    int TextWidth(std::string_view text) override;
    int TextHeight(std::string_view text) override;
    int TextAscent() override;
    void DrawPicture(const Rect& target, const PicturePtr& picture) override;
    void DrawPath(const Path& path, FillRule rule) override;
    // Clips are kept whatever shows, as they bound what follows; one that bounds nothing kept
    // is dropped with its end.
    void PushClip(const Path& path, FillRule rule) override;
    void PopClip() override;
    void SetWindowOrigin(int x, int y) override;
    void AddLink(double left, double top, double right, double bottom,
                 std::string_view url) override;
    bool BeginGroup(std::string_view key) override;
    void EndGroup() override;

  private:
    using Call = std::function<void(Canvas&)>;

    // Whether a box in the canvas's own units meets the view.
    bool Shows(long long left, long long top, long long right, long long bottom) const;
    // The box of a shape from (x1, y1) to (x2, y2) drawn with the pen.
    bool ShapeShows(int x1, int y1, int x2, int y2) const;
    // The box of text from x to `right` with its top at y; rotated text reaches round (x, y).
    bool TextShows(long long x, long long right, int y, std::string_view text);
    // Keeps a drawing call that shows, with the pen, brush and font in force.
    void Keep(bool shows, Call draw);

    Canvas& measure_;
    Rect view_;
    double unitsPerPoint_;
    int originX_ = 0, originY_ = 0;
    std::vector<Call> kept_;
    bool lastKeptIsOrigin_ = false;
    // Where in kept_ each clip in force was kept; none for one kept in a group.
    std::vector<std::optional<std::size_t>> clips_;
    // The group being drawn: its key, its calls and whether any of them shows.
    std::optional<std::string> groupKey_;
    std::vector<Call> group_;
    bool groupShows_ = false;
};

}  // namespace tisk
