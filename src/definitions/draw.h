#pragma once

#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/picture_loader.h"
#include "core/edition.h"
#include "definitions/definition.h"

namespace tisk {

// The output page a definition is drawn on.
struct OutputPage {
    Edition edition = Edition::Full;
    bool pdf = false;
    int pageWidth = 0, pageHeight = 0;  // device units
    std::uint16_t pageWidthMm = 0;
    std::string programDir;  // ends with '/'
    PictureLoader* pictures = nullptr;
};

// Loads the named definition into an instance of its own and draws it at (x, y); returns its
// height in centimetres, 0 when it has no file. `lastRect` becomes LastDefinitionRect. The
// canvas's pen, brush and font are the same afterwards. `name` is code page 1250.
double DrawDefinition(const OutputPage& page, DefinitionKind kind, const std::string& name,
                      std::uint16_t x, std::uint16_t y, bool anchored, Canvas& canvas,
                      Rect& lastRect);

}  // namespace tisk
