#pragma once

#include <QFont>
#include <cstdint>
#include <string>

#include "platform/qt_text.h"

namespace tisk {

// The screen's pixels for a point size (96 per inch, as the windows were laid out).
int PointsToPixels(int points);

// A code page 1250 face name at a pixel height, as the platform resolves the face, with the
// style bits of font sets (bold, italic, underline, strike-out).
QFont ScreenFont(const std::string& face, int pixelHeight, std::uint8_t style = 0);

}  // namespace tisk
