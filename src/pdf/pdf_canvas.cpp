#include "pdf/pdf_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas/held_shapes.h"
#include "core/cp1250.h"
#include "core/cpus.h"
#include "core/numbers.h"
#include "fonts/sized_font.h"
#include "pdf/content_stream.h"
#include "pdf/coverage.h"
#include "pdf/pdf_file.h"

namespace tisk {
namespace {

// Glyph ink boxes kept per text object, to know where an opaque box may go before it.
constexpr std::size_t kInkPerBlock = 256;
// The gap between two letters of a word, in ems, beyond which readers may cut the word there
// (they cut at a tenth of an em and more, a shade less with the spacing rounded).
constexpr double kLooseGap = 0.09;
// Drawing calls handed to the drawing thread at a time, and batches of them that may wait for
// it; the process needs this many CPUs for the thread to pay (the page's writer and packers have
// theirs).
constexpr std::size_t kCallsPerBatch = 256;
constexpr std::size_t kBatchesAhead = 8;
constexpr int kDrawingThreadCpus = 4;
// Letter spacings a sized font gets font resources for; an invoice needs a few dozen at most.
constexpr std::size_t kMaxSpacings = 64;
// A made italic leans its glyphs by this much of their height: a shear of the text matrix.
constexpr double kMadeItalicSlant = 0.2;
// A made bold strokes the outlines of its glyphs a 24th of an em wide.
constexpr double kMadeBoldStrokesPerEm = 24;
// Text rendering modes: glyphs filled, and filled and stroked.
constexpr int kFill = 0;
constexpr int kFillAndStroke = 2;
// How far around its outlines a glyph's pixels may reach with smoothing, in device units.
constexpr int kSmoothing = 2;

// Code page 1250 text as it prints, as a UTF-16 text string in hex.
void AppendUtf16Hex(std::string& out, std::string_view text) {
    out += "<FEFF";
    for (char byte : text) AppendHexUnit(out, PrintedCharacter(static_cast<unsigned char>(byte)));
    out += '>';
}

}  // namespace

struct PdfCanvas::Impl {
    PdfResources& doc;
    int resolution;
    Content page;
    std::optional<Content> group;
    std::string groupKey;
    Content* current = &page;
    // A sized font and, for each letter spacing its words are shown at, the resource each of
    // its bytes is shown with, found on first use.
    using Resources = std::array<FontResource*, 256>;
    struct CanvasFont {
        std::unique_ptr<SizedFont> sized;
        std::map<int, Resources> bySpacing;
    };
    std::map<std::tuple<std::string, int, std::uint8_t, int, int>, CanvasFont> fonts;
    std::vector<PdfLink> links;
    HeldShapes held;
    std::vector<int> positions;            // of the glyphs of a text-out
    std::vector<FontResource*> shownWith;  // the resource of each glyph of a word

    Impl(PdfResources& d, int res)
        : doc(d),
          resolution(res),
          held([this](const HeldShapes::HeldLine& l) { DrawHeldLine(l); },
               [this](const HeldShapes::HeldBox& b) {
                   DrawRectangle(b.pen, b.brush, b.r.left, b.r.top, b.r.right, b.r.bottom);
               }) {}

    std::optional<Font> lastFont;
    CanvasFont* last = nullptr;

    // The canvas font of `f`; its `sized` is null when no font file was found.
    CanvasFont& FontFor(const Font& f) {
        if (lastFont && lastFont->height == f.height && lastFont->style == f.style &&
            lastFont->escapement == f.escapement && lastFont->averageWidth == f.averageWidth &&
            lastFont->name == f.name)
            return *last;
        lastFont = f;
        auto key = std::make_tuple(f.name, f.height, f.style, f.escapement, f.averageWidth);
        auto it = fonts.find(key);
        if (it == fonts.end())
            it = fonts.emplace(key, CanvasFont{SizeFont(f, resolution, doc.resolver), {}}).first;
        last = &it->second;
        return *last;
    }

    // Where on the page anything has been drawn: paper still blank under an opaque white
    // background needs none.
    Coverage coverage;
    // The box of what a group being recorded draws, and of each group recorded.
    Rect groupBounds;
    bool groupDrawn = false;

    // A box of canvas units in page units: moved by the window origin, held within int (a box
    // at the far end of the canvas moved off it stays at its end).
    Rect OnPage(const Rect& r) const {
        const auto x = [this](int v) {
            return ClampToInt(static_cast<long long>(v) - page.originX);
        };
        const auto y = [this](int v) {
            return ClampToInt(static_cast<long long>(v) - page.originY);
        };
        return {x(r.left), y(r.top), x(r.right), y(r.bottom)};
    }
    // Marks a box (canvas units) as drawn on the page or in the group being recorded.
    void Mark(const Rect& r) {
        if (group) {
            groupBounds = groupDrawn ? Rect{std::min(groupBounds.left, r.left),
                                            std::min(groupBounds.top, r.top),
                                            std::max(groupBounds.right, r.right),
                                            std::max(groupBounds.bottom, r.bottom)}
                                     : r;
            groupDrawn = true;
        } else {
            coverage.Mark(OnPage(r));
        }
    }
    // A fill of one colour over a box (canvas units) on the page; the pixels at edges between
    // device units are only partly filled.
    void MarkFill(double left, double top, double right, double bottom, Color color) {
        const int l = static_cast<int>(std::floor(left)), t = static_cast<int>(std::floor(top));
        const int r = static_cast<int>(std::ceil(right)), b = static_cast<int>(std::ceil(bottom));
        // A clip may leave part of the fill out.
        if (group || !current->clips.empty()) {
            Mark({l, t, r, b});
            return;
        }
        if (left != l) Mark({l, t, l + 1, b});
        if (right != r) Mark({r - 1, t, r, b});
        if (top != t) Mark({l, t, r, t + 1});
        if (bottom != b) Mark({l, b - 1, r, b});
        coverage.Fill(left - page.originX, top - page.originY, right - page.originX,
                      bottom - page.originY, color);
    }
    // Whether a fill of `color` over the box would leave the page as it is.
    bool Shows(const Rect& r, Color color) const {
        return !group && coverage.Shows(OnPage(r), color);
    }

