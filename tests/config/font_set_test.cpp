/*
 * Checks the binary font set record, its loading and saving, and its exchange with the fonts used
 * for printing. A record holds twelve 51-byte entries, one for each pairing of four print modes
 * with three variants, plus two old heights and two conversion flags. LoadFontSet reads a file
 * into state.buffer, applies the conversions whose flags are still zero and fills state.fonts;
 * SaveFontSet writes the record with both flags set. Most tests write a file through WriteSet,
 * load it and compare single entries.
 */
#include "config/font_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/real48.h"
#include "test_dir.h"

namespace tisk {
namespace {

using M = PrintMode;
using V = FontVariant;

std::int32_t I32At(const std::string& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

FontSet ReadSet(const std::string& path) {
    FontSet set;
    const auto bytes = ReadFileBytes(path);
    // A wrong size fails the test without ending it, so the copy below is bounded by the smaller
    // of the two sizes. A short file leaves the rest of the set as FontSet's constructor made it.
    EXPECT_TRUE(bytes && bytes->size() == FontSet::kSize) << path;
    if (bytes)
        std::memcpy(set.bytes.data(), bytes->data(), std::min(bytes->size(), FontSet::kSize));
    return set;
}

// The name is given in CP1250 and becomes UTF-8 on disk. A size below kSize writes a truncated
// file. The assertion leaves only this helper when it fails, not the calling test.
void WriteSet(const std::string& dir, const char* cp1250Name, const FontSet& set,
              std::size_t size = FontSet::kSize) {
    ASSERT_TRUE(
        WriteFileBytes(dir + Cp1250ToUtf8(cp1250Name) + ".FON",
                       std::string_view(reinterpret_cast<const char*>(set.bytes.data()), size)));
}

FontEntry E(const char* name, int size, int style, int charset, int color = 0) {
    return FontEntry{name, size, color, static_cast<std::uint8_t>(style),
                     static_cast<std::uint8_t>(charset)};
}

TEST(FontSetLayout, EntriesLandAtTheirOffsets) {
    FontSet set;
    // The size and colour have a different value in each byte, so a swapped byte order or a
    // shifted field would show. The offset is 459 for the nine entries of the first three modes,
    // 12 for the two six-byte heights and 51 for Special normal: 522. Within an entry come a
    // length byte, 40 name bytes, size at 41, colour at 45, style at 49 and charset at 50.
    set.SetEntry(M::Special, V::Bold, E("Arial", 0x01020304, 5, 238, 0x00AABBCC));
    const std::string b(reinterpret_cast<const char*>(set.bytes.data()), FontSet::kSize);
    // S bold is the second entry after the two old heights.
    ASSERT_EQ(b[522], 5);
    EXPECT_EQ(b.substr(523, 5), "Arial");
    EXPECT_EQ(I32At(b, 522 + 41), 0x01020304);
    EXPECT_EQ(I32At(b, 522 + 45), 0x00AABBCC);
    EXPECT_EQ(b[522 + 49], 5);
    EXPECT_EQ(static_cast<unsigned char>(b[522 + 50]), 238);
    EXPECT_EQ(set.Entry(M::Special, V::Bold), E("Arial", 0x01020304, 5, 238, 0x00AABBCC));

    WriteReal48(2.5, set.bytes.data() + 459);
    WriteReal48(1.8, set.bytes.data() + 465);
    EXPECT_DOUBLE_EQ(set.OldHeaderHeight(), 2.5);
    // 2.5 is exact in the six-byte format, but 1.8 is not, so it has to be compared with its
    // rounded value rather than with the double.
    EXPECT_DOUBLE_EQ(set.OldFooterHeight(), RoundToReal48(1.8));
}

TEST(FontSetLayout, LongNamesAreCutToForty) {
    FontSet set;
    // The name field has room for 40 bytes after its length byte. Writing all 55 would run over
    // the size, colour, style and charset and into the next entry.
    set.SetEntry(M::Mini, V::Large, E(std::string(55, 'x').c_str(), 9, 0, 238));
    EXPECT_EQ(set.Entry(M::Mini, V::Large).Name, std::string(40, 'x'));
    // The size field right after the name is untouched by the long name.
    EXPECT_EQ(set.Entry(M::Mini, V::Large).Size, 9);
}

struct Expected {
    M mode;
    V variant;
    const char* name;
    int size, style, charset;
};

void ExpectEntries(const FontSet& set, const std::vector<Expected>& rows) {
    for (const Expected& r : rows) {
        const FontEntry e = set.Entry(r.mode, r.variant);
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(r.mode) << " variant "
                                        << static_cast<int>(r.variant));
        EXPECT_EQ(e.Name, r.name);
        EXPECT_EQ(e.Size, r.size);
        EXPECT_EQ(e.Style, r.style);
        EXPECT_EQ(e.Charset, r.charset);
    }
}

// The eight entries that come out the same whichever face a default set uses. The other four,
// normal and bold of NonCondensed and Condensed, take the chosen face and sizes, so tests add them
// themselves.
std::vector<Expected> FixedRows() {
    return {{M::NonCondensed, V::Large, "Tahoma", 13, 1, 238},
            {M::Condensed, V::Large, "Tahoma", 12, 1, 238},
            {M::Mini, V::Normal, "MS Sans Serif", 7, 0, 238},
            {M::Mini, V::Bold, "MS Sans Serif", 7, 1, 238},
            {M::Mini, V::Large, "Tahoma", 11, 1, 238},
            {M::Special, V::Normal, "MS Sans Serif", 7, 0, 238},
            {M::Special, V::Bold, "MS Sans Serif", 7, 1, 238},
            {M::Special, V::Large, "Tahoma", 13, 1, 238}};
}

class LoadFontSetTest : public testing::Test {
  protected:
    TestDir dir;
    FontSetState state;
};

TEST_F(LoadFontSetTest, MissingFileGivesTheFallbackAndKeepsColours) {
    // Name, size, style and charset of this entry must all be replaced by the fallback; only the
    // colour may survive. That is why each of them starts with a value the fallback does not use.
    FontEntry coloured = E("Old", 99, 8, 0, 0x00112233);
    state.buffer.SetEntry(M::Condensed, V::Bold, coloured);
    LoadFontSet(state, dir.path(), "Neexistuje");
    EXPECT_TRUE(state.loaded);
    auto rows = FixedRows();
    // The fallback uses size 10 for NonCondensed, while the Sigma set written at first start has
    // 11, so the two are not interchangeable.
    rows.push_back({M::NonCondensed, V::Normal, "Molit Font - Sigma", 10, 0, 238});
    rows.push_back({M::NonCondensed, V::Bold, "Molit Font - Sigma", 10, 1, 238});
    rows.push_back({M::Condensed, V::Normal, "Molit Font - Sigma", 8, 0, 238});
    rows.push_back({M::Condensed, V::Bold, "Molit Font - Sigma", 8, 1, 238});
    ExpectEntries(state.buffer, rows);
    EXPECT_EQ(state.buffer.Entry(M::Condensed, V::Bold).Color, 0x00112233);
    // The fallback is not a file: loading it converts nothing.
    EXPECT_EQ(state.fonts.Get(M::NonCondensed, V::Bold).name, "Molit Font - Sigma");
}

TEST_F(LoadFontSetTest, NamesThatAreNotPlainFileNamesCountAsMissing) {
    FontSet set;
    FillDefaultFontSet(set, 2);
    std::filesystem::create_directories(dir.path() + "sub/x");
    // These three files sit exactly where "../real", the empty name and "x/real" would lead from
    // sub/. They hold the Omega set, so a name wrongly joined to the directory would load Omega
    // instead of the Sigma fallback.
    WriteSet(dir.path(), "real", set);
    WriteSet(dir.path() + "sub/", "", set);
    WriteSet(dir.path() + "sub/x/", "real", set);
    for (const char* name : {"", "../real", "x/real", "."}) {
        state.buffer = FontSet{};
        LoadFontSet(state, dir.path() + "sub/", name);
        EXPECT_EQ(state.buffer.Entry(M::NonCondensed, V::Normal).Name, "Molit Font - Sigma")
            << name;
    }
}

TEST_F(LoadFontSetTest, FileNameIsUtf8OnDiskAndMatchedIgnoringCase) {
    FontSet set;
    FillDefaultFontSet(set, 0);
    set.bytes[624] = set.bytes[625] = 1;
    WriteSet(dir.path(), "Sada p\xEDsem - Alfa", set);
    // The requested name differs from the file in ASCII case and also in an accented letter: CD is
    // the CP1250 capital of ED. Comparing bytes, or folding ASCII alone, would miss the file and
    // give Sigma.
    LoadFontSet(state, dir.path(), "SADA P\xCDSEM - alfa");
    EXPECT_EQ(state.buffer.Entry(M::NonCondensed, V::Normal).Name, "Molit Font - Alfa");
}

// One stored entry, the place it is put in, the two flags of the file and the entry expected after
// loading. In several rows only the flag of the other conversion is set, which shows that each
// flag stops its own conversion and no other.
struct ConversionCase {
    const char* what;
    FontEntry stored;
    M mode;
    V variant;
    std::uint8_t large, bold;  // the two flags in the file
    FontEntry loaded;
};

class ConversionTest : public LoadFontSetTest,
                       public testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, Applies) {
    const ConversionCase& c = GetParam();
    FontSet set;
    // Arial is touched by neither conversion, so the entry under test is the only candidate in the
    // file.
    FillDefaultFonts(set, "Arial", 10, 10, 8, 8, 238);
    set.SetEntry(c.mode, c.variant, c.stored);
    set.bytes[624] = c.large;
    set.bytes[625] = c.bold;
    WriteSet(dir.path(), "x", set);
    LoadFontSet(state, dir.path(), "x");
    EXPECT_EQ(state.buffer.Entry(c.mode, c.variant), c.loaded);
    // Only the buffer changes; the file stays as written.
    EXPECT_EQ(ReadSet(dir.path() + "x.FON").Entry(c.mode, c.variant), c.stored);
}

// Two rules are covered. With the first flag zero, a large entry named exactly "Times New Roman"
// becomes Tahoma and keeps its other fields. With the second flag zero, a NonCondensed or
// Condensed bold entry whose name starts with "Molit Font " becomes SwitzerlandInserat with style
// 0: style 3 in molit_n_bold is cleared, while size 11 stays. The remaining rows are near misses
// that must load unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionTest,
    testing::Values(ConversionCase{"times_n_large", E("Times New Roman", 14, 1, 238, 5),
                                   M::NonCondensed, V::Large, 0, 0, E("Tahoma", 14, 1, 238, 5)},
                    ConversionCase{"times_s_large", E("Times New Roman", 9, 2, 0), M::Special,
                                   V::Large, 0, 1, E("Tahoma", 9, 2, 0)},
                    ConversionCase{"times_prefix_only", E("Times New Roman CE", 14, 1, 238),
                                   M::Mini, V::Large, 0, 0, E("Times New Roman CE", 14, 1, 238)},
                    ConversionCase{"times_not_large", E("Times New Roman", 14, 1, 238), M::Mini,
                                   V::Normal, 0, 0, E("Times New Roman", 14, 1, 238)},
                    ConversionCase{"times_flag_set", E("Times New Roman", 14, 1, 238), M::Condensed,
                                   V::Large, 1, 0, E("Times New Roman", 14, 1, 238)},
                    ConversionCase{"molit_c_bold", E("Molit Font - Omega", 9, 1, 238), M::Condensed,
                                   V::Bold, 0, 0, E("SwitzerlandInserat", 9, 0, 238)},
                    ConversionCase{"molit_n_bold", E("Molit Font X", 11, 3, 238), M::NonCondensed,
                                   V::Bold, 1, 0, E("SwitzerlandInserat", 11, 0, 238)},
                    ConversionCase{"molit_flag_set", E("Molit Font - Omega", 9, 1, 238),
                                   M::Condensed, V::Bold, 0, 1, E("Molit Font - Omega", 9, 1, 238)},
                    ConversionCase{"molit_no_space", E("Molit Fonts", 9, 1, 238), M::Condensed,
                                   V::Bold, 0, 0, E("Molit Fonts", 9, 1, 238)},
                    ConversionCase{"molit_mini_bold", E("Molit Font - Omega", 9, 1, 238), M::Mini,
                                   V::Bold, 0, 0, E("Molit Font - Omega", 9, 1, 238)}),
    [](const auto& row) { return std::string(row.param.what); });

