#pragma once

#include <string>

#include "render/render_context.h"

namespace tisk {

void DrawShadingBand(RenderContext& ctx, const TiskData& segment, int n, const TiskData* next);
void DrawLabelledBox(RenderContext& ctx, int left, int top, int right, int bottom,
                     const std::string& caption);
void StartUnderline(RenderContext& ctx, const TiskData& segment);
void DrawDottedUnderline(RenderContext& ctx, const TiskData& segment);
void ShiftOrigin(RenderContext& ctx, int xMm, int yMm);
void AddLinkArea(RenderContext& ctx, const std::string& url);
// True when the segment is a bracketed document number and has been drawn.
bool DrawDocumentNumber(RenderContext& ctx, const TiskData& segment);

}  // namespace tisk