    // The content a shape reaching over `reach` goes into: before the open text object when it
    // is clear of its glyphs (the order of the two does not change a pixel then), else after
    // the text object, which ends.
    // `mark`: the shape's pixels are unknown; false for a fill the caller marks itself.
    Content& ShapeTarget(const Rect* reach, std::size_t n, bool mark = true) {
        if (mark)
            for (std::size_t i = 0; i < n; ++i) Mark(reach[i]);
        Content& c = *current;
        if (c.inText) {
            if (std::none_of(reach, reach + n, [&c](const Rect& r) { return c.MeetsText(r); }))
                return *c.before;
            c.EndText();
        }
        return c;
    }
    Content& ShapeTarget(const Rect& reach) { return ShapeTarget(&reach, 1); }

    // The box a pen's shape may touch: the shape's box and half the pen around it, with a
    // margin for smoothing.
    static Rect Reach(const Pen& pen, int x1, int y1, int x2, int y2) {
        const int e = pen.style == PenStyle::Clear ? 1 : std::max(1, pen.width) / 2 + 2;
        return {std::min(x1, x2) - e, std::min(y1, y2) - e, std::max(x1, x2) + e,
                std::max(y1, y2) + e};
    }

    void DrawLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        FlushBoxes();
        Content& c = ShapeTarget(Reach(pen, x1, y1, x2, y2));
        c.StrokeStyle(pen, resolution);
        const double o = PenCentre(pen);
        c.Anchor(x1 + o, y1 + o);
        // A horizontal or vertical line covers the pixels from its start up to, not including,
        // its end.
        if (y1 == y2) {
            c.Point(x1, y1 + o, " m ");
            c.Point(x2, y2 + o, " l S\n");
        } else if (x1 == x2) {
            c.Point(x1 + o, y1, " m ");
            c.Point(x2 + o, y2, " l S\n");
        } else {
            c.Point(x1 + o, y1 + o, " m ");
            c.Point(x2 + o, y2 + o, " l S\n");
        }
    }

    void DrawHeldLine(const HeldShapes::HeldLine& l) {
        if (l.horizontal)
            DrawLine(l.pen, l.lo, l.at, l.hi, l.at);
        else
            DrawLine(l.pen, l.at, l.lo, l.at, l.hi);
    }

