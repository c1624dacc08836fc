/*
 * Accepts a segment with its render context and draws nothing.
 */
#include "stream/render_segment.h"

namespace tisk {

void RenderSegment(RenderContext&, const TiskData&, const TiskData*) {}

}  // namespace tisk
