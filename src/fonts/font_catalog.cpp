/*
 * Lists the installed scalable font families through fontconfig, with names in code page 1250.
 * Each call queries afresh, merges the faces of a family into one entry and marks it with charset
 * 238 if a face covers the whole code page.
 */
#include "fonts/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {
namespace {

// Whether `charset` holds every character that code page 1250 defines.
bool CoversCp1250(FcCharSet* charset) {
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        const char32_t c = Cp1250ToUnicode(static_cast<unsigned char>(byte));
        // Skips undefined bytes and those from 0x7F to 0x9F that map to control characters; a font
        // need not have them.
        if (c == 0 || c == 0xFFFD || (byte >= 0x7F && byte < 0xA0 && c < 0xA0)) continue;
        if (!FcCharSetHasChar(charset, static_cast<FcChar32>(c))) return false;
    }
    return true;
}

class SystemFontCatalog : public FontCatalog {
  public:
    std::vector<FontFamily> Families() override {
        FcInit();
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);

        // A family is listed once; it covers the code page when any of its faces does.
        std::map<std::pair<std::u32string, std::string>, FontFamily> byKey;
        // A failed query gives no set, and the result is then empty.
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
            const std::string utf8 = reinterpret_cast<const char*>(family);
            const std::string name = Utf8ToCp1250(utf8);
            // Drops names that do not survive conversion to the code page and back, since the name
            // could no longer identify the font.
            if (name.empty() || Cp1250ToUtf8(name) != utf8) continue;
            FcCharSet* charset = nullptr;
            const bool covers =
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
                CoversCp1250(charset);
            // The folded name comes first in the key, so it sets the order of the result; the
            // exact name keeps different spellings apart.
            FontFamily& entry = byKey[{FoldFileName(utf8), name}];
            entry.name = name;
            // Only ever set, so a later face with fewer characters does not undo it.
            if (covers) entry.charset = 238;
        }
        // The family strings belong to the set; the entries hold copies by now.
        if (set) FcFontSetDestroy(set);

        std::vector<FontFamily> families;
        families.reserve(byKey.size());
        for (auto& [key, family] : byKey) families.push_back(std::move(family));
        return families;
    }
};

}  // namespace

std::unique_ptr<FontCatalog> MakeSystemFontCatalog() {
    return std::make_unique<SystemFontCatalog>();
}

}  // namespace tisk
