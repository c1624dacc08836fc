/*
 * Keeps a font set as its raw 1471-byte file image and reaches the twelve entries in it by print
 * mode and variant. LoadFontSet fills the image from a file or from defaults, updates outdated
 * faces and then copies every entry into the Font objects. Those are a separate copy, so an edit
 * to them gets to the file only through StoreInto followed by a save. SaveFontSet marks the
 * conversions as done, while WriteFontSetFile writes the bytes untouched.
 */
#include "config/font_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/little_endian.h"
#include "core/real48.h"
#include "core/text.h"

namespace tisk {
namespace {

constexpr std::size_t kEntrySize = 51;
constexpr std::size_t kNameCapacity = 40;
constexpr std::size_t kOldHeaderHeight = 459;
constexpr std::size_t kOldFooterHeight = 465;
// The inline flag readers of FontSet spell out 624 and 625 themselves, so both places have to
// change together.
constexpr std::size_t kLargeConverted = 624;
constexpr std::size_t kBoldConverted = 625;
constexpr std::size_t kReserved = 626;

// The special-print entries come after the two old heights.
constexpr std::size_t kModeOffset[4] = {0, 153, 306, 471};

// A mode holds its three variants back to back: Special with Large gives 471 + 2 * 51 = 573, and
// that entry ends at byte 623, just before the first flag.
std::size_t EntryOffset(PrintMode mode, FontVariant variant) {
    return kModeOffset[static_cast<int>(mode)] + static_cast<std::size_t>(variant) * kEntrySize;
}

void SetDefault(FontSet& set, PrintMode mode, FontVariant variant, const char* name, int size,
                std::uint8_t style, std::uint8_t charset) {
    // Starts from the entry already in the buffer because defaults carry no colour: the old Color
    // is read and written back unchanged.
    FontEntry e = set.Entry(mode, variant);
    e.Name = name;
    e.Size = size;
    e.Style = style;
    e.Charset = charset;
    set.SetEntry(mode, variant, e);
}

constexpr PrintMode kModes[4] = {PrintMode::NonCondensed, PrintMode::Condensed, PrintMode::Mini,
                                 PrintMode::Special};
constexpr FontVariant kVariants[3] = {FontVariant::Normal, FontVariant::Bold, FontVariant::Large};

}  // namespace

FontEntry FontSet::Entry(PrintMode mode, FontVariant variant) const {
    // Within an entry the name takes 41 bytes, a length byte and up to 40 characters, so Size
    // starts at 41 and Color at 45. SetEntry has to use the same offsets.
    const std::uint8_t* p = bytes.data() + EntryOffset(mode, variant);
    FontEntry e;
    e.Name = ReadPString(p, kNameCapacity);
    e.Size = ReadLeI32(p + 41);
    e.Color = ReadLeI32(p + 45);
    e.Style = p[49];
    e.Charset = p[50];
    return e;
}

void FontSet::SetEntry(PrintMode mode, FontVariant variant, const FontEntry& entry) {
    std::uint8_t* p = bytes.data() + EntryOffset(mode, variant);
    WritePString(p, kNameCapacity, entry.Name);
    WriteLeI32(p + 41, entry.Size);
    WriteLeI32(p + 45, entry.Color);
    p[49] = entry.Style;
    p[50] = entry.Charset;
}

double FontSet::OldHeaderHeight() const {
    return ReadReal48(bytes.data() + kOldHeaderHeight);
}
double FontSet::OldFooterHeight() const {
    return ReadReal48(bytes.data() + kOldFooterHeight);
}

void PrintFonts::LoadFrom(const FontSet& set) {
    for (PrintMode mode : kModes) {
        for (FontVariant variant : kVariants) {
            const FontEntry e = set.Entry(mode, variant);
            Font& f = Get(mode, variant);
            f.name = e.Name;
            f.SetSize(e.Size);
            f.style = e.Style;
            f.color = e.Color;
            f.charset = e.Charset;
        }
    }
}

// Overwrites just the twelve entries; the old heights, the flags and the reserved bytes stay as
// the buffer had them.
void PrintFonts::StoreInto(FontSet& set) const {
    for (PrintMode mode : kModes) {
        for (FontVariant variant : kVariants) {
            const Font& f = Get(mode, variant);
            FontEntry e;
            e.Name = f.name;
            e.Size = f.Size();
            e.Color = f.color;
            e.Style = f.style;
            e.Charset = f.charset;
            set.SetEntry(mode, variant, e);
        }
    }
}

void FillDefaultFonts(FontSet& set, const char* faceName, int nNormal, int nBold, int cNormal,
                      int cBold, std::uint8_t charset) {
    using M = PrintMode;
    using V = FontVariant;
    // The arguments reach only Normal and Bold of NonCondensed and Condensed; the Large, Mini and
    // Special entries have fixed fonts.
    if (faceName) {
        SetDefault(set, M::NonCondensed, V::Normal, faceName, nNormal, 0, charset);
        SetDefault(set, M::NonCondensed, V::Bold, faceName, nBold, kBold, charset);
        SetDefault(set, M::NonCondensed, V::Large, "Tahoma", 13, kBold, 238);
        SetDefault(set, M::Condensed, V::Normal, faceName, cNormal, 0, charset);
        SetDefault(set, M::Condensed, V::Bold, faceName, cBold, kBold, charset);
        SetDefault(set, M::Condensed, V::Large, "Tahoma", 12, kBold, 238);
        SetDefault(set, M::Mini, V::Normal, "MS Sans Serif", 7, 0, 238);
        SetDefault(set, M::Mini, V::Bold, "MS Sans Serif", 7, kBold, 238);
        SetDefault(set, M::Mini, V::Large, "Tahoma", 11, kBold, 238);
    }
    SetDefault(set, M::Special, V::Normal, "MS Sans Serif", 7, 0, 238);
    SetDefault(set, M::Special, V::Bold, "MS Sans Serif", 7, kBold, 238);
    SetDefault(set, M::Special, V::Large, "Tahoma", 13, kBold, 238);
}

void FillDefaultFontSet(FontSet& set, int index) {
    switch (index) {
        case 0:
            FillDefaultFonts(set, "Molit Font - Alfa", 10, 10, 8, 8, 238);
            break;
        case 1:
            FillDefaultFonts(set, "Molit Font - Sigma", 11, 11, 8, 8, 238);
            break;
        case 2:
            FillDefaultFonts(set, "Molit Font - Omega", 12, 12, 9, 9, 238);
            break;
        case 3:
            FillDefaultFonts(set, "News Gothic CnCE", 10, 11, 8, 9, 2);
            break;
        default:
            break;
    }
}

std::string FontSetPath(const std::string& programDir, const std::string& name) {
    // The empty path makes LoadFontSet fall back to defaults, but SaveFontSet report an error.
    if (!IsPlainFileName(name)) return {};
    return ResolveInDir(programDir, Cp1250ToUtf8(name) + ".FON");
}

void LoadFontSet(FontSetState& state, const std::string& programDir, const std::string& name) {
    // Set even when the file is missing, since the defaults then serve as the current set.
    state.loaded = true;
    FontSet& set = state.buffer;
    const std::string path = FontSetPath(programDir, name);
    std::optional<std::string> image;
    if (!path.empty() && FileExists(path)) image = ReadFileBytes(path, FontSet::kSize);
    if (!image) {
        FillDefaultFonts(set, "Molit Font - Sigma", 10, 10, 8, 8, 238);
    } else {
        std::memcpy(set.bytes.data(), image->data(), image->size());
        // An empty name here is taken as a set without Special entries. The null face name limits
        // the fill to those three, so the nine entries read from the file stay.
        if (set.Entry(PrintMode::Special, FontVariant::Normal).Name.empty())
            FillDefaultFonts(set, nullptr, 0, 0, 0, 0, 0);
        // While the flag is 0, each load replaces the old face again, in memory only. SaveFontSet
        // sets the flag, so a Times New Roman chosen and saved later is kept.
        if (!set.LargeFontsConverted()) {
            for (PrintMode mode : kModes) {
                FontEntry e = set.Entry(mode, FontVariant::Large);
                if (e.Name != "Times New Roman") continue;
                e.Name = "Tahoma";
                set.SetEntry(mode, FontVariant::Large, e);
            }
        }
        // The new face is used without the bold style, so Style is cleared along with the name. A
        // default "Molit Font - Alfa" entry is converted too if its file carries a 0 flag.
        if (!set.BoldFontsConverted()) {
            for (PrintMode mode : {PrintMode::NonCondensed, PrintMode::Condensed}) {
                FontEntry e = set.Entry(mode, FontVariant::Bold);
                if (!e.Name.starts_with("Molit Font ")) continue;
                e.Name = "SwitzerlandInserat";
                e.Style = 0;
                set.SetEntry(mode, FontVariant::Bold, e);
            }
        }
    }
    state.fonts.LoadFrom(set);
}

Status WriteFontSetFile(const std::string& path, const FontSet& set) {
    // A file without any write permission is read-only for us too, even when running as root.
    struct stat st {};
    // Replacing by rename depends on the directory's permissions, not the file's, so without this
    // check a read-only set would be replaced. A path that stat cannot find passes and is created.
    if (::stat(path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return Status::Error(path + ": read-only");
    return ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(set.bytes.data()), set.bytes.size()));
}

Status SaveFontSet(FontSet& set, const std::string& programDir, const std::string& name) {
    // The buffer itself is changed before the name is checked, so the flags are set in memory even
    // if the save then fails.
    std::fill(set.bytes.begin() + kReserved, set.bytes.end(), std::uint8_t{0});
    set.bytes[kLargeConverted] = 1;
    set.bytes[kBoldConverted] = 1;
    const std::string path = FontSetPath(programDir, name);
    if (path.empty()) return Status::Error(Cp1250ToUtf8(name) + ": not a file name");
    return WriteFontSetFile(path, set);
}

}  // namespace tisk
