#pragma once

#include "render/render_context.h"

namespace tisk {

// Recomputes the grid from the output size, the job record and the header and footer heights.
void ComputePageMetrics(RenderContext& ctx);

// Top of print line `line` in device units.
inline int LineTop(const RenderContext& ctx, int line) {
    return line * ctx.metrics.LineHeight + ctx.HeaderHeight;
}

}  // namespace tisk
