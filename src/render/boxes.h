#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/render_context.h"

namespace tisk {

void SetTablePen(RenderContext& ctx);
// A straight line with the table pen, with the double line or grey under-stroke of
// horizontal rules: the under-stroke goes under a rule at or above `tableTop`, the row of the
// last box's bottom border (TableTopY).
void DrawRule(RenderContext& ctx, int x1, int y1, int x2, int y2, std::int32_t tableTop);
// True when the code is drawn as a shape (or as nothing, code 0); false for codes printed as
// glyphs (9, 10, 13, 21 and other codes below 24 without a shape), which the caller draws.
bool IsBoxShape(unsigned char code);
// Draws the shape of a box code in its cell of `line` as the table of shapes says, and leaves
// TableTopY, SeparatorY and LastBoxStraight as the code leaves them; does nothing for glyph
// codes.
void DrawBoxChar(RenderContext& ctx, int line, int column, unsigned char code, unsigned char next);
// The codes that stand for box-drawing characters, with the character each stands for.
struct BoxCharacter {
    unsigned char code;
    std::string_view character;  // UTF-8
};
std::vector<BoxCharacter> BoxCharacters();
// The four rounded corners of a table.
enum class Corner { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3 };  // ┌ └ ┐ ┘
// A rounded corner with its corner point at (x, y), in the cell row of `line`; its arms are
// rules below the table top `tableTop`.
void DrawRoundedCorner(RenderContext& ctx, int line, int x, int y, Corner kind,
                       std::int32_t tableTop);
void DrawDashedBar(RenderContext& ctx, int x, int y1, int y2);
// The rule sequences: n is the raw byte of the sequence.
void DrawSingleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n);
void DrawDoubleRule(RenderContext& ctx, const TiskData& segment, std::uint8_t n);

}  // namespace tisk
