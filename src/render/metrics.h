#pragma once

#include "render/render_context.h"

namespace tisk {

// Recomputes the grid from the output size, the job record and the header and footer heights.
void ComputePageMetrics(RenderContext& ctx);

}  // namespace tisk