    void DrawRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        const bool solidBrush = brush.style == BrushStyle::Solid;
        const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
        if (pen.style == PenStyle::Clear) {
            if (solidBrush && box.w > 0 && box.h > 0)
                AddBox(box, brush.color, Reach(pen, x1, y1, x2, y2));
            return;
        }
        const double half = std::max(1, pen.width) / 2.0;
        const BoxF outer{box.x - half, box.y - half, box.w + 2 * half, box.h + 2 * half};
        if (HeldShapes::SolidPen(pen) && solidBrush &&
            ResolveColor(brush.color) == ResolveColor(pen.color)) {
            // A solid outline is filled as a frame, so its corners and edges cover whole
            // pixels; in the brush's own colour frame and inside are one box.
            AddBox(outer, pen.color, Reach(pen, x1, y1, x2, y2));
            return;
        }
        FlushBoxes();
        Content& c = ShapeTarget(Reach(pen, x1, y1, x2, y2));
        c.Anchor(outer.x, outer.y);
        if (!HeldShapes::SolidPen(pen)) {
            c.StrokeStyle(pen, resolution);
            if (solidBrush) c.Fill(brush.color);
            c.Box(box.x, box.y, box.w, box.h);
            c.out += solidBrush ? "B\n" : "S\n";
            return;
        }
        // The frame filled, and the inside in the brush's colour.
        const BoxF inner{box.x + half, box.y + half, box.w - 2 * half, box.h - 2 * half};
        const bool innerValid = inner.w > 0 && inner.h > 0;
        if (solidBrush && innerValid) {
            c.Fill(brush.color);
            c.Box(inner.x, inner.y, inner.w, inner.h);
            c.out += "f\n";
            MarkFill(inner.x, inner.y, inner.x + inner.w, inner.y + inner.h, brush.color);
        }
        c.Fill(pen.color);
        c.Box(outer.x, outer.y, outer.w, outer.h);
        if (innerValid) c.Box(inner.x, inner.y, inner.w, inner.h);
        c.out += "f*\n";
    }

    // The content for a closed path of the given box, with the pen and brush set up.
    // `ring`: the shape is an outline that keeps within that distance of its box's edges (a
    // rounded frame), so what it may touch is the ring along them.
    Content& SetUpPaint(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2,
                        int ring = 0) {
        const Rect reach = Reach(pen, x1, y1, x2, y2);
        ClearFor(reach);
        const int d = ring + (reach.right - std::max(x1, x2));  // with half the pen
        const bool hollow = ring > 0 && brush.style != BrushStyle::Solid &&
                            2 * d < reach.right - reach.left && 2 * d < reach.bottom - reach.top;
        if (hollow) {
            const Rect sides[] = {{reach.left, reach.top, reach.right, reach.top + d},
                                  {reach.left, reach.bottom - d, reach.right, reach.bottom},
                                  {reach.left, reach.top, reach.left + d, reach.bottom},
                                  {reach.right - d, reach.top, reach.right, reach.bottom}};
            for (const Rect& side : sides) Mark(side);
        }
        Content& c = ShapeTarget(&reach, 1, !hollow);
        if (pen.style != PenStyle::Clear) c.StrokeStyle(pen, resolution);
        if (brush.style == BrushStyle::Solid) c.Fill(brush.color);
        return c;
    }

    // Fill and outline of a closed path just written.
    static void Paint(Content& c, const Pen& pen, const Brush& brush) {
        const bool stroke = pen.style != PenStyle::Clear;
        const bool fill = brush.style == BrushStyle::Solid;
        c.out += stroke && fill ? "B\n" : stroke ? "S\n" : fill ? "f\n" : "n\n";
    }

    // Before what cannot go before an open text object (pictures, groups, a new origin).
    void BeginShapes() {
        FlushHeld();
        current->EndText();
    }

    // Shapes held back, and boxes of one colour drawn one after another (the bars of a bar
    // code): one path for them all.
    void FlushHeld() {
        FlushBoxes();
        held.Flush();
        FlushBoxes();
    }
    // Before a shape reaching over `reach`: what is held goes first where the shape would
    // meet it; clear of the shape it may stay held, to be joined by more of its kind.
    void ClearFor(const Rect& reach) {
        FlushBoxes();
        if (!held.Meets(reach)) return;
        held.Flush();
        FlushBoxes();
    }
    std::vector<BoxF> boxes;
    Color boxColor = kBlack;
    Content* boxTarget = nullptr;
    void FlushBoxes() {
        if (boxes.empty()) return;
        Content& c = *boxTarget;
        c.Fill(boxColor);
        c.Anchor(boxes.front().x, boxes.front().y);
        for (const BoxF& b : boxes) c.Box(b.x, b.y, b.w, b.h);
        c.out += "f\n";
        boxes.clear();
    }
    // A box filled without an outline, joining the boxes held when it may go where they go.
    void AddBox(const BoxF& box, Color color, const Rect& reach) {
        Content& c = *current;
        Content* target = c.inText && !c.MeetsText(reach) ? c.before.get() : &c;
        if (!boxes.empty() && (target != boxTarget || ResolveColor(color) != boxColor))
            FlushBoxes();
        boxTarget = &ShapeTarget(&reach, 1, false);
        boxColor = ResolveColor(color);
        boxes.push_back(box);
        MarkFill(box.x, box.y, box.x + box.w, box.y + box.h, color);
    }

    // ---- text

    FontResource& ResourceFor(const SizedFont& f, Resources& resources, int spacing,
                              unsigned char byte) {
        FontResource*& slot = resources[byte];
        if (slot) return *slot;
        const bool fallback = f.inFallback[byte];
        FontResource& r = doc.fonts.Resource(doc.file, fallback ? f.fallback : f.program, f.em,
                                             f.stretch, spacing);
        if (!r.shown[byte]) {
            // The advance the canvas gives the glyph and the spacing after it, in thousandths of
            // the scaled em; in the PDF/A form the font program's own advance, and the text is
            // placed with adjustments.
            const double advance = doc.pdfa ? f.design[byte] : f.advance[byte] + r.spacing;
            r.w[byte] = std::round(advance / r.Unit() * 1000.0) / 1000.0;
            r.shown[byte] = true;
            r.font->used.emplace(CidOf(byte),
                                 EmbeddedFont::Shown{f.glyph[byte], PrintedCharacter(byte)});
        }
        slot = &r;
        return r;
    }

    // The ink of a word on the top line y, unturned, with a margin for smoothing (and the slant
    // of a made italic); empty for a word of blanks.
    static FontProgram::Box WordInk(const SizedFont& f, int y, std::string_view text, const int* xs,
                                    std::size_t n) {
        FontProgram::Box ink{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                             std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
        const int slant =
            f.face.syntheticItalic ? static_cast<int>(f.ascent * kMadeItalicSlant) + 1 : 0;
        for (std::size_t i = 0; i < n; ++i) {
            const FontProgram::Box& g = f.ink[static_cast<unsigned char>(text[i])];
            if (g.Empty()) continue;
            ink.xMin = std::min(ink.xMin, xs[i] + g.xMin - kSmoothing - slant);
            ink.xMax = std::max(ink.xMax, xs[i] + g.xMax + kSmoothing + slant);
            ink.yMin = std::min(ink.yMin, y + f.ascent + g.yMin - kSmoothing);
            ink.yMax = std::max(ink.yMax, y + f.ascent + g.yMax + kSmoothing);
        }
        return ink;
    }

    // All a word may touch, its ink and its background cells: turned, as far around the first
    // glyph's corner (x, y) as it reaches.
    static Rect WordReach(const FontProgram::Box& ink, const std::vector<SizedFont::Span>& cells,
                          int x, int y, int height, bool turned) {
        Rect reach = ink.Empty() ? Rect{x, y, x, y} : Rect{ink.xMin, ink.yMin, ink.xMax, ink.yMax};
        for (const SizedFont::Span& cell : cells)
            reach = {std::min(reach.left, cell.left), std::min(reach.top, y),
                     std::max(reach.right, cell.right), std::max(reach.bottom, y + height)};
        if (!turned) return reach;
        const long long r =
            std::max<long long>({std::abs(static_cast<long long>(reach.left) - x),
                                 std::abs(static_cast<long long>(reach.right) - x)}) +
            std::max(std::abs(reach.top - y), std::abs(reach.bottom - y)) + 2;
        return {ClampToInt(x - r), ClampToInt(y - r), ClampToInt(x + r), ClampToInt(y + r)};
    }

    // Turned text turns around its first glyph's top-left corner (x, y); what is drawn with it
    // (backgrounds, underlines) goes through the same turn, from that corner.
    static std::string Turn(const Content& c, double angle, int x, int y) {
        std::string turn;
        const double t = angle * std::numbers::pi / 180.0;
        for (double v : {std::cos(t), -std::sin(t), std::sin(t), std::cos(t)}) {
            AppendNumber(turn, v, 6);
            turn += ' ';
        }
        AppendNumber(turn, c.X(x));
        turn += ' ';
        AppendNumber(turn, c.Y(y));
        return turn + " cm ";
    }

    // The opaque background of a word: its glyphs' cells, not the gaps between them; a white
    // one over paper still blank changes nothing and is left out. `shiftX` and `shiftY` move
    // the boxes as the origin or the turn asks.
    void DrawBackground(Content& c, const Brush& brush, const std::vector<SizedFont::Span>& cells,
                        int y, int height, const std::string& turn, const Rect& reach,
                        double shiftX, double shiftY) {
        const bool turned = !turn.empty();
        // Where the whole word's box shows the colour, so does each of its cells.
        if (cells.empty() ||
            (!turned &&
             Shows({cells.front().left, y, cells.back().right, y + height}, brush.color)))
            return;
        std::vector<Rect> cellBoxes;
        for (const SizedFont::Span& cell : cells) {
            const Rect box{cell.left, y, cell.right, y + height};
            if (turned || !Shows(box, brush.color)) cellBoxes.push_back(box);
        }
        if (cellBoxes.empty()) return;
        if (turned) {
            c.EndText();
            Mark(reach);
            std::string fill = "q " + ColorOperator(brush.color, false) + " " + turn;
            for (const Rect& box : cellBoxes) {
                for (double v :
                     {box.left + shiftX, box.top + shiftY,
                      static_cast<double>(box.right - box.left), static_cast<double>(height)}) {
                    AppendNumber(fill, v);
                    fill += ' ';
                }
                fill += "re ";
            }
            c.Op(fill + "f Q");
            return;
        }
        Content& target = ShapeTarget(cellBoxes.data(), cellBoxes.size(), false);
        target.Fill(brush.color);
        target.Anchor(cellBoxes.front().left, cellBoxes.front().top);
        for (const Rect& box : cellBoxes) {
            target.Box(box.left, box.top, box.right - box.left, height);
            MarkFill(box.left, box.top, box.right, box.bottom, brush.color);
        }
        target.out += "f\n";
    }

    // The colour and rendering mode of the text: a made bold fills and strokes its outlines.
    static void SetTextState(Content& c, const SizedFont& f, Color color) {
        if (ResolveColor(color) != c.fill) c.Fill(color);
        const int mode = f.face.syntheticBold ? kFillAndStroke : kFill;
        if (mode != c.renderMode) {
            c.Op(std::to_string(mode) + " Tr");
            c.renderMode = mode;
        }
        if (mode != kFillAndStroke) return;
        c.Stroke(color);
        const double w = std::round(f.em / kMadeBoldStrokesPerEm * 100) / 100;
        if (c.lineWidth != w) {
            c.Op(PdfNumber(w, 2) + " w");
            c.lineWidth = w;
        }
    }

    // The spacing most letters of a word have after their advances: the widths of the
    // resource the word is shown with carry it, and only the glyphs off it need adjustments.
    // A lone glyph keeps the spacing of the resource in use when it may. The PDF/A form keeps
    // the font program's widths: there the adjustments carry the spacing.
    int WordSpacing(const Content& c, const SizedFont& f, std::string_view text, const int* xs,
                    std::size_t n) const {
        if (doc.pdfa) return 0;
        if (n < 2)
            return c.font && c.font->em == f.em && c.font->th == f.stretch ? c.font->spacing : 0;
        std::array<int, 256> gaps;
        const std::size_t count = std::min<std::size_t>(n - 1, gaps.size());
        for (std::size_t i = 0; i < count; ++i)
            gaps[i] = xs[i + 1] - xs[i] - f.advance[static_cast<unsigned char>(text[i])];
        std::nth_element(gaps.begin(), gaps.begin() + count / 2, gaps.begin() + count);
        return gaps[count / 2];
    }

    // Whether two letters of a word (no blanks) stand far enough apart, or overlap far enough,
    // past their advances and the spacing the widths carry, for readers to cut it there.
    static bool Loose(const SizedFont& f, std::string_view text, const int* xs, std::size_t n,
                      int spacing) {
        const double loose = std::max(1.0, f.em * kLooseGap);
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const auto b = static_cast<unsigned char>(text[k]);
            if (std::abs(xs[k + 1] - xs[k] - f.advance[b] - spacing) > loose) return true;
        }
        return false;
    }

    // The underline and strike-out bands of a word whose line starts at `baseline`.
    void DrawBands(Content& c, const SizedFont& f, Color color, std::string_view text,
                   const int* xs, std::size_t n, double baseline, const std::string& turn,
                   const Rect& reach, double shiftX, double shiftY) {
        const bool turned = !turn.empty();
        const int right = ClampToInt(static_cast<long long>(xs[n - 1]) +
                                     f.advance[static_cast<unsigned char>(text[n - 1])]);
        const double thickness = f.lineThickness;
        c.EndText();
        c.Fill(color);
        std::string bands = turned ? "q " + turn : std::string();
        for (const auto& [drawn, centre] : {std::pair{f.underline, f.underlineCentre},
                                            std::pair{f.strikeOut, f.strikeOutCentre}}) {
            if (!drawn) continue;
            for (double v : {xs[0] + shiftX, baseline + centre - thickness / 2 + shiftY,
                             static_cast<double>(right - xs[0]), thickness}) {
                AppendNumber(bands, v);
                bands += ' ';
            }
            bands += "re ";
        }
        c.Op(bands + (turned ? "f Q" : "f"));
        Mark(turned ? reach
                    : Rect{xs[0], static_cast<int>(baseline - f.ascent), right,
                           static_cast<int>(baseline + f.descent + thickness + 1)});
    }

    // A word of glyphs on the top line y; glyph i of `text` at xs[i].
    void DrawGlyphs(CanvasFont& canvasFont, Color color, const Brush& brush, int y,
                    std::string_view text, const int* xs, std::size_t n) {
        if (n == 0) return;
        // No word this far off the page can show, and the sums below would overflow on it.
        constexpr int kFar = 1 << 28;
        const auto far = [](int v) { return v < -kFar || v > kFar; };
        if (far(y) || std::any_of(xs, xs + n, far)) return;
        const SizedFont& f = *canvasFont.sized;
        const bool turned = f.angle != 0.0;
        const bool transformed = turned || f.face.syntheticItalic;
        const bool opaque = brush.style == BrushStyle::Solid;
        const int height = f.ascent + f.descent;

        const FontProgram::Box ink = WordInk(f, y, text, xs, n);
        const std::vector<SizedFont::Span> cells =
            opaque ? f.Cells(text, xs, n) : std::vector<SizedFont::Span>{};
        const Rect reach = WordReach(ink, cells, xs[0], y, height, turned);
        // Held rules go first only when the word would cover or meet them.
        ClearFor(reach);
        Content& c = *current;
        const std::string turn = turned ? Turn(c, f.angle, xs[0], y) : std::string();
        // Where boxes of the word go, with the origin or the turn applied.
        const double shiftX = turned ? -xs[0] : c.X(0);
        const double shiftY = turned ? -y : c.Y(0);
        if (opaque) DrawBackground(c, brush, cells, y, height, turn, reach, shiftX, shiftY);

        if (c.inText && c.ink.size() >= kInkPerBlock) c.EndText();
        c.BeginText();
        if (!ink.Empty()) c.AddInk(ink);
        Mark(turned ? reach : Rect{ink.xMin, ink.yMin, ink.xMax, ink.yMax});
        SetTextState(c, f, color);

        // The line: its start on the first glyph's reference point.
        const double baseline = y + f.ascent;
        if (transformed) {
            const double t = f.angle * std::numbers::pi / 180.0;
            const double cs = std::cos(t), sn = std::sin(t);
            const double k = f.face.syntheticItalic ? kMadeItalicSlant : 0.0;
            // Text space to device: shear, then the turn, with y flipped.
            const Affine m{cs, -sn, k * cs - sn, -k * sn - cs, 0, 0};
            c.MoveLine(xs[0] + f.ascent * sn, y + f.ascent * cs, &m);
        } else if (!c.lineUpright || baseline != c.lineY || !c.inText) {
            c.MoveLine(xs[0], baseline, nullptr);
        }

        int spacing = WordSpacing(c, f, text, xs, n);
        // A sized font has resources for a bounded number of spacings; a word at yet another
        // spacing is placed with adjustments (memory stays bounded whatever the job asks).
        if (canvasFont.bySpacing.size() >= kMaxSpacings && !canvasFont.bySpacing.contains(spacing))
            spacing = 0;
        Resources& resources = canvasFont.bySpacing[spacing];
        shownWith.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            shownWith[k] = &ResourceFor(f, resources, spacing, static_cast<unsigned char>(text[k]));
        // A word spaced or squeezed far enough for readers to cut it carries its text in a
        // span, so readers give it back whole; the blanks between words stay outside.
        for (std::size_t k = 0; k < n;) {
            const bool blank = text[k] == ' ';
            std::size_t end = k + 1;
            while (end < n && (text[end] == ' ') == blank) ++end;
            const bool loose = !blank && Loose(f, text.substr(k), xs + k, end - k, spacing);
            if (loose) {
                c.CloseArray();
                c.out += "/Span<</ActualText";
                AppendUtf16Hex(c.out, text.substr(k, end - k));
                c.out += ">>BDC\n";
            }
            for (; k < end; ++k) {
                FontResource& r = *shownWith[k];
                c.SetFont(r);
                const double along = transformed ? xs[k] - xs[0] : xs[k] - c.lineX;
                c.ShowGlyph(r, static_cast<unsigned char>(text[k]), along);
            }
            if (loose) c.Op("EMC");
        }

        if (f.underline || f.strikeOut)
            DrawBands(c, f, color, text, xs, n, baseline, turn, reach, shiftX, shiftY);
        if (transformed) c.EndText();
    }

    // ---- paths and clips

    // The figures of a path, each point moved by `offset` (the pen's centre).
    static void WritePath(Content& c, const Path& path, double offset) {
        const std::vector<Point>& p = path.Points();
        if (p.empty()) return;
        c.Anchor(p[0].x + offset, p[0].y + offset);
        std::size_t i = 0;
        for (Path::Verb verb : path.Verbs()) {
            switch (verb) {
                case Path::Verb::Move:
                    c.Point(p[i].x + offset, p[i].y + offset, " m\n");
                    ++i;
                    break;
                case Path::Verb::Line:
                    c.Point(p[i].x + offset, p[i].y + offset, " l\n");
                    ++i;
                    break;
                case Path::Verb::Bezier:
                    c.Curve(p[i].x + offset, p[i].y + offset, p[i + 1].x + offset,
                            p[i + 1].y + offset, p[i + 2].x + offset, p[i + 2].y + offset);
                    i += 3;
                    break;
                case Path::Verb::Close:
                    c.out += "h\n";
                    break;
            }
        }
    }

    // Ends the clips the content still has open, as its page or form ends.
    static void EndClips(Content& c) {
        while (!c.clips.empty()) {
            c.out += "Q\n";
            c.clips.pop_back();
        }
    }

    void PlaceGroup(const PdfResources::Group& g) {
        if (!g.drawn) return;
        ClearFor(g.bounds);
        Content& c = ShapeTarget(g.bounds);
        if (c.X(0) != 0 || c.Y(0) != 0)
            c.Op("q 1 0 0 1 " + PdfNumber(c.X(0)) + " " + PdfNumber(c.Y(0)) + " cm/" + g.name +
                 " Do Q");
        else
            c.Op("/" + g.name + " Do");
    }

    // The calls as they are drawn; what draws nothing was left out when they were made.
    void DoLine(const Pen& pen, int x1, int y1, int x2, int y2) {
        if (held.HoldLine(pen, x1, y1, x2, y2)) return;
        ClearFor(Reach(pen, x1, y1, x2, y2));
        DrawLine(pen, x1, y1, x2, y2);
    }

    void DoRectangle(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        if (held.HoldBox(pen, brush, x1, y1, x2, y2)) return;
        ClearFor(Reach(pen, x1, y1, x2, y2));
        DrawRectangle(pen, brush, x1, y1, x2, y2);
    }

    void DoRoundRect(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2, int w,
                     int h) {
        Content& c =
            SetUpPaint(pen, brush, x1, y1, x2, y2, std::max(std::abs(w), std::abs(h)) / 2 + 2);
        const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
        const double rx = std::min(std::abs(w) / 2.0, box.w / 2);
        const double ry = std::min(std::abs(h) / 2.0, box.h / 2);
        c.RoundedBox(box, rx, ry);
        Paint(c, pen, brush);
        if (brush.style == BrushStyle::Solid) {
            // The inside clear of the corners and of the outline.
            const double e = pen.style == PenStyle::Clear ? 0 : std::max(1, pen.width) / 2.0 + 1;
            const double l = box.x + e, t = box.y + e, r = box.x + box.w - e, b = box.y + box.h - e;
            // The full height last: what lies between the corners and goes from top to bottom
            // (text on a band) is within it.
            MarkFill(l, t + ry, r, b - ry, brush.color);
            MarkFill(l + rx, t, r - rx, b, brush.color);
        }
    }

    void DoEllipse(const Pen& pen, const Brush& brush, int x1, int y1, int x2, int y2) {
        Content& c = SetUpPaint(pen, brush, x1, y1, x2, y2);
        const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
        c.RoundedBox(box, box.w / 2, box.h / 2);
        Paint(c, pen, brush);
    }

    void DoArc(const Pen& pen, int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
        Content& c = SetUpPaint(pen, Brush{kWhite, BrushStyle::Clear}, x1, y1, x2, y2);
        const BoxF box = ShapeBox(x1, y1, x2, y2, pen);
        const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
        const double a = std::max(box.w / 2, 1e-9), b = std::max(box.h / 2, 1e-9);
        const double ex = box.x + box.w / 2, ey = box.y + box.h / 2;
        // The radial through a point meets the ellipse at this parameter angle, counted
        // counter-clockwise as seen on the page (device y grows downwards).
        auto param = [&](int px, int py) { return std::atan2(-(py - cy) / b, (px - cx) / a); };
        const double start = param(xs, ys);
        double sweep = param(xe, ye) - start;
        while (sweep <= 1e-9) sweep += 2 * std::numbers::pi;
        while (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
        const int segments = static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9));
        const double step = sweep / segments;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        auto at = [&](double t) { return std::pair{ex + a * std::cos(t), ey - b * std::sin(t)}; };
        auto [px, py] = at(start);
        c.Anchor(px, py);
        c.Point(px, py, " m\n");
        for (int i = 0; i < segments; ++i) {
            const double t0 = start + i * step, t1 = t0 + step;
            const auto [x0, y0] = at(t0);
            const auto [x3, y3] = at(t1);
            c.Curve(x0 - k * a * std::sin(t0), y0 - k * b * std::cos(t0), x3 + k * a * std::sin(t1),
                    y3 + k * b * std::cos(t1), x3, y3);
        }
        c.out += "S\n";
    }

    void DoDrawPath(const Pen& pen, const Brush& brush, const Path& path, FillRule rule) {
        const bool stroke = pen.style != PenStyle::Clear;
        const bool fill = brush.style == BrushStyle::Solid;
        const Rect b = path.Bounds();
        // The box's right and bottom edges hold points too.
        Content& c = SetUpPaint(pen, brush, b.left, b.top, b.right + 1, b.bottom + 1);
        WritePath(c, path, stroke ? PenCentre(pen) : 0.0);
        const bool evenOdd = rule == FillRule::Alternate;
        c.out += stroke && fill ? (evenOdd ? "B*\n" : "B\n")
                 : stroke       ? "S\n"
                 : evenOdd      ? "f*\n"
                                : "f\n";
    }

    void DoPushClip(const Path& path, FillRule rule) {
        BeginShapes();
        Content& c = *current;
        c.clips.push_back({c.ax, c.ay, c.fill, c.stroke, c.lineWidth, c.cap, c.join, c.dash, c.font,
                           c.tz, c.renderMode});
        c.out += "q\n";
        if (path.Empty()) {
            c.out += "0 0 0 0 re W n\n";  // nothing shows
            return;
        }
        WritePath(c, path, 0.0);
        c.out += rule == FillRule::Alternate ? "W* n\n" : "W n\n";
    }

    void DoPopClip() {
        Content& c = *current;
        if (c.clips.empty()) return;
        BeginShapes();
        c.out += "Q\n";
        const Content::Saved& s = c.clips.back();
        c.ax = s.ax;
        c.ay = s.ay;
        c.fill = s.fill;
        c.stroke = s.stroke;
        c.lineWidth = s.lineWidth;
        c.cap = s.cap;
        c.join = s.join;
        c.dash = s.dash;
        c.font = s.font;
        c.tz = s.tz;
        c.renderMode = s.renderMode;
        c.clips.pop_back();
    }

    void DoDrawPicture(const Rect& target, const PicturePtr& picture) {
        const int left = std::min(target.left, target.right),
                  top = std::min(target.top, target.bottom);
        const int w = std::abs(target.right - target.left),
                  h = std::abs(target.bottom - target.top);
        if (w == 0 || h == 0) return;
        const std::optional<std::string> image =
            doc.pictures.Store(doc.file, doc.xobjects, picture);
        if (!image) return;
        const Rect reach{left - 1, top - 1, left + w + 1, top + h + 1};
        ClearFor(reach);
        Content& c = ShapeTarget(reach);
        std::string op = "q " + std::to_string(w) + " 0 0 " + std::to_string(-h) + " ";
        AppendNumber(op, c.X(left));
        op += ' ';
        AppendNumber(op, c.Y(top + h));
        op += " cm/" + *image + " Do Q";
        c.Op(op);
    }

    void DoSetWindowOrigin(int x, int y) {
        BeginShapes();
        if (current == &page) {
            page.originX = x;
            page.originY = y;
        }
    }

    void DoEndGroup() {
        if (!group) return;
        FlushHeld();
        group->EndText();
        EndClips(*group);
        const int object = doc.file.Reserve();
        const std::string name = "X" + std::to_string(doc.xobjects.size() + 1);
        // Its box: the page and as much again around it, for drawing moved by an origin.
        const double w = pageWidthPt * doc.resolution / 72.0;
        const double h = pageHeightPt * doc.resolution / 72.0;
        std::string dict = "/Type/XObject/Subtype/Form/BBox[";
        for (double v : {-w, -h, 2 * w, 2 * h}) {
            AppendNumber(dict, v, 0);
            dict += ' ';
        }
        dict += "]/Resources " + std::to_string(doc.resourcesObject) + " 0 R";
        doc.file.AddStream(object, dict, std::move(group->out));
        doc.xobjects.emplace_back(name, object);
        const PdfResources::Group& recorded =
            doc.groups.emplace(groupKey, PdfResources::Group{name, groupBounds, groupDrawn})
                .first->second;
        group.reset();
        current = &page;
        PlaceGroup(recorded);
    }

    // A group recorded before, placed; and the recording of one begun under `key`.
    void DoPlaceGroup(std::string_view key) {
        const auto it = doc.groups.find(key);
        if (it != doc.groups.end()) PlaceGroup(it->second);
    }
    void DoBeginGroup(std::string_view key) {
        BeginShapes();
        groupDrawn = false;
        group.emplace();
        group->tz = -1;
        group->renderMode = -1;
        groupKey = std::string(key);
        current = &*group;
    }

    // The page being drawn: its size, and the content of the one before, whose size the next is
    // given room for at once (the pages of a job are much alike).
    double pageWidthPt = 595, pageHeightPt = 842;
    std::size_t lastPageBytes = 0;

    void DoBeginPage(const Rect& sheet, std::string_view transform, double widthPt,
                     double heightPt) {
        // Cells about a millimetre high.
        coverage.Reset(sheet, resolution / 20);
        page.out.reserve(lastPageBytes + lastPageBytes / 8);
        page.out.assign(transform);
        pageWidthPt = widthPt;
        pageHeightPt = heightPt;
    }

    void DoEndPage(const std::function<void(PageContent)>& write) {
        if (group) current = &page;  // a group left open ends with its page
        FlushHeld();
        page.EndText();
        EndClips(page);
        PageContent done{std::move(page.out), std::move(links)};
        links.clear();
        page = Content{};
        group.reset();
        lastPageBytes = done.content.size();
        write(std::move(done));
    }

    // ---- the calls, drawn on a thread of their own where the process has the CPUs for it
    //
    // The caller's side is the fonts (text is measured there), the glyph positions of a
    // text-out, the batch being filled and the mirror of the groups; all else is the drawing
    // side's, and the caller's thread touches it only once the canvas has settled.

    // A drawing call with the pen, brush and text colour it was made with; its text, glyph
    // positions, path, picture or group key in the batch it belongs to.
    struct Call {
        enum class Op : std::uint8_t {
            Line,
            Rectangle,
            RoundRect,
            Ellipse,
            Arc,
            Glyphs,
            Path,
            Clip,
            Unclip,
            Picture,
            Origin,
            BeginGroup,
            PlaceGroup,
            EndGroup,
            Link,
            BeginPage,
            EndPage
        };
        Op op;
        Pen pen;
        Brush brush;
        Color color = kBlack;
        CanvasFont* font = nullptr;
        std::array<int, 8> v{};
        std::array<double, 4> r{};                 // a link's area, a page's size
        std::uint32_t at = 0, length = 0, xs = 0;  // text, key or url; glyph positions; item
        FillRule rule = FillRule::Alternate;
    };
    struct Batch {
        std::vector<Call> calls;
        std::string text;
        std::vector<int> xs;
        std::vector<Path> paths;
        std::vector<PicturePtr> pictures;
        std::vector<std::function<void(PageContent)>> pageWriters;
        void Clear() {
            calls.clear();
            text.clear();
            xs.clear();
            paths.clear();
            pictures.clear();
            pageWriters.clear();
        }
    };

    // The caller's side: the batch being filled, the groups that will have been recorded once
    // what is handed over is drawn, and whether a group is being recorded.
    std::unique_ptr<Batch> filling = std::make_unique<Batch>();
    std::set<std::string, std::less<>> groupKeys;
    std::optional<std::string> recording;

    Call& Add(Call::Op op, const Pen& pen = {}, const Brush& brush = {}) {
        Call& call = filling->calls.emplace_back();
        call.op = op;
        call.pen = pen;
        call.brush = brush;
        return call;
    }
    void AddPath(Call::Op op, const Path& path, FillRule rule, const Pen& pen = {},
                 const Brush& brush = {}) {
        Call& call = Add(op, pen, brush);
        call.xs = static_cast<std::uint32_t>(filling->paths.size());
        call.rule = rule;
        filling->paths.push_back(path);
        Added();
    }
    void AddText(Call& call, std::string_view text) {
        call.at = static_cast<std::uint32_t>(filling->text.size());
        call.length = static_cast<std::uint32_t>(text.size());
        filling->text.append(text);
    }
    void AddGlyphs(CanvasFont& font, Color color, const Brush& brush, int y, std::string_view text,
                   const int* xs, std::size_t n) {
        Call& call = Add(Call::Op::Glyphs, {}, brush);
        call.font = &font;
        call.color = color;
        call.v[0] = y;
        AddText(call, text.substr(0, n));
        call.xs = static_cast<std::uint32_t>(filling->xs.size());
        filling->xs.insert(filling->xs.end(), xs, xs + n);
        Added();
    }
    // Hands the batch over once it holds enough calls.
    void Added() {
        if (filling->calls.size() >= kCallsPerBatch) Hand();
    }

    void Draw(const Batch& b, const Call& call) {
        const auto& v = call.v;
        const std::string_view text(b.text.data() + call.at, call.length);
        switch (call.op) {
            case Call::Op::Line:
                return DoLine(call.pen, v[0], v[1], v[2], v[3]);
            case Call::Op::Rectangle:
                return DoRectangle(call.pen, call.brush, v[0], v[1], v[2], v[3]);
            case Call::Op::RoundRect:
                return DoRoundRect(call.pen, call.brush, v[0], v[1], v[2], v[3], v[4], v[5]);
            case Call::Op::Ellipse:
                return DoEllipse(call.pen, call.brush, v[0], v[1], v[2], v[3]);
            case Call::Op::Arc:
                return DoArc(call.pen, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
            case Call::Op::Glyphs:
                return DrawGlyphs(*call.font, call.color, call.brush, v[0], text,
                                  b.xs.data() + call.xs, call.length);
            case Call::Op::Path:
                return DoDrawPath(call.pen, call.brush, b.paths[call.xs], call.rule);
            case Call::Op::Clip:
                return DoPushClip(b.paths[call.xs], call.rule);
            case Call::Op::Unclip:
                return DoPopClip();
            case Call::Op::Picture:
                return DoDrawPicture(Rect{v[0], v[1], v[2], v[3]}, b.pictures[call.xs]);
            case Call::Op::Origin:
                return DoSetWindowOrigin(v[0], v[1]);
            case Call::Op::BeginGroup:
                return DoBeginGroup(text);
            case Call::Op::PlaceGroup:
                return DoPlaceGroup(text);
            case Call::Op::EndGroup:
                return DoEndGroup();
            case Call::Op::Link:
                links.push_back({call.r[0], call.r[1], call.r[2], call.r[3], std::string(text)});
                return;
            case Call::Op::BeginPage:
                return DoBeginPage(Rect{v[0], v[1], v[2], v[3]}, text, call.r[0], call.r[1]);
            case Call::Op::EndPage:
                return DoEndPage(b.pageWriters[call.xs]);
        }
    }
    void DrawBatch(const Batch& b) {
        for (const Call& call : b.calls) Draw(b, call);
    }

    // The drawing thread and the batches waiting for it.
    std::thread drawer;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<Batch>> waiting;
    std::vector<std::unique_ptr<Batch>> spare;
    bool drawing = false, stop = false;
    std::exception_ptr failure;

    void StartDrawer() {
        drawer = std::thread([this] {
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [this] { return stop || !waiting.empty(); });
                if (stop) return;
                std::unique_ptr<Batch> b = std::move(waiting.front());
                waiting.pop_front();
                drawing = true;
                lock.unlock();
                changed.notify_all();
                if (!failure) {
                    try {
                        DrawBatch(*b);
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
                b->Clear();
                lock.lock();
                spare.push_back(std::move(b));
                drawing = false;
                changed.notify_all();
            }
        });
    }
    void StopDrawer() {
        if (!drawer.joinable()) return;
        {
            std::lock_guard lock(mutex);
            stop = true;
            waiting.clear();
        }
        changed.notify_all();
        drawer.join();
    }

    // The calls recorded so far go to be drawn: on the drawing thread, or here without one.
    void Hand() {
        if (filling->calls.empty()) return;
        if (!drawer.joinable()) {
            DrawBatch(*filling);
            filling->Clear();
            return;
        }
        std::unique_ptr<Batch> next;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return waiting.size() < kBatchesAhead; });
            waiting.push_back(std::move(filling));
            if (!spare.empty()) {
                next = std::move(spare.back());
                spare.pop_back();
            }
        }
        changed.notify_all();
        filling = next ? std::move(next) : std::make_unique<Batch>();
    }
    // Every call recorded so far drawn; a failure of the drawing comes out here.
    void Settle() {
        Hand();
        if (drawer.joinable()) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return waiting.empty() && !drawing; });
        }
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
};

