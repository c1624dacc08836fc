#include "job/job_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "core/numbers.h"
#include "job/job_error.h"
#include "job/lines_ahead.h"
#include "job/render_segment.h"
#include "render/metrics.h"
#include "render/page_frame.h"
#include "render/qr.h"
#include "stream/sequences.h"
#include "stream/tokenizer.h"

namespace tisk {

// With 80 columns and a text width of 60, centring gives d = 20 and an indent of 10. Mode 2 caps
// it at 11 mm: with cells of 30 dots at 12 dots per mm, 10 columns are 25 mm, so Round(4.4) = 4
// columns remain.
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
    // PDF text narrower than the page gets a small margin: at 80 columns, a width of 70 gives 2
    // columns and a width of 75 gives 1.
    if (pdf && (job.TextWidth + 1) * m.CellWidth < m.PageWidth)
        return job.TextWidth + 8 <= job.CharsPerLine ? 2 : 1;
    return 0;
}

namespace {

// An indent beyond this is taken as this, whatever the record asks.
constexpr int kMaxLeftIndent = 100;
// The furthest an ESC "R" field moves later drawing up: "-99" millimetres.
constexpr int kMostShiftUpMm = 99;
// Lines from this index on all share the last line a segment can name.
constexpr int kLastLine = std::numeric_limits<std::int16_t>::max();

Canvas& BeginPage(PageDevice& device) {
    Canvas* canvas = device.NewPage();
    if (!canvas) throw JobError("Novou str\xC3\xA1nku nelze za\xC4\x8D\xC3\xADt.");
    return *canvas;
}

// The fields of the drawing state that every job starts with; the others carry over.
void ResetJobState(RenderContext& ctx) {
    RenderState& s = ctx.state;
    s.FixedPitchMm = 0;
    // The indent below reads ctx.metrics, so the metrics are computed first.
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

// The page and as much again around it: what a printer's sheet holds beyond its printable
// area, or an origin shift brings onto it, lies within.
Rect ViewOf(const RenderContext& ctx) {
    const int w = ctx.outputWidth, h = ctx.outputHeight;
    return {-w, -h, ClampToInt(2LL * w), ClampToInt(2LL * h)};
}

// The first line of a page whose drawing cannot come into view: its top lies below the view
// even when an origin shift moves it up as far as one can.
int ViewLines(const RenderContext& ctx, const Rect& view) {
    if (ctx.bound.viewLines > 0) return ctx.bound.viewLines;
    const PageMetrics& m = ctx.metrics;
    if (m.LineHeight <= 0) return kLastLine;
    const double reach = view.bottom + kMostShiftUpMm * m.DotsPerMmY - ctx.HeaderHeight;
    return static_cast<int>(
        std::clamp(std::ceil(reach / m.LineHeight) + 2, 1.0, static_cast<double>(kLastLine)));
}

std::size_t Footprint(const TiskData& s) {
    return sizeof(TiskData) + s.Text.size();
}

}  // namespace

JobRenderer::JobRenderer(RenderContext& ctx, PageDevice& device) : ctx_(ctx), device_(device) {
    const PageGeometry g = device_.Geometry();
    ctx_.outputWidth = g.width;
    ctx_.outputHeight = g.height;
    ctx_.PageWidthMm = static_cast<std::uint16_t>(std::clamp(g.widthMm, 0, 0xFFFF));
    ctx_.PageHeightMm = static_cast<std::uint16_t>(std::clamp(g.heightMm, 0, 0xFFFF));
    ctx_.pdfUnitsPerPoint = g.unitsPerPoint;
    ctx_.definitions = &definitions_;
    ctx_.canvas = &BeginPage(device_);
    FillEmptyGrid(ctx_);
    ComputePageMetrics(ctx_);
    StartPage(ctx_);
    ResetJobState(ctx_);
    ResetPageBuffer(page_);
    indent_.assign(static_cast<std::size_t>(ctx_.state.LeftIndent), ' ');
    StartBound();
}

// The context outlives this object, and its definitions pointer would be left pointing at a
// destroyed member.
JobRenderer::~JobRenderer() {
    ctx_.canvas = nullptr;
    ctx_.definitions = nullptr;
}

bool JobRenderer::FeedLine(std::string line) {
    line.insert(0, indent_);
    const std::size_t lineStart = page_.segments.size();
    SegmentLine(page_, line, ctx_.edition);
    if (page_.pageLineIndex >= viewLines_) NoteBelowView(lineStart);
    const bool pageEnds = line.find(kPageEnd) != std::string::npos;
    if (pageEnds)
        DrawPage();
    else if (anyBelowView_ && belowBytes_ > ctx_.bound.keptBelowView)
        DrawAhead();
    ++page_.pageLineIndex;
    return pageEnds;
}

void JobRenderer::StartBound() {
    view_ = ViewOf(ctx_);
    viewLines_ = ViewLines(ctx_, view_);
    anyBelowView_ = false;
    belowView_ = 0;
    belowNumber_ = 1;
    belowBytes_ = 0;
    lastLine_ = 0;
    ahead_.reset();
}

void JobRenderer::NoteBelowView(std::size_t lineStart) {
    if (!anyBelowView_) {
        anyBelowView_ = true;
        belowView_ = lineStart;
        belowNumber_ = static_cast<int>(lineStart) + 1;
    }
    if (page_.segments.size() > lineStart) lastLine_ = lineStart;
    for (std::size_t i = lineStart; i < page_.segments.size(); ++i)
        belowBytes_ += Footprint(page_.segments[i]);
}

void JobRenderer::AlignClosing(std::span<TiskData> segments, int firstNumber) {
    if (ctx_.job.RefinedLayout)
        AlignClosingBlock(ClosingRange(page_, segments, firstNumber), page_.widestLine,
                          ctx_.edition);
}

void JobRenderer::DrawAhead() {
    std::vector<TiskData>& segments = page_.segments;
    // The last line's first segment stays: the segment drawn last needs the one after it.
    const std::size_t end = lastLine_;
    if (end <= belowView_) return;
    const std::span<TiskData> batch(segments.data() + belowView_, end - belowView_);
    if (!ahead_)
        ahead_ = std::make_unique<LinesAhead>(
            ctx_, page_, std::span<const TiskData>(segments.data(), belowView_), batch.front(),
            view_);
    AlignClosing(batch, belowNumber_);
    ahead_->Draw(batch, segments[end]);
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(belowView_),
                   segments.begin() + static_cast<std::ptrdiff_t>(end));
    belowNumber_ += static_cast<int>(end - belowView_);
    lastLine_ = belowView_;
    belowBytes_ = 0;
    for (std::size_t i = belowView_; i < segments.size(); ++i)
        belowBytes_ += Footprint(segments[i]);
}

