#pragma once

#include <memory>
#include <string_view>

#include "canvas/canvas.h"

namespace tisk {

// An icon file: its best image (the largest, then the deepest), bitmap or PNG, with its own
// transparency. Null when there is no image that can be decoded.
std::shared_ptr<Picture> DecodeIcon(std::string_view data);

}  // namespace tisk
