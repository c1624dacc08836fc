#pragma once

#include <cstdint>
#include <string>

#include "render/render_context.h"

namespace tisk {

// EAN-13, UPC-A or EAN-8 at the segment's column and line; other lengths print as text.
// `data` is the 13-byte field with trailing blanks removed.
void DrawEan13(RenderContext& ctx, const TiskData& segment, std::uint8_t w, std::uint8_t h,
               const std::string& data);

}  // namespace tisk
