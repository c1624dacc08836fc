#pragma once

#include <cstdint>
#include <string>

#include "render/render_context.h"

namespace tisk {

// Code 128 at the segment's position, or along the right page edge (w = 0, or w = h = 32).
void DrawBarcode(RenderContext& ctx, const TiskData& segment, std::uint8_t w, std::uint8_t h,
                 const std::string& data);

}  // namespace tisk
