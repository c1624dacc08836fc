#include "render/metrics.h"

#include <algorithm>
#include <string>

#include "core/numbers.h"

namespace tisk {

namespace {

// A count or size of 0 would leave the grid undefined; it is read as 1 so that drawing goes on
// with one very wide column or one very tall line instead of dividing by zero.
double AtLeastOne(int value) {
    return value > 0 ? value : 1;
}

// A count of a line printer's grid over `mm` millimetres at `perInch`, or `otherwise`.
std::uint16_t PrinterGrid(std::uint16_t mm, double perInch, std::uint16_t otherwise) {
    if (mm == 0) return otherwise;
    return static_cast<std::uint16_t>(std::max(1, Round(mm * perInch / 25.4)));
}

}  // namespace

void FillEmptyGrid(RenderContext& ctx) {
    JobConfig& job = ctx.job;
    if (job.CharsPerLine != 0 && job.LinesPerPage != 0) return;
    std::string said;
    if (job.CharsPerLine == 0) {
        job.CharsPerLine = PrinterGrid(ctx.PageWidthMm, 10, 80);
        said = "0 columns a line, printed with " + std::to_string(job.CharsPerLine);
    }
    if (job.LinesPerPage == 0) {
        job.LinesPerPage = PrinterGrid(ctx.PageHeightMm, 6, 66);
        if (!said.empty()) said += "; ";
        said += "0 lines a page, printed with " + std::to_string(job.LinesPerPage);
    }
    if (ctx.notifier)
        ctx.notifier->Warn("the job record gives " + said + " (a line printer's grid)");
}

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
