#include "config/font_set.h"

namespace tisk {

FontEntry FontSet::Entry(PrintMode, FontVariant) const { return {}; }
void FontSet::SetEntry(PrintMode, FontVariant, const FontEntry&) {}
double FontSet::OldHeaderHeight() const { return 0; }
double FontSet::OldFooterHeight() const { return 0; }
void PrintFonts::LoadFrom(const FontSet&) {}
void PrintFonts::StoreInto(FontSet&) const {}
void FillDefaultFonts(FontSet&, const char*, int, int, int, int, std::uint8_t) {}
void FillDefaultFontSet(FontSet&, int) {}
void LoadFontSet(FontSetState& state, const std::string&, const std::string&) { state.loaded = true; }
void SaveFontSet(FontSet&, const std::string&, const std::string&) {}
std::string FontSetPath(const std::string& programDir, const std::string& name) {
    return programDir + name + ".FON";
}

}  // namespace tisk
