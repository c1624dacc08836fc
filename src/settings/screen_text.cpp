/*
 * Turns point sizes and font-set styles into fonts for the screen.
 */
#include "settings/screen_text.h"

#include "canvas/canvas.h"
#include "core/numbers.h"
#include "platform/fonts.h"

namespace tisk {

int PointsToPixels(int points) {
    // 9 points give 9 × 96 / 72 = 12 pixels.
    return MulDiv(points, 96, 72);
}

QFont ScreenFont(const std::string& face, int pixelHeight, std::uint8_t style) {
    const FontFace resolved = ResolveFace(face);
    QFont font(QString::fromStdString(resolved.family));
    // Qt accepts only pixel sizes above zero, so smaller values become 1.
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    // The resolved face may itself ask for bold, even without the style bit.
    font.setBold((style & kBold) || resolved.bold);
    font.setItalic(style & kItalic);
    font.setUnderline(style & kUnderline);
    font.setStrikeOut(style & kStrikeOut);
    return font;
}

}  // namespace tisk