void JobRenderer::DrawPage() {
    std::vector<TiskData>& segments = page_.segments;
    const std::size_t inView = anyBelowView_ ? belowView_ : segments.size();
    const std::span<TiskData> view(segments.data(), inView);
    const std::span<TiskData> below(segments.data() + inView, segments.size() - inView);
    if (!below.empty()) {
        if (!ahead_) ahead_ = std::make_unique<LinesAhead>(ctx_, page_, view, below.front(), view_);
        AlignClosing(below, belowNumber_);
        ahead_->Draw(below.first(below.size() - 1), below.back());
    }
    AlignClosing(view, 1);
    if (ctx_.PageNumber > 1) ctx_.canvas = &BeginPage(device_);
    StartPageDrawing(ctx_);
    // Every segment is drawn knowing the one after it; the page's last segment is not drawn.
    const TiskData* afterView = ahead_ ? &ahead_->First() : nullptr;
    constexpr std::size_t kSegmentsBetweenChecks = 256;
    for (std::size_t i = 0; i < inView; ++i) {
        if (i % kSegmentsBetweenChecks == 0 && ctx_.interrupted && ctx_.interrupted())
            throw JobError(kJobInterrupted);
        const TiskData* next = i + 1 < inView ? &view[i + 1] : afterView;
        if (!next) break;
        RenderSegment(ctx_, view[i], next);
    }
    if (ahead_) ahead_->Finish(ctx_);
    DrawPageQrCodes(ctx_);
    ResetPageBuffer(page_);
    ++ctx_.PageNumber;
    ++pagesDrawn_;
    StartBound();
}

}  // namespace tisk
