#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tisk {

// Code page 1250 text on screen.
QString FromCp1250(std::string_view cp1250);
// Screen text as code page 1250; nullopt when a character has no place in it.
std::optional<std::string> ToCp1250(const QString& text);

// The screen's pixels for a point size (96 per inch, as the windows were laid out).
int PointsToPixels(int points);

// A code page 1250 face name at a pixel height, as the platform resolves the face, with the
// style bits of font sets (bold, italic, underline, strike-out).
QFont ScreenFont(const std::string& face, int pixelHeight, std::uint8_t style = 0);

}  // namespace tisk
