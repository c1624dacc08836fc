#pragma once

#include <string_view>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// One drawing on two canvases at once (a job's document and its archived copy): every call goes
// to both with the tee's pen, brush and font; text is measured on the first. A group that one of
// them has kept is placed there, and drawn on the other.
class TeeCanvas : public Canvas {
  public:
    TeeCanvas(Canvas& first, Canvas& second);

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
    void PushClip(const Path& path, FillRule rule) override;
    void PopClip() override;
    void SetWindowOrigin(int x, int y) override;
    void AddLink(double left, double top, double right, double bottom,
                 std::string_view url) override;
    bool BeginGroup(std::string_view key) override;
    void EndGroup() override;

  private:
    // Calls `draw` on each canvas that draws now (not one placing a group it kept), after giving
    // it the tee's pen, brush and font.
    template <typename Draw>
    void Both(Draw&& draw);
    // The first canvas, with the tee's font: where text is measured.
    Canvas& Measuring();

    Canvas* canvases_[2];
    bool placed_[2] = {false, false};  // the group open was placed by that canvas
};

}  // namespace tisk
