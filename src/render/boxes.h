#pragma once

#include <cstdint>

#include "render/render_context.h"

namespace tisk {

void SetTablePen(RenderContext& ctx);
// A straight line with the table pen, with the double line or grey under-stroke of
// horizontal rules.
void DrawRule(RenderContext& ctx, int x1, int y1, int x2, int y2);
// True when the code is drawn as a shape (or as nothing, code 0); false for codes printed as
// glyphs (9, 10, 13, 21 and other codes below 24 without a shape), which the caller draws.
bool IsBoxShape(unsigned char code);
// Draws the shape of a box code in its cell of `line`; does nothing for glyph codes.
void DrawBoxChar(RenderContext& ctx, int line, int column, unsigned char code, unsigned char next);
// The four rounded corners of a table.
enum class Corner { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };  // ┌ └ ┐ ┘
// A rounded corner with its corner point at (x, y), in the cell row of `line`.
void DrawRoundedCorner(RenderContext& ctx, int line, int x, int y, Corner kind);
void DrawDashedBar(RenderContext& ctx, int x, int y1, int y2);
// The rule sequences: n is the raw byte of the sequence.
void DrawSingleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n);
void DrawDoubleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n);

}  // namespace tisk
