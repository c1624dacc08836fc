#include "definitions/draw.h"

#include <algorithm>

#include "core/numbers.h"
#include "definitions/draw_object.h"

namespace tisk {
namespace {

// Gives the canvas its pen, brush and font back however drawing ends.
class CanvasStateGuard {
  public:
    explicit CanvasStateGuard(Canvas& canvas)
        : canvas_(canvas), pen_(canvas.pen), brush_(canvas.brush), font_(canvas.font) {}
    ~CanvasStateGuard() {
        canvas_.pen = pen_;
        canvas_.brush = brush_;
        canvas_.font = font_;
    }
    CanvasStateGuard(const CanvasStateGuard&) = delete;
    CanvasStateGuard& operator=(const CanvasStateGuard&) = delete;

  private:
    Canvas& canvas_;
    Pen pen_;
    Brush brush_;
    Font font_;
};

}  // namespace

double DrawDefinition(const OutputPage& page, DefinitionKind kind, const std::string& name,
                      std::uint16_t x, std::uint16_t y, bool anchored, Canvas& canvas,
                      Rect& lastRect) {
    const CanvasStateGuard guard(canvas);
    lastRect = {};

    // Output never touches the designer's definition: it loads one of its own.
    GraphicDefinition def;
    def.edition = page.edition;
    def.programDir = page.programDir;
    def.UnitsPerMm =
        page.pageWidthMm > 0 ? static_cast<double>(page.pageWidth) / page.pageWidthMm : 0;
    def.DesignMode = false;
    def.kind = kind;
    if (!def.LoadDefinition(name)) return 0;

    // A definition larger than the page is taken as large as the page.
    if (def.UnitsPerMm > 0) {
        def.DefinitionHeight =
            std::clamp(def.DefinitionHeight, 0.0, page.pageHeight / def.UnitsPerMm / 10);
        def.DefinitionWidth = std::clamp(def.DefinitionWidth, 0.0, page.pageWidthMm / 10.0);
    }
    const int h = def.CmToUnits(def.DefinitionHeight);
    const int a = kind == DefinitionKind::GraphicElement ? def.CmToUnits(def.DefinitionWidth)
                                                         : page.pageWidth - x;
    int dx = 0, dy = 0;
    switch (kind) {
        case DefinitionKind::Header:
            break;
        case DefinitionKind::Footer:
            dy = page.pageHeight - h;
            break;
        case DefinitionKind::Banner:
            dy = y;
            break;
        case DefinitionKind::GraphicElement:
            if (anchored) {
                dx = x - def.MmToUnits(static_cast<double>(RoundHalfEven(def.DefinitionWidth * 5)));
                dy = y - h;
            } else {
                dx = x - a;
                dy = y;
            }
            break;
    }

    DrawTarget target;
    target.edition = page.edition;
    target.designMode = false;
    target.pdf = page.pdf;
    target.unitsPerMm = def.UnitsPerMm;
    target.centringWidth = page.pageWidth;
    target.pictures = page.pictures;
    for (const auto& obj : def.objects) {
        obj->X1 += dx;
        obj->X2 += dx;
        obj->Y1 += dy;
        obj->Y2 += dy;
        DrawObject(target, canvas, *obj, false);
    }
    lastRect = Rect{x, y, x + a, y + h};
    return def.DefinitionHeight;
}

}  // namespace tisk
