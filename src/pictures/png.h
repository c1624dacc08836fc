#pragma once

#include <memory>
#include <string_view>

#include "canvas/canvas.h"

namespace tisk {

// A PNG file through libpng, with its alpha. Null when the data is damaged or the picture too
// large.
std::shared_ptr<Picture> DecodePng(std::string_view data);

}  // namespace tisk
