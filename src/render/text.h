#pragma once

#include <cstdint>
#include <string>

#include "render/metrics.h"
#include "render/render_context.h"

namespace tisk {

// The canvas font as SaveFont keeps it.
struct TSavedFont {
    std::string name;  // at most 40
    int height = 0;
    int size = 0;
    std::uint8_t style = 0;
    Color color = kBlack;
    std::uint8_t charset = 0;
};

TSavedFont SaveFont(const Canvas& canvas);
// Full edition: the brush is left solid white afterwards.
void RestoreFont(RenderContext& ctx, const TSavedFont& saved);

// The active print mode from the mode flags.
PrintMode ActiveMode(const RenderState& state);
// The variant's font of the active mode; on false: back to the mode's normal font.
void SelectPrintFont(RenderContext& ctx, FontVariant variant, bool on);
// ESC "C", "M", "S": sets the mode flag, then the mode's normal font.
void SetPrintMode(RenderContext& ctx, PrintMode mode, bool on);
void ApplyCustomFont(RenderContext& ctx);
// ESC "F": the size byte and the 45-byte name field.
void SetCustomFont(RenderContext& ctx, std::uint8_t size, const std::string& nameField);
int BasePrintFontSize(const RenderContext& ctx);
int BaseTextHeight(RenderContext& ctx);
void SetFontSize(RenderContext& ctx, int points);
void SetBoldStyle(RenderContext& ctx, bool on);
void SetItalic(RenderContext& ctx, bool on);
void SetFixedPitch(RenderContext& ctx, int mm);

int CharCellWidth(RenderContext& ctx, unsigned char ch);
// One character centred in its cell on the segment's line, or a box character.
void DrawCellChar(RenderContext& ctx, int line, int column, unsigned char ch, unsigned char next);
// Draws one text segment; `next` is the segment after it on the page, or null. The drawn
// segment, with the column it was drawn at, becomes PrevSegment; a segment with nothing to draw
// or taken by the document number does not.
void DrawTextSegment(RenderContext& ctx, TiskData segment, const TiskData* next);

// Link test of the text path: "http://", "www.", or an e-mail-like "@" word.
bool IsLinkText(const std::string& text, Edition edition);

}  // namespace tisk
