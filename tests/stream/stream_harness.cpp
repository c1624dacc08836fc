/*
 * Plays the driver's part for stream tests: lines are cut into a page, and at the page end the
 * segments are aligned, drawn on a recording canvas and dropped. The constructor fills a render
 * context with fixed fonts and measures, so no real printer or job file is needed. Callers use
 * either FeedLine, or Cut, SegmentsSound and EndPage in that order when they want to check each
 * line before the page is emptied.
 */
#include "stream_harness.h"

#include "core/numbers.h"
#include "job/render_segment.h"

namespace tisk {

StreamHarness::StreamHarness(Edition edition) {
    // Fills the fonts for modes 0 to 3 and variants 0 to 2: variant 1 is bold, variant 2 is
    // larger.
    for (int m = 0; m < 4; ++m) {
        for (int v = 0; v < 3; ++v) {
            Font& f = fonts.Get(static_cast<PrintMode>(m), static_cast<FontVariant>(v));
            f.name = "Arial";
            f.height = v == 2 ? -60 : -40;
            f.style = v == 1 ? kBold : 0;
            f.charset = 238;
        }
    }
    ctx.edition = edition;
    // The context points at members of this same object, so a copied harness would still draw on
    // the original's canvas.
    ctx.canvas = &canvas;
    ctx.fonts = &fonts;
    ctx.job.CharsPerLine = 96;
    ctx.job.LinesPerPage = 66;
    ctx.job.RuleWidth = 3;
    ctx.job.TextWidth = 80;
    ctx.outputWidth = 2400;
    ctx.outputHeight = 3400;
    ctx.PageWidthMm = 210;
    ctx.PageHeightMm = 297;
    // The measures fit the job above: 2400 dots over 96 characters give cells of 25, and 66 lines
    // of 50 take 3300 of the 3400 dots.
    ctx.metrics = PageMetrics{.PageWidth = 2400,
                              .PageHeight = 3400,
                              .CellWidth = 25,
                              .LineHeight = 50,
                              .HalfCell = 13,
                              .HalfLine = 24,
                              .DoubleGap = 6,
                              .FitMargin = 3,
                              .TextNudge = 2,
                              .RulePen = 2,
                              .DotsPerMmX = 2400.0 / 210,
                              .DotsPerMmY = 3400.0 / 297};
    ctx.state.FontCheckPending = false;
    ctx.workDir = "/nonexistent-tisk-work/";
    ctx.programDir = "/nonexistent-tisk-program/";
    ctx.notifier = &notifier_;
    ctx.pictures = &pictures_;
}

std::size_t StreamHarness::Cut(const std::string& line) {
    const std::size_t from = page.segments.size();
    SegmentLine(page, line, ctx.edition);
    return from;
}

void StreamHarness::EndPage() {
    // Must come before drawing, since it changes columns and texts.
    AlignClosingBlock(page, ctx.job.RefinedLayout, ctx.edition);
    ctx.state.FirstSeparatorY = 0;
    try {
        // Written as i + 1 < size because size - 1 would wrap around on an empty page.
        for (std::size_t i = 0; i + 1 < page.segments.size(); ++i)
            RenderSegment(ctx, page.segments[i], &page.segments[i + 1]);
    } catch (const NumberFormatError&) {
        // The rest of the page stays undrawn, but the clean-up below still runs, so the next page
        // starts empty.
        ++formatErrors;
    }
    canvas.calls.clear();  // keeps a long run's memory flat
    ResetPageBuffer(page);
    ++ctx.PageNumber;
}

void StreamHarness::FeedLine(const std::string& line) {
    Cut(line);
    if (line.find("\x1bP1") != std::string::npos) EndPage();
    ++page.pageLineIndex;
}

bool StreamHarness::SegmentsSound(std::size_t from, std::size_t lineLength) const {
    for (std::size_t i = from; i < page.segments.size(); ++i) {
        // Holds only for the line just cut, while pageLineIndex has not moved on.
        const TiskData& s = page.segments[i];
        if (s.Text.empty() || s.Text.size() > SegmentCapacity(ctx.edition)) return false;
        if (s.Line != static_cast<std::int16_t>(page.pageLineIndex)) return false;
        if (s.Column < 0 || static_cast<std::size_t>(s.Column) >= lineLength) return false;
    }
    return page.closingFirst == 0 || page.closingLast <= static_cast<int>(page.segments.size());
}

}  // namespace tisk
