#pragma once

#include <memory>

#include "canvas/picture_loader.h"

namespace tisk {

// Pictures by the upper-cased extension of their file: JPEG (".JPG", ".JPEG") through libjpeg,
// bitmaps (".BMP", transparent on their bottom-left pixel's colour) and icons (".ICO", with their
// own transparency) by decoders of our own, and metafiles (".EMF", ".WMF") as vector pictures
// of their records (pictures/metafile.h); other types give nullptr. A decoded picture is kept
// while its file keeps its stamp (core/files.h), so every page that shows it gets the same
// Picture.
std::unique_ptr<PictureLoader> MakePictureLoader();

}  // namespace tisk
