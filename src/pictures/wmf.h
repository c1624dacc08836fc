#pragma once

#include <memory>
#include <string_view>

#include "pictures/metafile.h"

namespace tisk {

// The records of a Windows metafile, placeable (with its box and units an inch) or not (its
// size then comes from the first window extent it sets); null when its header is not one or it
// has no size.
std::shared_ptr<Metafile> ReadWmf(std::string_view bytes);

}  // namespace tisk
