#pragma once

#include <string>

#include "render/render_context.h"
#include "render/text.h"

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

// Keeps the canvas pen, brush and font across a drawing that changes them: SaveFont on entry;
// on exit pen and brush come back, then RestoreFont, then the font exactly as it was.
class KeptCanvasStyle {
  public:
    explicit KeptCanvasStyle(RenderContext& ctx);
    ~KeptCanvasStyle();
    KeptCanvasStyle(const KeptCanvasStyle&) = delete;
    KeptCanvasStyle& operator=(const KeptCanvasStyle&) = delete;

  private:
    RenderContext& ctx_;
    Pen pen_;
    Brush brush_;
    Font font_;
    TSavedFont saved_;
};

}  // namespace tisk