TEST_F(LoadFontSetTest, EmptySpecialNameGetsTheSpecialDefaultsOnly) {
    FontSet set;
    FillDefaultFonts(set, "Verdana", 12, 13, 9, 10, 0);
    set.SetEntry(M::Mini, V::Normal, E("Courier", 6, 2, 0));
    // The empty name of the normal entry decides for the whole mode: the bold entry is replaced
    // too, although it has a name. Both flags are set so that no conversion interferes.
    set.SetEntry(M::Special, V::Normal, E("", 0, 0, 0));
    set.SetEntry(M::Special, V::Bold, E("Junk", 1, 4, 0));
    set.bytes[624] = set.bytes[625] = 1;
    WriteSet(dir.path(), "old", set);
    LoadFontSet(state, dir.path(), "old");
    ExpectEntries(state.buffer, {{M::NonCondensed, V::Normal, "Verdana", 12, 0, 0},
                                 {M::NonCondensed, V::Bold, "Verdana", 13, 1, 0},
                                 {M::Condensed, V::Bold, "Verdana", 10, 1, 0},
                                 {M::Mini, V::Normal, "Courier", 6, 2, 0},
                                 {M::Special, V::Normal, "MS Sans Serif", 7, 0, 238},
                                 {M::Special, V::Bold, "MS Sans Serif", 7, 1, 238},
                                 {M::Special, V::Large, "Tahoma", 13, 1, 238}});
}

