#pragma once

#include <string_view>

#include "canvas/canvas.h"
#include "canvas/picture_loader.h"
#include "core/edition.h"
#include "definitions/definition.h"

namespace tisk {

// What drawing reads besides the object: the target and how it differs from the designer.
struct DrawTarget {
    Edition edition = Edition::Full;
    bool designMode = false;
    bool pdf = false;       // the output is a PDF document
    double unitsPerMm = 1;  // canvas units per millimetre
    int centringWidth = 0;  // designer window width, or the page width on output
    PictureLoader* pictures = nullptr;
    // Classic edition, measure pass: the designer surface's width in pixels and the page width
    // of the designer's printer in device units.
    int surfaceWidth = 0, printerPageWidth = 0;
};

// Font sizes beyond this are taken as this, whatever a file holds.
constexpr int kMaxFontPoints = 1000;

// Draws one object. `measure` is set for an object the designer has just created: the natural
// size of a picture is recorded. Derived fields of the object are updated; the canvas keeps the
// pen, brush and font the object needed.
void DrawObject(const DrawTarget& target, Canvas& canvas, TPaintObj& obj, bool measure);
// The text word by word from (x, y), link words in navy.
void DrawTextWords(const DrawTarget& target, Canvas& canvas, int x, int y, std::string_view text);
// A web or mail address; only ever true on PDF output.
bool IsLinkWord(const DrawTarget& target, std::string_view word);

}  // namespace tisk
