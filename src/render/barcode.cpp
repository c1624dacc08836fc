#include "render/barcode.h"

#include <algorithm>
#include <optional>

#include "core/numbers.h"
#include "core/text.h"
#include "render/inline_graphics.h"
#include "render/metrics.h"
#include "render/qr.h"
#include "render/symbols.h"

namespace tisk {

namespace {

// Where and how the symbol goes: the rectangle, the colours, the label size, and whether it
// runs upward along the page edge.
struct BarcodeLayout {
    Rect rect;
    Color lines = kBlack;
    Color text = kBlack;
    int fontSize = 0;
    bool upright = false;
};

std::optional<BarcodeLayout> MarginLayout(const RenderContext& ctx, std::size_t length) {
    const PageMetrics& m = ctx.metrics;
    if (!(m.DotsPerMmX > 0) || !(m.DotsPerMmY > 0)) return std::nullopt;
    const int freeColumns = static_cast<int>(ctx.job.CharsPerLine) -
                            static_cast<int>(ctx.job.TextWidth) - ctx.state.LeftIndent;
    const double t = freeColumns * m.CellWidth / m.DotsPerMmX;
    const double s = std::clamp((t - 1) * 0.26 + 5, 5.0, 7.1);
    BarcodeLayout out;
    out.rect.left = m.PageWidth - Round(m.DotsPerMmX * s);
    out.rect.right = m.PageWidth;
    out.rect.top =
        (ctx.state.FirstTextLine + 4) * m.LineHeight + ctx.HeaderHeight - Round(m.LineHeight / 1.7);
    out.rect.bottom = out.rect.top + Round(m.DotsPerMmY * 3.7 * static_cast<double>(length));
    out.lines = ctx.pdf ? Hex(0x5A5A5A) : Hex(0x1B1B1B);
    out.text = ctx.pdf ? Hex(0x222222) : Hex(0x0E0E0E);
    out.fontSize = 5;
    out.upright = true;
    return out;
}

BarcodeLayout NormalLayout(const RenderContext& ctx, const TiskData& segment, int w, int h) {
    const PageMetrics& m = ctx.metrics;
    BarcodeLayout out;
    out.rect.left = segment.Column * m.CellWidth;
    out.rect.top = LineTop(ctx, segment.Line);
    out.rect.right = out.rect.left + w * m.CellWidth;
    out.rect.bottom = out.rect.top + h * m.LineHeight;
    out.fontSize = 2 * h + 2;
    return out;
}

// Paints bars and label into the layout's rectangle. Along the symbol's length the modules get a
// whole number of device units each when the rectangle is long enough, centred; across it the
// bars take what the label below them leaves.
void PaintSymbol(Canvas& c, const LinearSymbol& symbol, const std::string& label,
                 const BarcodeLayout& layout) {
    const Rect& r = layout.rect;
    const int length = layout.upright ? r.bottom - r.top : r.right - r.left;
    const int depth = layout.upright ? r.right - r.left : r.bottom - r.top;
    if (length <= 0 || depth <= 0 || symbol.modules <= 0) return;

    c.font.name = "Verdana";
    c.font.style = kBold;
    c.font.charset = 238;
    c.font.escapement = 0;
    c.font.averageWidth = 0;
    c.font.SetSize(layout.fontSize);
    c.font.color = layout.text;
    const int labelDepth = c.TextHeight(label);
    // A label that leaves no room for bars is left out.
    const bool showLabel = labelDepth < depth;
    const int barDepth = showLabel ? depth - labelDepth : depth;

    const int unit = length / symbol.modules;
    const int offset = unit > 0 ? (length - unit * symbol.modules) / 2 : 0;
    auto at = [&](long long module) {
        if (unit > 0) return offset + static_cast<int>(module * unit);
        return static_cast<int>(module * length / symbol.modules);
    };

    c.pen = Pen{layout.lines, 1, PenStyle::Solid};
    c.brush = Brush{layout.lines, BrushStyle::Solid};
    long long module = 0;
    for (std::size_t i = 0; i < symbol.widths.size(); ++i) {
        const long long next = module + symbol.widths[i];
        const int u0 = at(module), u1 = at(next);
        module = next;
        if (i % 2 != 0 || u1 <= u0) continue;
        // The outline is the bar colour, so a rectangle covers exactly [u0, u1).
        if (layout.upright)
            c.Rectangle(r.left, r.bottom - u1, r.left + barDepth, r.bottom - u0);
        else
            c.Rectangle(r.left + u0, r.top, r.left + u1, r.top + barDepth);
    }

    if (!showLabel || label.empty()) return;
    c.brush = Brush{kWhite, BrushStyle::Clear};
    const int start = (length - c.TextWidth(label)) / 2;
    if (layout.upright)
        DrawRotatedText(c, r.left + barDepth, r.bottom - start, label, 90);
    else
        c.TextOut(r.left + start, r.top + barDepth, label);
}

}  // namespace

void DrawBarcode(RenderContext& ctx, const TiskData& segment, std::uint8_t w, std::uint8_t h,
                 const std::string& data) {
    if (ctx.edition == Edition::Classic) return;
    const std::string text = TrimBlanks(data);
    const std::optional<LinearSymbol> symbol = EncodeCode128(text);
    // Data that Code 128 cannot carry leaves the page without a symbol.
    if (!symbol) return;
    std::optional<BarcodeLayout> layout;
    if (w == 0 || (w == 32 && h == 32))
        layout = MarginLayout(ctx, text.size());
    else
        layout = NormalLayout(ctx, segment, w, h);
    if (!layout) return;
    KeptCanvasStyle kept(ctx);
    PaintSymbol(*ctx.canvas, *symbol, text, *layout);
}

}  // namespace tisk