PdfCanvas::PdfCanvas(PdfResources& doc) : impl_(std::make_unique<Impl>(doc, doc.resolution)) {
    const int points = font.Size();
    font.pixelsPerInch = impl_->resolution;
    font.SetSize(points);
    if (doc.drawingThread.value_or(UsableCpuCount() >= kDrawingThreadCpus)) impl_->StartDrawer();
}

PdfCanvas::~PdfCanvas() {
    impl_->StopDrawer();
}

void PdfCanvas::Line(int x1, int y1, int x2, int y2) {
    if (pen.style == PenStyle::Clear) return;
    impl_->Add(Impl::Call::Op::Line, pen).v = {x1, y1, x2, y2};
    impl_->Added();
}

void PdfCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    impl_->Add(Impl::Call::Op::Rectangle, pen, brush).v = {x1, y1, x2, y2};
    impl_->Added();
}

void PdfCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    impl_->Add(Impl::Call::Op::RoundRect, pen, brush).v = {x1, y1, x2, y2, w, h};
    impl_->Added();
}

void PdfCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    impl_->Add(Impl::Call::Op::Ellipse, pen, brush).v = {x1, y1, x2, y2};
    impl_->Added();
}

void PdfCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) {
    if (pen.style == PenStyle::Clear) return;
    impl_->Add(Impl::Call::Op::Arc, pen).v = {x1, y1, x2, y2, xs, ys, xe, ye};
    impl_->Added();
}

