#pragma once

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "fonts/font_resolver.h"

class QColor;
class QPainter;

namespace tisk {

// A colour code of records and definitions on screen or paper (system colours resolved).
QColor ToQColor(Color c);

// The canvas over a QPainter: the screen, pictures and whatever else needs a painter. Faces are
// resolved by `resolver` and measured by the font programs as on every other device (the PDF
// canvas), and drawn from the same font files.
class QtCanvas : public Canvas {
  public:
    // `painter` draws in device units of a device with `resolution` dots per inch; the canvas
    // font starts at that resolution.
    QtCanvas(QPainter* painter, int resolution, FontResolver& resolver = FontResolver::Shared());
    ~QtCanvas() override;

    void Line(int x1, int y1, int x2, int y2) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override;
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

    // Links added on the current page, in PDF points from the top-left.
    struct Link {
        double left, top, right, bottom;
        std::string url;  // UTF-8
    };
    std::vector<Link> TakeLinks();
    // A new page on the same device: origin back at (0, 0), pen, brush and font kept.
    void StartNewPage();

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace tisk
