#include "render/page_frame.h"

namespace tisk {

void StartPage(RenderContext&) {}
void ResetPageDrawing(RenderContext&) {}
void PlaceGraphicElement(RenderContext&, const TiskData&, char, const std::string&) {}
void PlaceBanner(RenderContext&, const TiskData&, const std::string&) {}

}  // namespace tisk
