#include "render/text.h"

namespace tisk {

TSavedFont SaveFont(const Canvas&) { return {}; }
void RestoreFont(RenderContext&, const TSavedFont&) {}
PrintMode ActiveMode(const RenderState&) { return PrintMode::NonCondensed; }
void SelectPrintFont(RenderContext&, int, bool) {}
void SetPrintMode(RenderContext&, PrintMode, bool) {}
void ApplyCustomFont(RenderContext&) {}
void SetCustomFont(RenderContext&, std::uint8_t, const std::string&) {}
int BasePrintFontSize(const RenderContext&) { return 0; }
int BaseTextHeight(RenderContext&) { return 0; }
void SetFontSize(RenderContext&, int) {}
void SetBoldStyle(RenderContext&, bool) {}
void SetItalic(RenderContext&, bool) {}
void SetFixedPitch(RenderContext&, int) {}
int CharCellWidth(RenderContext&, unsigned char) { return 0; }
void DrawCellChar(RenderContext&, int, int, unsigned char, unsigned char) {}
void DrawTextSegment(RenderContext&, TiskData, const TiskData*) {}
bool IsLinkText(const std::string&, Edition) { return false; }

}  // namespace tisk
