#include "render/barcode.h"

namespace tisk {

void DrawBarcode(RenderContext&, const TiskData&, std::uint8_t, std::uint8_t, const std::string&) {}

}  // namespace tisk
