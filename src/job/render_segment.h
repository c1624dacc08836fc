#pragma once

#include "render/render_context.h"
#include "stream/tisk_data.h"

namespace tisk {

// Draws one segment of a finished page: carries out escape segments and hands text to the text
// path. `next` is the segment after it on the page. A strict field of ESC "f" that holds no
// number throws JobError.
void RenderSegment(RenderContext& ctx, const TiskData& segment, const TiskData* next);

}  // namespace tisk
