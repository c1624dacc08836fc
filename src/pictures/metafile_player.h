#pragma once

#include "canvas/canvas.h"
#include "pictures/metafile.h"

namespace tisk {

// Plays the records onto the canvas, the metafile stretched into the target rectangle; the
// canvas keeps its pen, brush and font.
void PlayMetafile(const Metafile& metafile, Canvas& canvas, const Rect& target);

}  // namespace tisk
