#include "render/qr.h"

namespace tisk {

void DrawPageQrCodes(RenderContext&) {}
PicturePtr MakeQrBitmap(const std::string&, int, int, int) { return nullptr; }
void DrawRotatedText(Canvas&, int, int, const std::string&, int) {}

}  // namespace tisk
