#pragma once

#include "render/render_context.h"

namespace tisk {

// Recomputes the grid from the output size, the job record and the header and footer heights.
void ComputePageMetrics(RenderContext& ctx);

// A job record that leaves its grid at 0 columns or lines (a job without a record, for one) gets
// the grid of a line printer on the page: 10 columns an inch of the page's width and 6 lines an
// inch of its height (80 and 66 where the page's size is not known). The record takes them, so
// all that reads the grid reads the same, and a warning line says so.
void FillEmptyGrid(RenderContext& ctx);

// Top of print line `line` in device units.
inline int LineTop(const RenderContext& ctx, int line) {
    return line * ctx.metrics.LineHeight + ctx.HeaderHeight;
}

}  // namespace tisk
