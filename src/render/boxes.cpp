#include "render/boxes.h"

namespace tisk {

void SetTablePen(RenderContext&) {}
void DrawRule(RenderContext&, int, int, int, int) {}
bool IsBoxShape(unsigned char) { return false; }
void DrawBoxChar(RenderContext&, int, int, unsigned char, unsigned char) {}
void DrawRoundedCorner(RenderContext&, int, int, int, int) {}
void DrawDashedBar(RenderContext&, int, int, int) {}
void DrawSingleRule(RenderContext&, const TiskData&, std::uint8_t) {}
void DrawDoubleRule(RenderContext&, const TiskData&, std::uint8_t) {}

}  // namespace tisk