void PdfCanvas::TextOut(int x, int y, std::string_view text) {
    if (text.empty()) return;
    Impl::CanvasFont& canvasFont = impl_->FontFor(font);
    const SizedFont* f = canvasFont.sized.get();
    if (!f) return;
    std::vector<int>& xs = impl_->positions;
    f->PlaceGlyphs(x, text, xs);
    impl_->AddGlyphs(canvasFont, font.color, brush, y, text, xs.data(), xs.size());
}

void PdfCanvas::TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) {
    const std::size_t n = std::min(text.size(), xs.size());
    Impl::CanvasFont& canvasFont = impl_->FontFor(font);
    if (n == 0 || !canvasFont.sized) return;
    impl_->AddGlyphs(canvasFont, font.color, brush, y, text, xs.data(), n);
}

int PdfCanvas::TextWidth(std::string_view text) {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->TextWidth(text) : 0;
}

int PdfCanvas::TextHeight(std::string_view) {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->TextHeight() : 0;
}

int PdfCanvas::TextAscent() {
    const SizedFont* f = impl_->FontFor(font).sized.get();
    return f ? f->ascent : 0;
}

void PdfCanvas::DrawPath(const Path& path, FillRule rule) {
    if (path.Empty() || (pen.style == PenStyle::Clear && brush.style != BrushStyle::Solid)) return;
    impl_->AddPath(Impl::Call::Op::Path, path, rule, pen, brush);
}

