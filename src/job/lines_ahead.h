#pragma once

#include <span>

#include "job/view_filter.h"
#include "render/render_context.h"
#include "stream/page_buffer.h"

namespace tisk {

// The steps of a page end before its first segment is drawn, on ctx.canvas (which the caller
// has made a new page for every page after the first): the header and footer of later pages,
// the drawing defaults, no segment drawn yet.
void StartPageDrawing(RenderContext& ctx);

// The lines of a long page below those that can come into view, drawn as they are read instead
// of at the page end: on a copy of the drawing state, as the page end would find it there, and
// through a view filter that keeps only what shows. At the page end, after the lines in view
// are drawn, what was kept is drawn on the page and the state taken over. Memory then holds
// what shows, not the lines.
//
// The state is the page end's as long as the closing block, which moves with the widest line
// of the whole page, stays where it is: a line below the first ones drawn ahead that is wider
// than every line before it moves the block on the page (which is drawn at the end) but not in
// the state the lines ahead were drawn on.
class LinesAhead {
  public:
    // `ctx` as the page end finds it before the page is begun, `page` the page being read,
    // `inView` its segments of the lines that can come into view and `first` the first segment
    // after them. Runs the page's start and draws `inView` on the copy, showing nothing.
    LinesAhead(const RenderContext& ctx, const PageBuffer& page, std::span<const TiskData> inView,
               const TiskData& first, const Rect& view);
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    // Draws the segments, each knowing the one after it; the last knows `next`.
    void Draw(std::span<const TiskData> segments, const TiskData& next);
    // The first segment below the lines in view: the one after the last of them.
    const TiskData& First() const { return first_; }
    // At the page end, once the lines in view are drawn: draws what shows of the lines ahead
    // on ctx.canvas and hands over the drawing state they leave.
    void Finish(RenderContext& ctx);

  private:
    Canvas& page_;
    RenderContext ahead_;
    ViewFilter filter_;
    TiskData first_;
};

}  // namespace tisk
