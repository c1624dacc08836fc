#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "canvas/canvas.h"
#include "canvas/notifier.h"
#include "canvas/picture_loader.h"
#include "core/edition.h"
#include "definitions/definition.h"

namespace tisk {

class DefinitionCache;

// The output page a definition is drawn on.
struct OutputPage {
    Edition edition = Edition::Full;
    bool pdf = false;
    int pageWidth = 0, pageHeight = 0;  // device units
    std::uint16_t pageWidthMm = 0;
    std::string programDir;  // ends with '/'
    PictureLoader* pictures = nullptr;
    // Where the definitions of the job are kept once read; null: read at every drawing.
    DefinitionCache* definitions = nullptr;
    // Told of a definition or picture that is not found or cannot be read, and of a picture's
    // records that are not drawn, at each load; may be null.
    Notifier* notifier = nullptr;
};

// The definitions one job draws, each file read at its first drawing and kept for the rest of
// the job (a header and a footer on every page), also when there is no such file: what is
// missing is told once a job.
class DefinitionCache {
  public:
    // The definition loaded for the page, or null when no file holds it.
    const GraphicDefinition* Find(const OutputPage& page, DefinitionKind kind,
                                  const std::string& name);

  private:
    std::map<std::tuple<DefinitionKind, std::string, double, Edition, std::string>,
             std::unique_ptr<const GraphicDefinition>>
        loaded_;
};

// Draws the named definition at (x, y), loaded into an instance of its own (or taken from the
// page's cache); returns its height in centimetres, 0 when it has no file. `lastRect` becomes
// LastDefinitionRect. The canvas's pen, brush and font are the same afterwards. The drawing is
// one group of the canvas (Canvas::BeginGroup), named by all it depends on, so a device keeps a
// definition drawn alike on many pages once. `name` is code page 1250.
double DrawDefinition(const OutputPage& page, DefinitionKind kind, const std::string& name,
                      std::uint16_t x, std::uint16_t y, bool anchored, Canvas& canvas,
                      Rect& lastRect);

}  // namespace tisk
