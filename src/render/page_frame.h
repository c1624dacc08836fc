#pragma once

#include <string>

#include "render/render_context.h"

namespace tisk {

// Draws header and footer on a new page and measures HeaderHeight and FooterHeight.
void StartPage(RenderContext& ctx);
// Drawing defaults right before the first segment of a page.
void ResetPageDrawing(RenderContext& ctx);
void PlaceGraphicElement(RenderContext& ctx, const TiskData& segment, char letter,
                         const std::string& name);
void PlaceBanner(RenderContext& ctx, const TiskData& segment, const std::string& name);

}  // namespace tisk
