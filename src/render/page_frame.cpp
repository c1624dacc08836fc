#include "render/page_frame.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"
#include "definitions/draw.h"
#include "render/text.h"

namespace tisk {
namespace {

OutputPage PageOf(const RenderContext& ctx) {
    OutputPage page;
    page.edition = ctx.edition;
    page.pdf = ctx.pdf;
    page.pageWidth = ctx.metrics.PageWidth;
    page.pageHeight = ctx.metrics.PageHeight;
    page.pageWidthMm = ctx.PageWidthMm;
    page.programDir = ctx.programDir;
    page.pictures = ctx.pictures;
    page.definitions = ctx.definitions;
    page.notifier = ctx.notifier;
    return page;
}

// Print positions travel as 16-bit values. A position above the page (a graphic element on the
// first line) is kept at the page's edge instead of wrapping round to the far end of the range.
std::uint16_t Position16(long long value) {
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 65535));
}

// Height of a header or footer in device units from its height in centimetres.
int FrameHeight(const RenderContext& ctx, double cm) {
    return Round(cm * 10 * ctx.metrics.DotsPerMmY) + 2;
}

}  // namespace

void StartPage(RenderContext& ctx) {
    Canvas& canvas = *ctx.canvas;
    // Point sizes on the PDF canvas then have their real size on the page.
    if (ctx.pdf && ctx.PageWidthMm > 0)
        canvas.font.pixelsPerInch = std::max(
            1, Round(static_cast<double>(ctx.metrics.PageWidth) / ctx.PageWidthMm / 0.03937));
    const OutputPage page = PageOf(ctx);
    ctx.HeaderHeight = 0;
    if (ctx.job.PrintHeader)
        ctx.HeaderHeight =
            FrameHeight(ctx, DrawDefinition(page, DefinitionKind::Header, ctx.job.HeaderName, 0, 0,
                                            false, canvas, ctx.state.LastDefinitionRect));
    ctx.FooterHeight = 0;
    if (ctx.job.PrintFooter)
        ctx.FooterHeight =
            FrameHeight(ctx, DrawDefinition(page, DefinitionKind::Footer, ctx.job.FooterName, 0, 0,
                                            false, canvas, ctx.state.LastDefinitionRect));
}

void ResetPageDrawing(RenderContext& ctx) {
    Canvas& canvas = *ctx.canvas;
    canvas.brush.color = kWhite;
    canvas.brush.style = BrushStyle::Clear;
    canvas.pen.style = PenStyle::Solid;
    canvas.pen.color = kBlack;
    canvas.pen.width = ctx.metrics.RulePen;
    SelectPrintFont(ctx, FontVariant::Normal, true);
}

void PlaceGraphicElement(RenderContext& ctx, const TiskData& segment, char letter,
                         const std::string& name) {
    const PageMetrics& m = ctx.metrics;
    const long long c = segment.Column;
    const long long n = segment.Line;
    const bool anchored = letter == 'C';
    long long x, y;
    if (anchored) {
        x = c * m.CellWidth;
        y = (n + 3) * m.LineHeight + ctx.HeaderHeight;
    } else {
        x = (c + 2) * m.CellWidth - m.HalfCell - 3LL * m.RulePen;
        y = (n - 1) * m.LineHeight + m.HalfLine + 3LL * m.RulePen + ctx.HeaderHeight;
    }
    DrawDefinition(PageOf(ctx), DefinitionKind::GraphicElement, TrimBlanks(name), Position16(x),
                   Position16(y), anchored, *ctx.canvas, ctx.state.LastDefinitionRect);
}

void PlaceBanner(RenderContext& ctx, const TiskData& segment, const std::string& name) {
    if (ctx.edition != Edition::Full) return;
    const PageMetrics& m = ctx.metrics;
    const long long x = static_cast<long long>(segment.Column) * m.CellWidth;
    const long long y = static_cast<long long>(segment.Line) * m.LineHeight + ctx.HeaderHeight;
    DrawDefinition(PageOf(ctx), DefinitionKind::Banner, TrimBlanks(name), Position16(x),
                   Position16(y), false, *ctx.canvas, ctx.state.LastDefinitionRect);
}

}  // namespace tisk
