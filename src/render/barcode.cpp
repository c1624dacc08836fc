#include "render/barcode.h"

#include <algorithm>
#include <optional>

#include "core/cp1250.h"
#include "core/numbers.h"
#include "core/text.h"
#include "render/code128.h"
#include "render/inline_graphics.h"
#include "render/metrics.h"
#include "render/qr.h"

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

int LengthOf(const BarcodeLayout& layout) {
    const Rect& r = layout.rect;
    return layout.upright ? r.bottom - r.top : r.right - r.left;
}

int DepthOf(const BarcodeLayout& layout) {
    const Rect& r = layout.rect;
    return layout.upright ? r.right - r.left : r.bottom - r.top;
}

void SetLabelFont(Canvas& c, const BarcodeLayout& layout) {
    c.font.name = "Verdana";
    c.font.style = kBold;
    c.font.charset = 238;
    c.font.escapement = 0;
    c.font.averageWidth = 0;
    c.font.SetSize(layout.fontSize);
    c.font.color = layout.text;
}

// The data in the label's font, made smaller where it is longer than the symbol's place, in the
// middle of it: what stands in for a symbol whose bars the device cannot draw.
void PaintAsText(Canvas& c, const std::string& text, const BarcodeLayout& layout) {
    const Rect& r = layout.rect;
    const int length = LengthOf(layout), depth = DepthOf(layout);
    if (length <= 0 || depth <= 0) return;
    SetLabelFont(c, layout);
    const int width = c.TextWidth(text);
    if (width > length)
        c.font.SetSize(std::max(
            1, static_cast<int>(static_cast<long long>(layout.fontSize) * length / width)));
    c.brush = Brush{kWhite, BrushStyle::Clear};
    const int start = (length - c.TextWidth(text)) / 2;
    const int across = std::max(0, (depth - c.TextHeight(text)) / 2);
    if (layout.upright)
        DrawRotatedText(c, r.left + across, r.bottom - start, text, 90);
    else
        c.TextOut(r.left + start, r.top + across, text);
}

// Paints bars and label into the layout's rectangle. Along the symbol's length the modules get a
// whole number of device units each, centred; across it the bars take what the label below them
// leaves.
void PaintSymbol(Canvas& c, const LinearSymbol& symbol, const std::string& label,
                 const BarcodeLayout& layout) {
    const Rect& r = layout.rect;
    const int length = LengthOf(layout), depth = DepthOf(layout);
    if (length <= 0 || depth <= 0 || symbol.modules <= 0) return;

    SetLabelFont(c, layout);
    const int labelDepth = c.TextHeight(label);
    // A label that leaves no room for bars is left out.
    const bool showLabel = labelDepth < depth;
    const int barDepth = showLabel ? depth - labelDepth : depth;

    const int unit = length / symbol.modules;
    const int offset = (length - unit * symbol.modules) / 2;
    auto at = [&](long long module) { return offset + static_cast<int>(module * unit); };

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
    if (text.empty()) return;
    std::optional<BarcodeLayout> layout;
    if (w == 0 || (w == 32 && h == 32))
        layout = MarginLayout(ctx, text.size());
    else
        layout = NormalLayout(ctx, segment, w, h);
    if (!layout) return;
    KeptCanvasStyle kept(ctx);
    const std::optional<LinearSymbol> symbol = EncodeCode128(text);
    const int length = LengthOf(*layout);
    if (symbol && length >= symbol->modules) {
        PaintSymbol(*ctx.canvas, *symbol, text, *layout);
        return;
    }
    // Bars narrower than a device unit would not read: the data is printed as text, and said so.
    if (ctx.notifier)
        ctx.notifier->Warn(
            "Code 128 of '" + Cp1250ToUtf8(text) + "' " +
            (symbol ? "needs " + std::to_string(symbol->modules) + " modules and has " +
                          std::to_string(std::max(0, length)) + " device units"
                    : "cannot hold more than " + std::to_string(kMaxCode128Data) + " bytes") +
            ": printed as text");
    PaintAsText(*ctx.canvas, text, *layout);
}

}  // namespace tisk