TEST_F(LoadFontSetTest, ShortFileFillsOnlyItsBytes) {
    FontSet file;
    FillDefaultFonts(file, "Verdana", 12, 13, 9, 10, 0);
    // 60 bytes hold the first entry (0 to 50) and nine bytes of the second: its length and the
    // first eight name bytes.
    WriteSet(dir.path(), "short", file, 60);  // N normal whole, N bold's name cut
    FillDefaultFonts(state.buffer, "Arial", 5, 6, 7, 8, 1);
    const FontSet before = state.buffer;
    LoadFontSet(state, dir.path(), "short");
    EXPECT_EQ(state.buffer.Entry(M::NonCondensed, V::Normal),
              file.Entry(M::NonCondensed, V::Normal));
    // The bytes after the cut must still be those the buffer had before loading. The comparison
    // stops at 459, the end of the first nine entries.
    EXPECT_TRUE(std::equal(state.buffer.bytes.begin() + 60, state.buffer.bytes.begin() + 459,
                           before.bytes.begin() + 60));
}

TEST_F(LoadFontSetTest, SaveAndReload) {
    FontSet& set = state.buffer;
    FillDefaultFontSet(set, 3);
    // These two entries are ones that loading would convert if the flags were zero. They make the
    // reload below a real check of the flags.
    set.SetEntry(M::Condensed, V::Bold, E("Molit Font - Alfa", 9, 1, 238, 0x0000FF));
    set.SetEntry(M::NonCondensed, V::Large, E("Times New Roman", 15, 1, 238));
    WriteReal48(3.0, set.bytes.data() + 459);
    // Non-zero bytes in the reserved area make it visible that saving clears everything from 626
    // on. The copy taken next is the reference, so the comparisons do not depend on what happens
    // to the buffer during the save.
    std::fill(set.bytes.begin() + 626, set.bytes.end(), std::uint8_t{0xAB});
    const FontSet edited = set;
    ASSERT_TRUE(SaveFontSet(set, dir.path(), "Sada p\xEDsem - Moje"));

    const FontSet file = ReadSet(dir.path() + "Sada p\xC3\xADsem - Moje.FON");
    EXPECT_EQ(file.bytes[624], 1);
    EXPECT_EQ(file.bytes[625], 1);
    EXPECT_TRUE(std::all_of(file.bytes.begin() + 626, file.bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(file.bytes.begin(), file.bytes.begin() + 624, edited.bytes.begin()));

    // The flags say the conversions are done: nothing is converted on reloading.
    FontSetState reloaded;
    LoadFontSet(reloaded, dir.path(), "Sada p\xEDsem - Moje");
    for (M m : {M::NonCondensed, M::Condensed, M::Mini, M::Special})
        for (V v : {V::Normal, V::Bold, V::Large})
            EXPECT_EQ(reloaded.buffer.Entry(m, v), edited.Entry(m, v));
    EXPECT_DOUBLE_EQ(reloaded.buffer.OldHeaderHeight(), 3.0);
}

TEST_F(LoadFontSetTest, SaveLeavesAReadOnlyFileAndNoTemporaryFiles) {
    FontSet set;
    FillDefaultFontSet(set, 1);
    WriteSet(dir.path(), "ro", set);
    std::filesystem::permissions(dir.path() + "ro.FON", std::filesystem::perms::owner_read);
    FontSet other;
    FillDefaultFontSet(other, 2);
    EXPECT_FALSE(SaveFontSet(other, dir.path(), "ro"));
    EXPECT_EQ(ReadSet(dir.path() + "ro.FON").bytes, set.bytes);
    EXPECT_TRUE(SaveFontSet(other, dir.path(), "rw"));
    // The failed and the successful save together may leave just ro.FON and rw.FON; a third entry
    // would be a forgotten temporary file.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

TEST(PrintFonts, LoadAtTheFontResolutionAndStoreBack) {
    FontSet set;
    FillDefaultFontSet(set, 3);
    set.SetEntry(M::Mini, V::Bold, E("Verdana", 11, kItalic | kUnderline, 0, 0x00336699));
    PrintFonts fonts;
    // The resolution has to be set before LoadFrom, which works out each height from the point
    // size and the resolution the font has at that moment.
    fonts.Get(M::Mini, V::Bold).pixelsPerInch = 300;
    fonts.LoadFrom(set);
    const Font& f = fonts.Get(M::Mini, V::Bold);
    EXPECT_EQ(f.name, "Verdana");
    EXPECT_EQ(f.height, -46);  // 11 pt at 300 dpi, rounded
    EXPECT_EQ(f.style, kItalic | kUnderline);
    EXPECT_EQ(f.color, 0x00336699);
    EXPECT_EQ(f.charset, 0);
    EXPECT_EQ(fonts.Get(M::NonCondensed, V::Bold).name, "News Gothic CnCE");
    EXPECT_EQ(fonts.Get(M::NonCondensed, V::Bold).height, -15);  // 11 pt at 96 dpi

    FontSet back;
    // The sizes survive the trip through rounded heights: -46 at 300 gives 11.04 and -15 at 96
    // gives 11.25, both 11 again.
    fonts.StoreInto(back);
    for (M m : {M::NonCondensed, M::Condensed, M::Mini, M::Special})
        for (V v : {V::Normal, V::Bold, V::Large}) EXPECT_EQ(back.Entry(m, v), set.Entry(m, v));
}

TEST_F(LoadFontSetTest, AnyFileContentLoads) {
    // A fixed seed makes a failure repeatable. Lengths run from 0 to 2999, so files end before,
    // inside and beyond the record, and a random length byte can claim up to 255 characters where
    // the field has 40.
    std::mt19937 rng(1250);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(rng() % 3000, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        ASSERT_TRUE(WriteFileBytes(dir.path() + "r.FON", bytes));
        LoadFontSet(state, dir.path(), "r");
        for (M m : {M::NonCondensed, M::Condensed, M::Mini, M::Special})
            for (V v : {V::Normal, V::Bold, V::Large})
                ASSERT_LE(state.fonts.Get(m, v).name.size(), 40u);
    }
}

}  // namespace
}  // namespace tisk
