#pragma once

#include <memory>
#include <string>

#include "canvas/canvas.h"

namespace tisk {

// A JPEG file through libjpeg, opaque; the file is kept in the picture for devices that store it
// as it is. Null when the data is damaged or the picture too large.
std::shared_ptr<Picture> DecodeJpeg(std::string data);

}  // namespace tisk
