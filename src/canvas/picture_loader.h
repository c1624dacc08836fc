#pragma once

#include <string>

#include "canvas/canvas.h"

namespace tisk {

// Reads picture files for graphic definitions. A file that is missing or cannot be decoded
// gives nullptr.
class PictureLoader {
  public:
    virtual ~PictureLoader() = default;
    virtual PicturePtr Load(const std::string& path) = 0;
};

}  // namespace tisk
