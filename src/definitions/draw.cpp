/*
 * Draws a stored header, footer, banner or graphic element on an output page. DrawDefinition takes
 * the loaded definition from the page's cache, or loads one for this call, limits its size to the
 * page, works out an offset for its kind and passes shifted copies of its objects to DrawObject.
 * Problems are reported while loading, so a cached definition is drawn again without repeating
 * them. The objects are drawn inside a canvas group whose key is built from the inputs that shape
 * the result.
 */
#include "definitions/draw.h"

#include <algorithm>
#include <vector>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "definitions/draw_object.h"

namespace tisk {
namespace {

// Gives the canvas its pen, brush and font back however drawing ends.
class CanvasStateGuard {
  public:
    // The state is copied by value, but the canvas is held by reference and must outlive the
    // guard.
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

const char* KindName(DefinitionKind kind) {
    switch (kind) {
        case DefinitionKind::Header:
            return "header";
        case DefinitionKind::Footer:
            return "footer";
        case DefinitionKind::GraphicElement:
            return "graphic element";
        case DefinitionKind::Banner:
            return "banner";
    }
    // Reached by a value outside the four kinds, so a message still gets a usable noun.
    return "definition";
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With three items, i = 1 puts ", " and i = 2 puts " and " before the item; an empty list
        // gives an empty string.
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

// Tells what the definition a job names misses: its file, or the pictures it names.
void WarnOfLoad(const OutputPage& page, const GraphicDefinition& def, bool found) {
    // Without a notifier the pictures below are not loaded for checking either.
    if (!page.notifier) return;
    const std::string what =
        std::string(KindName(def.kind)) + " '" + Cp1250ToUtf8(def.DefinitionName) + "'";
    if (!found) {
        std::vector<std::string> paths;
        // The old path is tried before the new one, and the first that exists but cannot be read
        // ends the report. An empty path is skipped; if both are empty, the message blames the
        // name itself.
        for (const std::string& p : {def.OldDefinitionPath(), def.DefinitionPath()}) {
            if (p.empty()) continue;
            // There, but no file that can be read (a directory, a file without permission).
            if (StampOf(p).size >= 0) {
                page.notifier->Warn(what + " cannot be read: " + p);
                return;
            }
            paths.push_back(p);
        }
        if (paths.empty())
            page.notifier->Warn(what + " not found: the name is no file name of " + def.programDir);
        else
            page.notifier->Warn(what + " not found: looked for " + Listed(paths));
        return;
    }
    for (const MissingPicture& m : def.missingPictures)
        page.notifier->Warn("picture " + Cp1250ToUtf8(m.path) + " of " + what +
                            " not found: looked for " + Listed(m.lookedFor));
    if (!page.pictures) return;
    // Loads each picture as soon as the definition is loaded, so an unreadable one is told before
    // drawing starts. DrawPictureObject then leaves it out without a message.
    for (const auto& obj : def.objects) {
        if (obj->ObjType != kPictureObject) continue;
        const std::string path = Cp1250ToUtf8(obj->Text);
        const PicturePtr picture = page.pictures->Load(path);
        if (!picture)
            page.notifier->Warn("picture " + path + " of " + what + " cannot be read");
        else if (picture->vector && !picture->vector->Skipped().empty())
            page.notifier->Warn("picture " + path + " of " + what +
                                ": records not drawn: " + Listed(picture->vector->Skipped()));
    }
}

// Loads a definition for the page, as output (not the designer) loads it; null when no file
// holds it. What it misses is told.
std::unique_ptr<GraphicDefinition> Load(const OutputPage& page, DefinitionKind kind,
                                        const std::string& name) {
    auto def = std::make_unique<GraphicDefinition>();
    def->edition = page.edition;
    def->programDir = page.programDir;
    // The cast keeps the fraction: 2480 units over 210 mm give about 11.81, where integer division
    // would give 11. A page width of 0 mm gives 0, which DrawDefinition treats as "do not limit
    // the size".
    def->UnitsPerMm =
        page.pageWidthMm > 0 ? static_cast<double>(page.pageWidth) / page.pageWidthMm : 0;
    def->DesignMode = false;
    def->kind = kind;
    const bool found = def->LoadDefinition(name);
    // Runs before the null return, because a definition that was not found has to be told too; it
    // needs the kind and name set on def.
    WarnOfLoad(page, *def, found);
    if (!found) return nullptr;
    return def;
}

// The comma ends each number, so 1 followed by 23 cannot read the same as 12 followed by 3.
void AppendField(std::string& key, long long value) {
    key += std::to_string(value);
    key += ',';
}

// Everything a definition's drawing depends on besides its file, which stays the same for the
// life of the cache and of a document.
std::string GroupKey(const OutputPage& page, DefinitionKind kind, const std::string& name, int dx,
                     int dy, const Canvas& canvas) {
    // The offsets dx and dy go in rather than x, y and anchored, so calls that place the objects
    // alike share one key. The scale follows from the page width in units and in millimetres, both
    // included. Any new input that changes the drawing must be added here, or the canvas may reuse
    // a group that looks different.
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
    // The length in front marks where the directory ends, so directory and name cannot run into
    // each other. The name comes last and needs no length.
    key += std::to_string(page.programDir.size()) + ':' + page.programDir + ',';
    key += name;
    return key;
}

}  // namespace

const GraphicDefinition* DefinitionCache::Find(const OutputPage& page, DefinitionKind kind,
                                               const std::string& name) {
    const double unitsPerMm =
        page.pageWidthMm > 0 ? static_cast<double>(page.pageWidth) / page.pageWidthMm : 0;
    // The scale is computed as in Load, so pages of different resolution get separate entries. The
    // notifier and the picture loader are not part of the key: a hit reports nothing, whatever
    // notifier the page has.
    auto key = std::make_tuple(kind, name, unitsPerMm, page.edition, page.programDir);
    auto it = loaded_.find(key);
    // A null result is stored as well, which keeps a missing file from being searched for and
    // reported on every page. The cache owns the definition; the returned pointer stays valid
    // while the cache lives, since entries are not removed.
    if (it == loaded_.end()) it = loaded_.emplace(std::move(key), Load(page, kind, name)).first;
    return it->second.get();
}

double DrawDefinition(const OutputPage& page, DefinitionKind kind, const std::string& name,
                      std::uint16_t x, std::uint16_t y, bool anchored, Canvas& canvas,
                      Rect& lastRect) {
    const CanvasStateGuard guard(canvas);
    // Cleared first, so the caller gets an empty rectangle when no definition is found.
    lastRect = {};

    // Output never touches the designer's definition: it loads one of its own.
    std::unique_ptr<GraphicDefinition> own;
    // Points into the cache or to own, which keeps the definition alive until the function
    // returns.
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
        // Page units over units per millimetre over 10 give centimetres: 3508 units at 11.81 make
        // 29.7 cm, so a stored height of 40 cm becomes 29.7. The limited height is also what the
        // caller gets back.
        height = std::clamp(height, 0.0, page.pageHeight / def->UnitsPerMm / 10);
        width = std::clamp(width, 0.0, page.pageWidthMm / 10.0);
    }
    const int h = def->CmToUnits(height);
    // A graphic element is as wide as its own width; the other kinds reach from x to the right
    // edge of the page.
    const int a =
        kind == DefinitionKind::GraphicElement ? def->CmToUnits(width) : page.pageWidth - x;
    int dx = 0, dy = 0;
    switch (kind) {
        case DefinitionKind::Header:
            break;
        case DefinitionKind::Footer:
            // Puts the footer against the bottom edge: with a page of 3508 units and h = 300 the
            // objects move down by 3208. Here y plays no part.
            dy = page.pageHeight - h;
            break;
        case DefinitionKind::Banner:
            dy = y;
            break;
        case DefinitionKind::GraphicElement:
            if (anchored) {
                // Width in centimetres times 5 is half the width in millimetres, so 3 cm gives 15
                // mm. The element is centred on x and its bottom lies at y.
                dx = x - def->MmToUnits(static_cast<double>(RoundHalfEven(width * 5)));
                dy = y - h;
            } else {
                // Not anchored, the element has its right edge at x and its top at y.
                dx = x - a;
                dy = y;
            }
            break;
    }
    // Built from x and y as passed in, not from dx and dy, and set before the group starts so that
    // it is filled even when the objects are skipped.
    lastRect = Rect{x, y, x + a, y + h};

    // True means the objects need not be drawn again: the function leaves without EndGroup, but
    // still returns the height.
    if (canvas.BeginGroup(GroupKey(page, kind, name, dx, dy, canvas))) return height;
    DrawTarget target;
    target.edition = page.edition;
    target.designMode = false;
    target.pdf = page.pdf;
    target.unitsPerMm = def->UnitsPerMm;
    target.centringWidth = page.pageWidth;
    target.pictures = page.pictures;
    for (const auto& obj : def->objects) {
        // DrawObject changes the coordinates it is given, and the definition may be shared with
        // later pages, so a copy is shifted. Moving the original would add the offset again at
        // each drawing.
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
