#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tisk {

// One scalable font family the printer path can use.
struct FontFamily {
    std::string name;  // code page 1250, as stored in font sets and definitions
    // 238 (Central European) when the family covers every letter of code page 1250, else 0.
    unsigned char charset = 0;
};

// The font families offered in font and text dialogs. Tests replace it.
class FontCatalog {
  public:
    virtual ~FontCatalog() = default;
    // Scalable families, each once, sorted by name with letter case ignored.
    virtual std::vector<FontFamily> Families() = 0;
};

// The scalable families that fontconfig knows (the printer's fonts here). Families whose names
// code page 1250 cannot hold are left out.
std::unique_ptr<FontCatalog> MakeSystemFontCatalog();

}  // namespace tisk
