#include "render/metrics.h"

namespace tisk {

void ComputePageMetrics(RenderContext&) {}

}  // namespace tisk
