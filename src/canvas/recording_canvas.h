#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"

namespace tisk {

// A canvas that records every drawing call with the pen, brush and font in force, and measures
// text with simple rules that tests can predict: by default a glyph is |height| / 2 wide and any
// text is |height| high, four fifths of it above the base line. Tests may set `glyphWidth` for
// other widths.
class RecordingCanvas : public Canvas {
  public:
    enum class Op {
        Line,
        Rectangle,
        RoundRect,
        Ellipse,
        Arc,
        Text,
        Glyphs,
        Picture,
        Origin,
        Link,
        Path,
        Clip,
        Unclip
    };

    struct Call {
        Op op;
        // Coordinates in call order (for Glyphs: y, then every x; for Path and Clip: the box
        // of the path's points, right and bottom included).
        std::vector<int> args;
        std::string text;  // text, or link url
        Pen pen;
        Brush brush;
        Font font;
        PicturePtr picture;
        std::vector<double> link;  // link rectangle
        Path path;                 // of Path and Clip
        FillRule rule = FillRule::Alternate;
    };

    std::vector<Call> calls;
    // Width of one glyph in the given font; defaults to |height| / 2.
    std::function<int(unsigned char glyph, const Font& font)> glyphWidth;
    int originX = 0, originY = 0;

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

    // The recorded calls of one kind, in order.
    std::vector<Call> Of(Op op) const;
    // Every glyph drawn, by TextOut or TextOutGlyphs, as (x, y, glyph) in call order.
    struct Glyph {
        int x, y;
        unsigned char ch;
        Font font;
        Brush brush;
    };
    std::vector<Glyph> Glyphs();
    // The text of all TextOut and TextOutGlyphs calls, concatenated.
    std::string AllText() const;

  private:
    void Record(Op op, std::vector<int> args, std::string text = {});
    int GlyphWidth(unsigned char c);
};

}  // namespace tisk
