#pragma once

#include <cstdint>
#include <string>

#include "render/render_context.h"

namespace tisk {

// The QR codes of the job's QR list file that belong to the current page.
void DrawPageQrCodes(RenderContext& ctx);
// The symbol as a picture of `size` pixels a module; nullptr when the text cannot be encoded.
PicturePtr MakeQrBitmap(const std::string& text, int margin, int size, int level);
void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle);

}  // namespace tisk
