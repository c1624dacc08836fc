/*
 * Keeps a font set as a fixed-size byte image and finds its fields through two tables, one for a
 * single font and one for the whole set. Entry and SetEntry translate between a slice of the image
 * and a FontEntry; the defaults, the conversions and PrintFonts go through them. LoadFontSet fills
 * the buffer from a file or from defaults, converts earlier sets and then copies the entries to
 * the Font objects. Changes made to those objects reach a file only once StoreInto has put them
 * back into the buffer and the buffer is saved.
 */
#include "config/font_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/record.h"

namespace tisk {
namespace {

using T = FieldType;

// One font of a set.
constexpr BoundField<FontEntry> kFontEntry[] = {
    Bind<&FontEntry::Name>({"Name", 0, 41, T::String}),
    Bind<&FontEntry::Size>({"Size", 41, 4, T::I32}),
    Bind<&FontEntry::Color>({"Color", 45, 4, T::I32}),
    Bind<&FontEntry::Style>({"Style", 49, 1, T::U8}),
    Bind<&FontEntry::Charset>({"Charset", 50, 1, T::U8}),
};
// The end of the last field, 50 + 1. The offsets in kFontSet build on it, and its reserved run
// ends at 626 + 845 = 1471, which is FontSet::kSize; a change here moves everything after the
// first font.
constexpr std::size_t kEntrySize = 51;

// The set: the fonts of the modes N, C and M, the heights an earlier option file carried, the
// fonts of S, the conversion flags.
constexpr RecordField kFontSet[] = {
    {"N normal", 0, kEntrySize, T::Nested},
    {"N bold", 51, kEntrySize, T::Nested},
    {"N large", 102, kEntrySize, T::Nested},
    {"C normal", 153, kEntrySize, T::Nested},
    {"C bold", 204, kEntrySize, T::Nested},
    {"C large", 255, kEntrySize, T::Nested},
    {"M normal", 306, kEntrySize, T::Nested},
    {"M bold", 357, kEntrySize, T::Nested},
    {"M large", 408, kEntrySize, T::Nested},
    {"OldHeaderHeight", 459, 6, T::Real48},
    {"OldFooterHeight", 465, 6, T::Real48},
    {"S normal", 471, kEntrySize, T::Nested},
    {"S bold", 522, kEntrySize, T::Nested},
    {"S large", 573, kEntrySize, T::Nested},
    {"LargeFontsConverted", 624, 1, T::Bool},
    {"BoldFontsConverted", 625, 1, T::Bool},
    {"", 626, 845, T::Reserved},
};

// `name` must stand in kFontSet, as the result of the search is dereferenced directly.
const RecordField& SetField(std::string_view name) {
    return *FindField(kFontSet, name);
}

// The font of a mode and variant: the set's fonts in the order of the modes, each normal, bold
// and large.
const RecordField& EntryField(PrintMode mode, FontVariant variant) {
    // Counts the nested fields only, so the two old heights between M and S are passed over. S
    // bold is 3 * 3 + 1 = 10, the eleventh nested field, at offset 522. PrintFonts::Get numbers
    // its fonts the same way.
    std::size_t wanted = static_cast<std::size_t>(mode) * 3 + static_cast<std::size_t>(variant);
    for (const RecordField& f : kFontSet)
        if (f.type == T::Nested && wanted-- == 0) return f;
    // Reached only with a mode or variant outside the enums; the twelve real pairs are found
    // above.
    return kFontSet[0];
}

void SetDefault(FontSet& set, PrintMode mode, FontVariant variant, const char* name, int size,
                std::uint8_t style, std::uint8_t charset) {
    // The present entry is read first so that its colour survives; SetEntry writes the whole
    // entry.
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
    const RecordField& at = EntryField(mode, variant);
    FontEntry e;
    // The view covers this entry alone, so the offsets of kFontEntry count from its start: the
    // Size of N bold lies at 51 + 41 = 92 in the set.
    ReadRecord<FontEntry>(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + at.offset, at.size), at.size,
        kFontEntry, e);
    return e;
}

// Replaces all five fields, so a caller that changes one of them reads the entry first and hands
// it back.
void FontSet::SetEntry(PrintMode mode, FontVariant variant, const FontEntry& entry) {
    const RecordField& at = EntryField(mode, variant);
    const std::string image = WriteRecord<FontEntry>(entry, at.size, kFontEntry);
    std::copy(image.begin(), image.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at.offset));
}

double FontSet::OldHeaderHeight() const {
    return ReadRealField(bytes.data(), SetField("OldHeaderHeight"));
}
double FontSet::OldFooterHeight() const {
    return ReadRealField(bytes.data(), SetField("OldFooterHeight"));
}
bool FontSet::LargeFontsConverted() const {
    return ReadNumberField(bytes.data(), SetField("LargeFontsConverted")) != 0;
}
bool FontSet::BoldFontsConverted() const {
    return ReadNumberField(bytes.data(), SetField("BoldFontsConverted")) != 0;
}

