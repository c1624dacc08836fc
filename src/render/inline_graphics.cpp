#include "render/inline_graphics.h"

namespace tisk {

void DrawShadingBand(RenderContext&, const TiskData&, int, const TiskData*) {}
void DrawLabelledBox(RenderContext&, int, int, int, int, const std::string&) {}
void StartUnderline(RenderContext&, const TiskData&) {}
void DrawDottedUnderline(RenderContext&, const TiskData&) {}
void ShiftOrigin(RenderContext&, int, int) {}
void AddLinkArea(RenderContext&, const std::string&) {}

}  // namespace tisk
