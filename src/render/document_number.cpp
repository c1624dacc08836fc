#include "render/inline_graphics.h"

namespace tisk {

bool DrawDocumentNumber(RenderContext&, const TiskData&) { return false; }

}  // namespace tisk
