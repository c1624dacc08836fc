#pragma once

#include <memory>
#include <string_view>

#include "pictures/metafile.h"

namespace tisk {

// Whether the bytes begin with an enhanced metafile's header.
bool IsEmf(std::string_view bytes);
// The records of an enhanced metafile; null when its header is not one.
std::shared_ptr<Metafile> ReadEmf(std::string_view bytes);

}  // namespace tisk
