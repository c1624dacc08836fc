#include "job/lines_ahead.h"

#include <vector>

#include "job/render_segment.h"
#include "render/page_frame.h"

namespace tisk {

namespace {

// The page's own canvas measures the text drawn ahead in the filter's font; its font is
// given back afterwards, also when a segment ends the job.
class MeasuredOn {
  public:
    explicit MeasuredOn(Canvas& page) : page_(page), font_(page.font) {}
    ~MeasuredOn() { page_.font = font_; }
    MeasuredOn(const MeasuredOn&) = delete;
    MeasuredOn& operator=(const MeasuredOn&) = delete;

  private:
    Canvas& page_;
    Font font_;
};

}  // namespace

void StartPageDrawing(RenderContext& ctx) {
    ctx.state.FirstSeparatorY = 0;
    if (ctx.PageNumber > 1) StartPage(ctx);
    ResetPageDrawing(ctx);
    ctx.state.PrevSegment.reset();
}

LinesAhead::LinesAhead(const RenderContext& ctx, const PageBuffer& page,
                       std::span<const TiskData> inView, const TiskData& first, const Rect& view)
    : page_(*ctx.canvas), ahead_(ctx), filter_(*ctx.canvas, ctx.pdfUnitsPerPoint), first_(first) {
    ahead_.qrList.reset();
    ahead_.canvas = &filter_;
    // A later page starts with the pen, brush and font the page before left.
    filter_.pen = page_.pen;
    filter_.brush = page_.brush;
    filter_.font = page_.font;
    {
        const MeasuredOn measured(page_);
        // The lines in view are drawn again at the page end, which also says what they bring
        // up; here they only lead the state to the lines ahead.
        ahead_.notifier = nullptr;
        std::vector<TiskData> lines(inView.begin(), inView.end());
        if (ahead_.job.RefinedLayout)
            AlignClosingBlock(ClosingRange(page, lines, 1), page.widestLine, ahead_.edition);
        StartPageDrawing(ahead_);
        for (std::size_t i = 0; i < lines.size(); ++i)
            RenderSegment(ahead_, lines[i], i + 1 < lines.size() ? &lines[i + 1] : &first_);
    }
    ahead_.notifier = ctx.notifier;
    filter_.SetView(view);
}

void LinesAhead::Draw(std::span<const TiskData> segments, const TiskData& next) {
    const MeasuredOn measured(page_);
    for (std::size_t i = 0; i < segments.size(); ++i)
        RenderSegment(ahead_, segments[i], i + 1 < segments.size() ? &segments[i + 1] : &next);
}

void LinesAhead::Finish(RenderContext& ctx) {
    filter_.Replay(*ctx.canvas);
    filter_.HandStyle(*ctx.canvas);
    ctx.job = ahead_.job;
    ctx.metrics = ahead_.metrics;
    ctx.state = ahead_.state;
}

}  // namespace tisk
