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

// Loads a definition for the page, as output (not the designer) loads it; null when no file
// holds it.
std::unique_ptr<GraphicDefinition> Load(const OutputPage& page, DefinitionKind kind,
                                        const std::string& name) {
    auto def = std::make_unique<GraphicDefinition>();
    def->edition = page.edition;
    def->programDir = page.programDir;
    def->UnitsPerMm =
        page.pageWidthMm > 0 ? static_cast<double>(page.pageWidth) / page.pageWidthMm : 0;
    def->DesignMode = false;
    def->kind = kind;
    if (!def->LoadDefinition(name)) return nullptr;
    return def;
}

void AppendField(std::string& key, long long value) {
    key += std::to_string(value);
    key += ',';
}

// Everything a definition's drawing depends on besides its file, which stays the same for the
// life of the cache and of a document.
std::string GroupKey(const OutputPage& page, DefinitionKind kind, const std::string& name, int dx,
                     int dy, const Canvas& canvas) {
    std::string key = "definition,";
    for (long long v :
         {static_cast<long long>(kind), static_cast<long long>(page.edition),
          static_cast<long long>(page.pdf), static_cast<long long>(page.pageWidth),
          static_cast<long long>(page.pageHeight), static_cast<long long>(page.pageWidthMm),
          static_cast<long long>(dx), static_cast<long long>(dy)})
        AppendField(key, v);
    // Each object sets the pen, the brush and the font it draws with, all but these.
    const Font& font = canvas.font;
    for (long long v :
         {static_cast<long long>(font.pixelsPerInch), static_cast<long long>(font.escapement),
          static_cast<long long>(font.averageWidth)})
        AppendField(key, v);
    key += std::to_string(page.programDir.size()) + ':' + page.programDir + ',';
    key += name;
    return key;
}

}  // namespace

const GraphicDefinition* DefinitionCache::Find(const OutputPage& page, DefinitionKind kind,
                                               const std::string& name) {
    const double unitsPerMm =
        page.pageWidthMm > 0 ? static_cast<double>(page.pageWidth) / page.pageWidthMm : 0;
    auto key = std::make_tuple(kind, name, unitsPerMm, page.edition, page.programDir);
    auto it = loaded_.find(key);
    if (it == loaded_.end()) it = loaded_.emplace(std::move(key), Load(page, kind, name)).first;
    return it->second.get();
}

double DrawDefinition(const OutputPage& page, DefinitionKind kind, const std::string& name,
                      std::uint16_t x, std::uint16_t y, bool anchored, Canvas& canvas,
                      Rect& lastRect) {
    const CanvasStateGuard guard(canvas);
    lastRect = {};

    // Output never touches the designer's definition: it loads one of its own.
    std::unique_ptr<GraphicDefinition> own;
    const GraphicDefinition* def = nullptr;
    if (page.definitions) {
        def = page.definitions->Find(page, kind, name);
    } else {
        own = Load(page, kind, name);
        def = own.get();
    }
    if (!def) return 0;

    // A definition larger than the page is taken as large as the page.
    double height = def->DefinitionHeight, width = def->DefinitionWidth;
    if (def->UnitsPerMm > 0) {
        height = std::clamp(height, 0.0, page.pageHeight / def->UnitsPerMm / 10);
        width = std::clamp(width, 0.0, page.pageWidthMm / 10.0);
    }
    const int h = def->CmToUnits(height);
    const int a =
        kind == DefinitionKind::GraphicElement ? def->CmToUnits(width) : page.pageWidth - x;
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
                dx = x - def->MmToUnits(static_cast<double>(RoundHalfEven(width * 5)));
                dy = y - h;
            } else {
                dx = x - a;
                dy = y;
            }
            break;
    }
    lastRect = Rect{x, y, x + a, y + h};

    if (canvas.BeginGroup(GroupKey(page, kind, name, dx, dy, canvas))) return height;
    DrawTarget target;
    target.edition = page.edition;
    target.designMode = false;
    target.pdf = page.pdf;
    target.unitsPerMm = def->UnitsPerMm;
    target.centringWidth = page.pageWidth;
    target.pictures = page.pictures;
    for (const auto& obj : def->objects) {
        TPaintObj o = *obj;
        o.X1 += dx;
        o.X2 += dx;
        o.Y1 += dy;
        o.Y2 += dy;
        DrawObject(target, canvas, o, false);
    }
    canvas.EndGroup();
    return height;
}

}  // namespace tisk
