#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tisk {

class Canvas;
class VectorPicture;

// Colour code as stored in records: 0x00BBGGRR, -1 none, top bit set: a system colour.
using Color = std::int32_t;
constexpr Color kNoColor = -1;
constexpr Color kWindowTextColor = static_cast<Color>(0x80000008u);
// #RRGGBB as written in the drawing rules, to the record layout.
constexpr Color Hex(std::uint32_t rrggbb) {
    return static_cast<Color>(((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) |
                              ((rrggbb >> 16) & 0xFF));
}
constexpr Color kBlack = 0;
constexpr Color kWhite = 0xFFFFFF;
// A system colour (top bit set) as the RGB colour it stands for; others unchanged.
Color ResolveColor(Color c);

enum class PenStyle { Solid, Dot, Clear };
enum class BrushStyle { Solid, Clear };

struct Pen {
    Color color = kBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

// Where a pen's lines run: through pixel centres (0.5) for odd widths, on pixel edges for even.
double PenCentre(const Pen& pen);

// The box of a shape drawn from (x1, y1) to (x2, y2), as the platform draws it: the pen's
// outline runs through the pixels from (x1, y1) to (x2 - 1, y2 - 1); without an outline (a
// clear pen) the inside alone is one pixel smaller.
struct BoxF {
    double x, y, w, h;
};
BoxF ShapeBox(int x1, int y1, int x2, int y2, const Pen& pen);

struct Brush {
    Color color = kWhite;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const Brush&) const = default;
};

// Font style bits, as in font sets and definitions.
enum FontStyleBits : std::uint8_t { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

// A canvas font with the semantics of the platform font object: `height` in device units,
// negative for the character height and positive for the cell height; the point size is derived
// through `pixelsPerInch`.
struct Font {
    std::string name = "Arial";  // face name, code page 1250
    int height = -13;
    int pixelsPerInch = 96;
    std::uint8_t style = 0;
    std::uint8_t charset = 1;
    Color color = kBlack;
    int escapement = 0;    // tenths of a degree, counter-clockwise
    int averageWidth = 0;  // 0: the face's own

    int Size() const;          // points
    void SetSize(int points);  // sets height from the point size at this resolution
    // Takes face, style, colour and character set of `src` and its point size (not its height),
    // so a font carries over between canvases of different resolution.
    void Assign(const Font& src);
    bool operator==(const Font&) const = default;
};

// A decoded picture in 32-bit ARGB, rows top to bottom. `transparent` asks the canvas to leave
// pixels of `transparentColor` (0xAARRGGBB compared without alpha) undrawn.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    bool transparent = false;
    std::uint32_t transparentColor = 0;
    bool hasAlpha = false;
    // Same identity for the same decoded picture, so a device can embed it once.
    std::uint64_t id = 0;
    // The JPEG file the picture was decoded from, so a device that takes JPEG data (a PDF) can
    // store it as it is; empty for other pictures.
    std::string jpeg;
    // A vector picture, which is played rather than drawn from pixels; it has none then.
    std::shared_ptr<const VectorPicture> vector;
};
using PicturePtr = std::shared_ptr<const Picture>;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Figures of straight and curved segments in device units, as the platform's paths are: each
// figure begins with a move, a Bézier segment takes its two control points and its end, and a
// closed figure returns to its start.
class Path {
  public:
    enum class Verb : std::uint8_t { Move, Line, Bezier, Close };

    void MoveTo(Point p);
    void LineTo(Point p);
    void BezierTo(Point control1, Point control2, Point end);
    void Close();

    bool Empty() const { return verbs_.empty(); }
    const std::vector<Verb>& Verbs() const { return verbs_; }
    // One point for a move or a line, three for a Bézier segment, none for a close.
    const std::vector<Point>& Points() const { return points_; }
    // The box of all its points, control points included (right and bottom included).
    Rect Bounds() const;
    bool operator==(const Path&) const = default;

  private:
    std::vector<Verb> verbs_;
    std::vector<Point> points_;
};

// Which parts of crossing figures are inside: alternately in and out at every edge crossed, or
// wherever the figures wind round.
enum class FillRule { Alternate, Winding };

// A picture made of drawing records (a metafile), played onto a canvas rather than drawn as
// pixels, so it stays as sharp as the device draws.
class VectorPicture {
  public:
    virtual ~VectorPicture() = default;
    // Its natural size.
    virtual double WidthMm() const = 0;
    virtual double HeightMm() const = 0;
    // Draws it stretched into the rectangle with the canvas's primitives; the canvas keeps its
    // pen, brush and font.
    virtual void Play(Canvas& canvas, const Rect& target) const = 0;
    // The kinds of record it holds that are not drawn, by name; empty when all are.
    virtual const std::vector<std::string>& Skipped() const = 0;
};

// A drawing surface with the semantics the rendering code was written against: device units,
// text placed by its top-left corner, a solid brush makes text opaque, arcs run counter-clockwise.
// Pen, brush and font are plain state read by every drawing call.
class Canvas {
  public:
    virtual ~Canvas() = default;

    Pen pen;
    Brush brush;
    Font font;

    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // Outline with the pen, inside with the brush; the right and bottom edges are excluded.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void RoundRect(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Arc of the ellipse in the box, counter-clockwise from the radial through (xs, ys) to the
    // radial through (xe, ye).
    virtual void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) = 0;

    // Code page 1250 text with its top-left corner at (x, y).
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // One glyph of `text` at each x of `xs`, all on the top line y: one call for a whole word.
    virtual void TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) = 0;
    virtual int TextWidth(std::string_view text) = 0;
    virtual int TextHeight(std::string_view text) = 0;
    // The part of the text height above the base line.
    virtual int TextAscent() = 0;

    // The picture stretched into the rectangle.
    virtual void DrawPicture(const Rect& target, const PicturePtr& picture) = 0;

    // The figures of the path: the brush fills them all, open ones as if closed, and the pen
    // outlines each as it stands.
    virtual void DrawPath(const Path& path, FillRule rule) = 0;
    // Later drawing shows only inside the path, and inside every clip pushed before it, until
    // the matching PopClip(). Clips pushed and not popped end with the page.
    virtual void PushClip(const Path& path, FillRule rule) = 0;
    virtual void PopClip() = 0;

    // Later drawing lands at (x − originX, y − originY); a new page starts at (0, 0).
    virtual void SetWindowOrigin(int x, int y) = 0;

    // PDF only: a link over a rectangle given in PDF page coordinates (points from the top-left).
    virtual void AddLink(double left, double top, double right, double bottom,
                         std::string_view url) {
        (void)left, (void)top, (void)right, (void)bottom, (void)url;
    }

    // Drawing that comes out the same wherever it is drawn (a header on every page) may be kept
    // once by the device and placed again. `key` names the drawing with everything it depends
    // on. True: the device has placed what it kept under the key, and the caller draws nothing.
    // False: the caller draws, then calls EndGroup(). Groups do not nest. By default nothing is
    // kept and everything is drawn.
    virtual bool BeginGroup(std::string_view key) {
        (void)key;
        return false;
    }
    virtual void EndGroup() {}
};

}  // namespace tisk
