#include "render/metrics.h"

#include "core/numbers.h"

namespace tisk {

namespace {

// A count or size of 0 would leave the grid undefined; it is read as 1 so that drawing goes on
// with one very wide column or one very tall line instead of dividing by zero.
double AtLeastOne(int value) {
    return value > 0 ? value : 1;
}

}  // namespace

void ComputePageMetrics(RenderContext& ctx) {
    PageMetrics& m = ctx.metrics;
    const bool classic = ctx.edition == Edition::Classic;
    m.PageWidth = ctx.outputWidth;
    m.PageHeight = ctx.outputHeight;

    const double cell = m.PageWidth / AtLeastOne(ctx.job.CharsPerLine);
    const double lines = AtLeastOne(ctx.job.LinesPerPage);
    const double textHeight = m.PageHeight - ctx.HeaderHeight - ctx.FooterHeight;
    // Two more line heights than there are lines stay free.
    const double firstLine = textHeight / lines;
    double line = (textHeight - 2 * firstLine) / lines;
    // With one or two lines a page the two free line heights leave no height for the lines;
    // they then share the text height alone.
    if (line <= 0 && firstLine > 0) line = firstLine;

    m.CellWidth = Round(cell);
    m.LineHeight = Round(line);
    m.HalfCell = Round(cell / 2);
    m.HalfLine = Round(line / 2) - 1;
    m.DoubleGap = Round(classic ? line / 11 : line / 7.7);
    m.FitMargin = Round(classic ? cell / 10 : cell / 8);
    m.TextNudge = classic ? 0 : Round(cell / 11);

    m.DotsPerMmX = m.PageWidth / AtLeastOne(ctx.PageWidthMm);
    m.DotsPerMmY = m.PageHeight / AtLeastOne(ctx.PageHeightMm);
    m.RulePen = Round(m.DotsPerMmY * ctx.job.RuleWidth / 20);
}

}  // namespace tisk
