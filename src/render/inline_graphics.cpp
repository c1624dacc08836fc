/*
 * Draws shading bands, captioned frames and dotted underlines directly on the context's canvas,
 * shifts its origin and adds link areas to PDF output. Places given as columns and lines are
 * scaled by the page metrics, with HeaderHeight added, so both must be computed before drawing.
 * Some calls depend on earlier ones through ctx.state: a band looks at the row of the last wide
 * band, an underline at its stored start column, a link at the rectangle last used for a
 * definition. A band leaves its brush behind for the text, while a captioned frame puts the whole
 * style back.
 */
#include "render/inline_graphics.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "render/metrics.h"

namespace tisk {

KeptCanvasStyle::KeptCanvasStyle(RenderContext& ctx)
    : ctx_(ctx),
      pen_(ctx.canvas->pen),
      brush_(ctx.canvas->brush),
      font_(ctx.canvas->font),
      saved_(SaveFont(*ctx.canvas)) {}

KeptCanvasStyle::~KeptCanvasStyle() {
    Canvas& c = *ctx_.canvas;
    c.pen = pen_;
    c.brush = brush_;
    RestoreFont(ctx_, saved_);
    // Comes last so that the full copy replaces whatever RestoreFont leaves in the font.
    c.font = font_;
}

namespace {

// Fills for a framed cell, a band under 60 cells and a longer one. Classic uses one grey for both
// wide fills, so the 60-cell limit shows only in other editions.
struct BandColors {
    Color narrow, wide, wideLong;
};

BandColors ShadeColors(const RenderContext& ctx) {
    if (ctx.edition == Edition::Classic) {
        if (ctx.pdf) return {Hex(0xD0D0D0), Hex(0xE4E4E4), Hex(0xE4E4E4)};
        return {Hex(0xC9C9C9), Hex(0xD9D9D9), Hex(0xD9D9D9)};
    }
    return {Hex(0xE5E5E5), Hex(0xE8E8E8), Hex(0xF4F4F4)};
}

}  // namespace

// The band is n cells long and starts one cell right of the segment's column: column 4, n 10 and
// cell width 20 give x from 100 to 300. With n zero or less only the brush changes, and the
// shading state stays as it was.
void DrawShadingBand(RenderContext& ctx, const TiskData& segment, int n, const TiskData* next) {
    Canvas& c = *ctx.canvas;
    const PageMetrics& m = ctx.metrics;
    RenderState& st = ctx.state;
    const bool classic = ctx.edition == Edition::Classic;
    if (n <= 0) {
        c.brush = Brush{kWhite, BrushStyle::Solid};
        return;
    }
    st.ShadeLastLine = static_cast<std::uint16_t>(segment.Line);
    st.ShadeLastColumn = static_cast<std::uint16_t>(segment.Column + n);
    const int yt = LineTop(ctx, segment.Line);
    const int xL = (segment.Column + 1) * m.CellWidth;
    const int xR = xL + n * m.CellWidth;
    // A band that ends before a vertical box line shades one framed cell.
    const bool narrow = n <= 43 && next && !next->Text.empty() && next->Text[0] == '\x01';

    const BandColors colors = ShadeColors(ctx);
    const Color fill = narrow ? colors.narrow : (n < 60 ? colors.wide : colors.wideLong);
    c.pen.style = PenStyle::Clear;
    c.brush = Brush{fill, BrushStyle::Solid};

    int r;
    if (classic)
        r = narrow && ctx.job.RoundCorners ? 40 : 45;
    else
        r = Round(m.DotsPerMmY * (narrow && ctx.job.RoundCorners ? 1.7 : 1.3));

    // A framed cell's band reaches beyond its line above and below. It leaves ShadeRow alone, so
    // it never counts as the upper band of a join.
    if (narrow) {
        if (classic) {
            c.RoundRect(xL, yt - m.LineHeight / 6, xR, yt + m.LineHeight + m.LineHeight / 6 - 1, r,
                        r);
        } else {
            const int inset = Round(m.CellWidth / 5.0);
            c.RoundRect(xL + inset, yt - m.LineHeight / 5, xR - inset,
                        yt + m.LineHeight - 1 + m.LineHeight / 5, r, r);
        }
    } else {
        const int q = m.LineHeight / (classic ? 13 : 12);
        const bool below = st.ShadeRow == segment.Line - 1;
        // Classic joins any wide band to one on the line above; other editions also need equal
        // left edges and more than 35 cells.
        const bool continues = classic ? below : below && st.ShadeLeftX == xL && n > 35;
        // With TextOffsetY 6 and q 2, extra becomes 9 and the top moves from yt + 4 to yt - 5, one
        // unit above the previous band's bottom at yt - 4, so no gap is left.
        int extra = 0;
        if (continues) {
            // Reach up to the band above and square off the rounded corners at the seam.
            extra = 2 * (st.TextOffsetY - q) + 1;
            c.Rectangle(xL, yt - m.HalfLine + 1, xL + m.HalfCell, yt + m.HalfLine - 1);
            c.Rectangle(xR - m.HalfCell, yt - m.HalfLine + 1, xR - 3, yt + m.HalfLine - 1);
        }
        c.RoundRect(xL, yt + st.TextOffsetY - q - extra, xR, yt + m.LineHeight - st.TextOffsetY + q,
                    r, r);
        st.ShadeRow = static_cast<std::int16_t>(segment.Line);
        st.ShadeLeftX = static_cast<std::int16_t>(xL);
    }
    // The brush keeps the band colour: the line's text is drawn on the grey.
    c.pen.style = PenStyle::Solid;
}

void DrawLabelledBox(RenderContext& ctx, int left, int top, int right, int bottom,
                     const std::string& caption) {
    if (ctx.edition == Edition::Classic) return;
    Canvas& c = *ctx.canvas;
    const PageMetrics& m = ctx.metrics;
    const int indent = ctx.state.LeftIndent;
    KeptCanvasStyle kept(ctx);

    c.pen = Pen{Hex(0x262626), Round(m.DotsPerMmY * 0.46), PenStyle::Solid};
    c.brush.style = BrushStyle::Clear;
    const int p = c.pen.width / 2;
    const int x1 = (left + indent) * m.CellWidth - m.HalfCell - p + 1;
    const int x2 = (right + indent) * m.CellWidth - m.HalfCell;
    const int y1 = top * m.LineHeight + ctx.HeaderHeight - Round(m.LineHeight / 2.6);
    const int y2 = bottom * m.LineHeight + ctx.HeaderHeight + m.HalfLine - m.DoubleGap + p + 1;
    const int frameCorner = Round(m.DotsPerMmY * 2.5);
    c.RoundRect(x1, y1, x2, y2, frameCorner, frameCorner);

    // The caption tab: white bold text on a dark rounded tab across the frame's top edge.
    c.font.name = "Arial";
    c.font.charset = 238;
    c.font.SetSize(5);
    c.font.style = kBold;
    c.font.color = kWhite;
    c.font.escapement = 0;
    c.brush = Brush{Hex(0x404040), BrushStyle::Solid};
    c.pen = Pen{c.pen.color, 1, PenStyle::Clear};
    // Measured after the tab font is set, because the width centres the caption: x1 100, x2 500
    // and tw 80 give xl 260.
    const int tw = c.TextWidth(caption);
    const int th = c.TextHeight(caption);
    const int xl = x1 + (x2 - x1) / 2 - tw / 2;
    const int ty = y1 - Round(th / 2.3);
    const int pad = th / 20;
    const int tabCorner = Round(m.DotsPerMmY * 2);
    c.RoundRect(xl - m.CellWidth, ty - pad, xl + tw + m.CellWidth, ty + th + pad, tabCorner,
                tabCorner);
    if (!caption.empty()) c.TextOut(xl, ty + 1, caption);
}

// Must run before DrawDottedUnderline, which otherwise starts from the column of an earlier
// underline.
void StartUnderline(RenderContext& ctx, const TiskData& segment) {
    ctx.state.UnderlineStartColumn = static_cast<std::uint16_t>(segment.Column);
}

void DrawDottedUnderline(RenderContext& ctx, const TiskData& segment) {
    Canvas& c = *ctx.canvas;
    const PageMetrics& m = ctx.metrics;
    const RenderState& st = ctx.state;
    const int yt = LineTop(ctx, segment.Line);
    int x = st.UnderlineStartColumn * m.CellWidth;
    int yu, dot, skip, end, overhang;
    if (ctx.edition == Edition::Classic) {
        yu = yt + st.TextOffsetY + st.TextHeightA - 3;
        c.pen = Pen{kBlack, 3, PenStyle::Solid};
        dot = 4;
        skip = 7;
        end = segment.Column * m.CellWidth;
        overhang = 0;
    } else {
        // The drop below the text is the smaller of two shares, text height and TextOffsetY, so it
        // shrinks when lines are tight.
        int e = ctx.pdf ? 0 : Round(st.TextHeightA * 0.09);
        const int q = Round(st.TextOffsetY * 0.28);
        if (q < e) e = q;
        yu = yt + e + st.TextHeightA;
        c.pen = Pen{Hex(0x595959), Round(m.DotsPerMmX * 0.1), PenStyle::Solid};
        dot = Round(m.DotsPerMmX * 0.1);
        skip = Round(m.DotsPerMmX * 0.33);
        // Aligned text need not end on a cell boundary, so its measured width sets the end instead
        // of the column.
        end = st.LastTextAligned ? x + st.LastTextWidth : segment.Column * m.CellWidth;
        overhang = 2 * c.pen.width;
    }
    // Dots past the page edge cannot print; the bound also keeps a bad width from looping long.
    const long long stop = std::min<long long>(static_cast<long long>(end) + overhang,
                                               static_cast<long long>(m.PageWidth) + overhang);
    // At 1 dot per mm both dot and skip round to 0; a step of at least 1 keeps the loop moving.
    const int step = std::max(1, dot + skip);
    for (long long px = x; px < stop; px += step) {
        const int xi = static_cast<int>(px);
        c.Line(xi, yu, xi + dot, yu);
    }
    c.pen.width = m.RulePen;
    c.pen.color = kBlack;
}

// Each axis has its own scale and the sign is turned: 10 mm at 20 dots per mm gives -200.
void ShiftOrigin(RenderContext& ctx, int xMm, int yMm) {
    ctx.canvas->SetWindowOrigin(Round(-xMm * ctx.metrics.DotsPerMmX),
                                Round(-yMm * ctx.metrics.DotsPerMmY));
}

// Call it right after PlaceBanner, since headers, footers and graphic elements use the same
// LastDefinitionRect.
void AddLinkArea(RenderContext& ctx, const std::string& url) {
    if (ctx.edition == Edition::Classic || !ctx.pdf) return;
    const std::string target = TrimBlanks(url);
    const double k = ctx.pdfUnitsPerPoint;
    // Written as a negation so that NaN is rejected along with zero and negative scales before the
    // divisions.
    if (target.empty() || !(k > 0)) return;
    const Rect& r = ctx.state.LastDefinitionRect;
    // The link spans the page from its left edge; the banner sets the height.
    ctx.canvas->AddLink(1, Round(r.top / k), Round((r.right - 1) / k), Round(r.bottom / k), target);
}

}  // namespace tisk
