#include "settings/screen_text.h"

#include "canvas/canvas.h"
#include "core/cp1250.h"
#include "core/numbers.h"
#include "platform/fonts.h"

namespace tisk {

QString FromCp1250(std::string_view cp1250) {
    return QString::fromStdString(Cp1250ToUtf8(cp1250));
}

std::optional<std::string> ToCp1250(const QString& text) {
    const std::string utf8 = text.toStdString();
    std::string cp1250 = Utf8ToCp1250(utf8);
    // Characters without a place become '?', which the round trip gives away.
    if (Cp1250ToUtf8(cp1250) != utf8) return std::nullopt;
    return cp1250;
}

int PointsToPixels(int points) {
    return MulDiv(points, 96, 72);
}

QFont ScreenFont(const std::string& face, int pixelHeight, std::uint8_t style) {
    const FontFace resolved = ResolveFace(face);
    QFont font(QString::fromStdString(resolved.family));
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setBold((style & kBold) || resolved.bold);
    font.setItalic(style & kItalic);
    font.setUnderline(style & kUnderline);
    font.setStrikeOut(style & kStrikeOut);
    return font;
}

}  // namespace tisk