std::vector<RecordField> FontEntryLayout() {
    return LayoutOf<FontEntry>(kFontEntry);
}

std::vector<RecordField> FontSetLayout() {
    return {std::begin(kFontSet), std::end(kFontSet)};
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

// Touches the twelve entries alone; the old heights, the conversion flags and the reserved bytes
// stay as they are.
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
    // With a null face the sizes and `charset` go unused and N, C and M keep their fonts. With a
    // face, it and `charset` reach only the normal and bold entries of N and C; the large fonts, M
    // and S have fixed values.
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
        // An index outside 0 to 3 leaves the buffer unchanged.
        default:
            break;
    }
}

std::string FontSetPath(const std::string& programDir, const std::string& name) {
    // The empty path is the signal for a bad name: LoadFontSet then takes the defaults, and
    // SaveFontSet returns an error.
    if (!IsPlainFileName(name)) return {};
    return ResolveInDir(programDir, Cp1250ToUtf8(name) + ".FON");
}

void LoadFontSet(FontSetState& state, const std::string& programDir, const std::string& name) {
    // Set whether or not a file is found, since the defaults also give a usable set.
    state.loaded = true;
    FontSet& set = state.buffer;
    const std::string path = FontSetPath(programDir, name);
    std::optional<std::string> image;
    if (!path.empty() && FileExists(path)) image = ReadFileBytes(path, FontSet::kSize);
    if (!image) {
        // The defaults do not pass through the conversions below, so N and C bold keep the Molit
        // face here. N gets size 10, where FillDefaultFontSet gives this face 11.
        FillDefaultFonts(set, "Molit Font - Sigma", 10, 10, 8, 8, 238);
    } else {
        std::memcpy(set.bytes.data(), image->data(), image->size());
        // An empty S normal name marks a set without S fonts; the null face fills in those three
        // and leaves the others as read.
        if (set.Entry(PrintMode::Special, FontVariant::Normal).Name.empty())
            FillDefaultFonts(set, nullptr, 0, 0, 0, 0, 0);
        // Only the face changes; size, style and colour stay. The flag is not set here but on
        // saving, so a set that is never saved is converted anew at each load, with the same
        // result.
        if (!set.LargeFontsConverted()) {
            for (PrintMode mode : kModes) {
                FontEntry e = set.Entry(mode, FontVariant::Large);
                if (e.Name != "Times New Roman") continue;
                e.Name = "Tahoma";
                set.SetEntry(mode, FontVariant::Large, e);
            }
        }
        if (!set.BoldFontsConverted()) {
            for (PrintMode mode : {PrintMode::NonCondensed, PrintMode::Condensed}) {
                FontEntry e = set.Entry(mode, FontVariant::Bold);
                if (!e.Name.starts_with("Molit Font ")) continue;
                e.Name = "SwitzerlandInserat";
                // The bold style goes with the old face, so the new one is used without kBold.
                e.Style = 0;
                set.SetEntry(mode, FontVariant::Bold, e);
            }
        }
    }
    // Must come last, as the Font objects are copies and would miss any later change to the
    // buffer.
    state.fonts.LoadFrom(set);
}

Status WriteFontSetFile(const std::string& path, const FontSet& set) {
    // A file without any write permission is read-only for us too, even when running as root.
    struct stat st {};
    // A missing file makes stat fail and is then created. One write bit of the three is enough:
    // mode 0444 is refused, 0644 passes whoever owns the file. stat follows links, so a link is
    // judged by its target.
    if (::stat(path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return Status::Error(path + ": read-only");
    return ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(set.bytes.data()), set.bytes.size()));
}

Status SaveFontSet(FontSet& set, const std::string& programDir, const std::string& name) {
    // Relies on the reserved run being the last row of the table; bytes 626 to 1470 are zeroed.
    const RecordField& reserved = kFontSet[std::size(kFontSet) - 1];
    std::fill_n(set.bytes.begin() + static_cast<std::ptrdiff_t>(reserved.offset), reserved.size,
                std::uint8_t{0});
    // With the flags set, the next load leaves the faces alone, so a large Times New Roman chosen
    // in the editor is not turned into Tahoma again.
    WriteNumberField(set.bytes.data(), SetField("LargeFontsConverted"), 1);
    WriteNumberField(set.bytes.data(), SetField("BoldFontsConverted"), 1);
    const std::string path = FontSetPath(programDir, name);
    if (path.empty()) return Status::Error(Cp1250ToUtf8(name) + ": not a file name");
    return WriteFontSetFile(path, set);
}

}  // namespace tisk