void PdfCanvas::PushClip(const Path& path, FillRule rule) {
    impl_->AddPath(Impl::Call::Op::Clip, path, rule);
}

void PdfCanvas::PopClip() {
    impl_->Add(Impl::Call::Op::Unclip);
    impl_->Added();
}

void PdfCanvas::DrawPicture(const Rect& target, const PicturePtr& picture) {
    if (!picture) return;
    Impl& d = *impl_;
    Impl::Call& call = d.Add(Impl::Call::Op::Picture);
    call.v = {target.left, target.top, target.right, target.bottom};
    call.xs = static_cast<std::uint32_t>(d.filling->pictures.size());
    d.filling->pictures.push_back(picture);
    d.Added();
}

void PdfCanvas::SetWindowOrigin(int x, int y) {
    impl_->Add(Impl::Call::Op::Origin).v = {x, y};
    impl_->Added();
}

void PdfCanvas::AddLink(double left, double top, double right, double bottom,
                        std::string_view url) {
    Impl& d = *impl_;
    Impl::Call& call = d.Add(Impl::Call::Op::Link);
    call.r = {left, top, right, bottom};
    d.AddText(call, Cp1250ToUtf8(url));
    d.Added();
}

bool PdfCanvas::BeginGroup(std::string_view key) {
    Impl& d = *impl_;
    if (d.recording) return false;
    if (d.groupKeys.contains(key)) {
        d.AddText(d.Add(Impl::Call::Op::PlaceGroup), key);
        d.Added();
        return true;
    }
    d.AddText(d.Add(Impl::Call::Op::BeginGroup), key);
    d.recording = std::string(key);
    d.Added();
    return false;
}

void PdfCanvas::EndGroup() {
    Impl& d = *impl_;
    if (!d.recording) return;
    d.Add(Impl::Call::Op::EndGroup);
    d.groupKeys.insert(*std::exchange(d.recording, std::nullopt));
    d.Added();
}

void PdfCanvas::BeginPage(const Rect& sheet, std::string_view transform, double widthPt,
                          double heightPt) {
    Impl& d = *impl_;
    Impl::Call& call = d.Add(Impl::Call::Op::BeginPage);
    call.v = {sheet.left, sheet.top, sheet.right, sheet.bottom};
    call.r = {widthPt, heightPt};
    d.AddText(call, transform);
    d.Added();
}

void PdfCanvas::EndPage(std::function<void(PageContent)> write) {
    Impl& d = *impl_;
    // A group left open ends with its page, unrecorded.
    d.recording.reset();
    Impl::Call& call = d.Add(Impl::Call::Op::EndPage);
    call.xs = static_cast<std::uint32_t>(d.filling->pageWriters.size());
    d.filling->pageWriters.push_back(std::move(write));
    d.Added();
}

void PdfCanvas::Settle() {
    impl_->Settle();
}

}  // namespace tisk
