#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_catalog.h"
#include "modal_dialogs.h"
#include "render_setup.h"

class QScreen;

namespace tisk::test {

// The process's QApplication on the offscreen platform with three screens: "wide" (1280 x 800),
// "narrow" (640 x 480), both at 96 dpi, and "design" (1600 x 1000) and "small120" (680 x 500) at
// the 120 dpi the designer was laid out for. Qt's own scaling is off, so dots per inch are what the
// screens say.
void EnsureWidgetsApp();
QScreen* ScreenNamed(const QString& name);

// A fixed list of font families.
class FakeFonts : public FontCatalog {
  public:
    std::vector<FontFamily> families;
    std::vector<FontFamily> Families() override { return families; }
};

// A file for tests: a small picture in a format the designer reads.
void WriteBmp(const std::string& path, int width, int height);

}  // namespace tisk::test
