#pragma once

#include <string>

#include "render/qr_list.h"
#include "render/render_context.h"

namespace tisk {

// The QR codes of the job's QR list that belong to the current page; the list file is read at
// the job's first page when the job has not read it.
void DrawPageQrCodes(RenderContext& ctx);
// The symbol as a picture of `size` pixels a module; nullptr when the text cannot be encoded.
PicturePtr MakeQrBitmap(const std::string& text, int margin, int size, int level);
void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle);

}  // namespace tisk
