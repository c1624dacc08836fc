#include "render/ean.h"

namespace tisk {

void DrawEan13(RenderContext&, const TiskData&, std::uint8_t, std::uint8_t, const std::string&) {}

}  // namespace tisk
