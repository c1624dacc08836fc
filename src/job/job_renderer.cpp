#include "job/job_renderer.h"

#include <algorithm>
#include <cstdint>

#include "core/numbers.h"
#include "job/job_error.h"
#include "job/render_segment.h"
#include "render/metrics.h"
#include "render/page_frame.h"
#include "render/qr.h"

namespace tisk {

int ComputeLeftIndent(const JobConfig& job, const PageMetrics& m, bool pdf) {
    if (job.CentreMode != 0 && job.TextWidth > 0) {
        const auto d = static_cast<std::int16_t>(job.CharsPerLine - job.TextWidth);
        if (d <= 1) return 0;
        int indent = d / 2;
        if (job.CentreMode == 2 && m.CellWidth > 0 && m.DotsPerMmX > 0 &&
            indent * m.CellWidth / m.DotsPerMmX > 11.0)
            indent = Round(m.DotsPerMmX * 11 / m.CellWidth);
        return indent;
    }
    if (pdf && (job.TextWidth + 1) * m.CellWidth < m.PageWidth)
        return job.TextWidth + 8 <= job.CharsPerLine ? 2 : 1;
    return 0;
}

namespace {

const std::string kPageEnd = "\x1BP1";
// An indent beyond this is taken as this, whatever the record asks.
constexpr int kMaxLeftIndent = 100;

Canvas& BeginPage(PageDevice& device) {
    Canvas* canvas = device.NewPage();
    if (!canvas) throw JobError("Novou str\xC3\xA1nku nelze za\xC4\x8D\xC3\xADt.");
    return *canvas;
}

// The fields of the drawing state that every job starts with; the others carry over.
void ResetJobState(RenderContext& ctx) {
    RenderState& s = ctx.state;
    s.FixedPitchMm = 0;
    ComputePageMetrics(ctx);
    s.LeftIndent = std::min(ComputeLeftIndent(ctx.job, ctx.metrics, ctx.pdf), kMaxLeftIndent);
    s.CondensedOn = s.MiniOn = s.SpecialOn = false;
    s.ShadeRow = -100;
    s.TableTopY = -100;
    s.SeparatorY = -100;
    s.FirstTextLine = 0;
    s.FirstTextPending = true;
    s.CustomFontName.clear();
    ctx.PageNumber = 1;
}

}  // namespace

JobRenderer::JobRenderer(RenderContext& ctx, PageDevice& device) : ctx_(ctx), device_(device) {
    const PageGeometry g = device_.Geometry();
    ctx_.outputWidth = g.width;
    ctx_.outputHeight = g.height;
    ctx_.PageWidthMm = static_cast<std::uint16_t>(std::clamp(g.widthMm, 0, 0xFFFF));
    ctx_.PageHeightMm = static_cast<std::uint16_t>(std::clamp(g.heightMm, 0, 0xFFFF));
    ctx_.pdfUnitsPerPoint = g.unitsPerPoint;
    ctx_.qrList.reset();
    ctx_.definitions = &definitions_;
    ctx_.canvas = &BeginPage(device_);
    FillEmptyGrid(ctx_);
    ComputePageMetrics(ctx_);
    StartPage(ctx_);
    ResetJobState(ctx_);
    ResetPageBuffer(page_);
    indent_.assign(static_cast<std::size_t>(ctx_.state.LeftIndent), ' ');
}

JobRenderer::~JobRenderer() {
    ctx_.canvas = nullptr;
    ctx_.definitions = nullptr;
}

bool JobRenderer::FeedLine(std::string line) {
    line.insert(0, indent_);
    SegmentLine(page_, line, ctx_.edition);
    const bool pageEnds = line.find(kPageEnd) != std::string::npos;
    if (pageEnds) DrawPage();
    ++page_.pageLineIndex;
    return pageEnds;
}

void JobRenderer::DrawPage() {
    AlignClosingBlock(page_, ctx_.job.RefinedLayout, ctx_.edition);
    ctx_.state.FirstSeparatorY = 0;
    if (ctx_.PageNumber > 1) {
        ctx_.canvas = &BeginPage(device_);
        StartPage(ctx_);
    }
    ResetPageDrawing(ctx_);
    ctx_.state.PrevSegment.reset();
    // Every segment is drawn knowing the one after it; the page's last segment is not drawn.
    const std::vector<TiskData>& segments = page_.segments;
    for (std::size_t i = 0; i + 1 < segments.size(); ++i)
        RenderSegment(ctx_, segments[i], &segments[i + 1]);
    DrawPageQrCodes(ctx_);
    ResetPageBuffer(page_);
    ++ctx_.PageNumber;
    ++pagesDrawn_;
}

}  // namespace tisk
