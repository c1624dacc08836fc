#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/record.h"
#include "core/status.h"

namespace tisk {

enum class PrintMode { NonCondensed = 0, Condensed = 1, Mini = 2, Special = 3 };
enum class FontVariant { Normal = 0, Bold = 1, Large = 2 };

// One font of a font set (51 bytes in the file).
struct FontEntry {
    std::string Name;  // code page 1250, at most 40
    std::int32_t Size = 0;
    std::int32_t Color = 0;
    std::uint8_t Style = 0;
    std::uint8_t Charset = 0;
    bool operator==(const FontEntry&) const = default;
};

// The font-set buffer: the 1471-byte image of a .FON file.
struct FontSet {
    static constexpr std::size_t kSize = 1471;
    std::array<std::uint8_t, kSize> bytes{};

    FontEntry Entry(PrintMode mode, FontVariant variant) const;
    void SetEntry(PrintMode mode, FontVariant variant, const FontEntry& entry);
    double OldHeaderHeight() const;
    double OldFooterHeight() const;
    bool LargeFontsConverted() const;
    bool BoldFontsConverted() const;
};

// Where the fields of a font and of a set lie: the one description that reads and writes them.
std::vector<RecordField> FontEntryLayout();
std::vector<RecordField> FontSetLayout();

// The twelve font objects the renderer selects from and the font-set editor shows; loaded from
// the buffer after every load.
class PrintFonts {
  public:
    const Font& Get(PrintMode mode, FontVariant variant) const {
        return fonts_[static_cast<int>(mode) * 3 + static_cast<int>(variant)];
    }
    Font& Get(PrintMode mode, FontVariant variant) {
        return fonts_[static_cast<int>(mode) * 3 + static_cast<int>(variant)];
    }
    // Sets every font from the buffer's entries.
    void LoadFrom(const FontSet& set);
    // Writes every font back into the buffer (the editor's confirmation).
    void StoreInto(FontSet& set) const;

  private:
    std::array<Font, 12> fonts_{};
};

inline constexpr const char* kDefaultFontSetNames[4] = {
    "Sada p\xEDsem - Alfa", "Sada p\xEDsem - Sigma", "Sada p\xEDsem - Omega",
    "Sada p\xEDsem - NewsGothic"};

// The current font set of the process: the buffer, the twelve fonts and FontSetLoaded.
struct FontSetState {
    FontSet buffer;
    PrintFonts fonts;
    bool loaded = false;  // FontSetLoaded
};

// Fills the buffer's entries with defaults: all twelve with a face name, only the S entries
// when `faceName` is null. Colours are never written.
void FillDefaultFonts(FontSet& set, const char* faceName, int nNormal, int nBold, int cNormal,
                      int cBold, std::uint8_t charset);
// Fills the buffer with the defaults of the default set number `index` (0 Alfa .. 3 NewsGothic).
void FillDefaultFontSet(FontSet& set, int index);

// Makes <programDir><name>.FON the current font set, with the defaults and conversions of
// loading, and pushes it into the twelve fonts. `name` is code page 1250.
void LoadFontSet(FontSetState& state, const std::string& programDir, const std::string& name);
// Writes the buffer (reserved bytes zeroed, both conversion flags set). A failure leaves the
// previous file as it was.
Status SaveFontSet(FontSet& set, const std::string& programDir, const std::string& name);

// The path of a font-set file in the program directory; empty when the name is not a plain
// file name.
std::string FontSetPath(const std::string& programDir, const std::string& name);

// Writes the buffer as it is to `path` through a temporary file renamed into place, so a reader
// never sees half a set. A file without any write permission is left alone.
Status WriteFontSetFile(const std::string& path, const FontSet& set);

}  // namespace tisk
