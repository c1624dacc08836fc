#pragma once

#include <memory>

#include "canvas/picture_loader.h"

namespace tisk {

// Pictures by file type: JPEG through libjpeg, bitmaps (transparent on their bottom-left
// pixel's colour) and icons (with their own alpha) through QImage; metafiles and other types
// give nullptr. A decoded picture is kept while its file keeps its size and modification time,
// so every page that shows it gets the same Picture.
std::unique_ptr<PictureLoader> MakePictureLoader();

}  // namespace tisk
