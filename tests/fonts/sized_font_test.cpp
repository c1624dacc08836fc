#include "fonts/sized_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/cp1250.h"
#include "core/numbers.h"
#include "program_fonts.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::Resolver;

// Advances and line metrics read by FreeType from the same file, unhinted, as the platform's
// text engine reads them.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace(const FaceFile& f, int em) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, f.file.c_str(), f.index, &face);
        FT_Set_Char_Size(face, em * 64, em * 64, 0, 0);
    }
    ~FreeTypeFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    double Advance(char32_t c) {
        FT_Load_Char(face, c, FT_LOAD_NO_HINTING);
        return (face->glyph->linearHoriAdvance >> 10) / 64.0;
    }
};

TEST(SizedFont, AdvancesAreTheEnginesUnhintedOnesRounded) {
    struct Case {
        const char* face;
        int height;
        std::uint8_t style;
    };
    const Case cases[] = {{"Arial", -37, 0},       {"Arial", -100, kBold},
                          {"Tahoma", -40, 0},      {"Verdana", -83, kItalic},
                          {"Courier New", -50, 0}, {"Times New Roman", -1200, 0}};
    const std::string text =
        "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
        "belsk\xE9 \xF3"
        "dy 0123456789 WMi.,;";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
        Font font;
        font.name = c.face;
        font.height = c.height;
        font.style = c.style;
        auto sized = SizeFont(font, 600, Resolver());
        ASSERT_NE(sized, nullptr);
        EXPECT_EQ(sized->em, -c.height);
        FreeTypeFace ft(sized->face, sized->em);
        ASSERT_NE(ft.face, nullptr);
        int sum = 0;
        for (char ch : text) {
            const auto b = static_cast<unsigned char>(ch);
            if (sized->inFallback[b]) continue;
            EXPECT_EQ(sized->advance[b], Round(ft.Advance(Cp1250ToUnicode(b)))) << ch;
            sum += sized->advance[b];
        }
        EXPECT_EQ(sized->TextWidth(text), sum);
        // Ascent and descent from the face's Windows line metrics (its header's where it has
        // none), scaled linearly.
        const double scale = static_cast<double>(sized->em) / ft.face->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
        const bool windows = os2 && (os2->usWinAscent || os2->usWinDescent);
        EXPECT_NEAR(sized->ascent, (windows ? os2->usWinAscent : ft.face->ascender) * scale, 1.0);
        EXPECT_NEAR(sized->descent, (windows ? os2->usWinDescent : -ft.face->descender) * scale,
                    1.0);
        EXPECT_EQ(sized->TextHeight(), sized->ascent + sized->descent);
    }
}

// The platform's line metrics are 26.6 fixed point: 1854 units of 2048 at 37 pixels are 33.495,
// held as 33.5, and the ascent is 34, where a plain scale would round it to 33.
TEST(SizedFont, LineMetricsInTheEnginesFixedPoint) {
    EXPECT_EQ(ScaledMetric(1854, 2048, 37), 33.5);
    EXPECT_EQ(ScaledMetric(434, 2048, 37), 7.84375);
    EXPECT_EQ(ScaledAdvance(1933, 2048, 37), 34.921875);
    Font font;
    font.name = "Arial";
    font.height = -37;
    auto sized = SizeFont(font, 600, Resolver());
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->ascent, 34);
    EXPECT_EQ(sized->descent, 8);
}

TEST(SizedFont, HeightsAndStretch) {
    Font font;
    font.name = "Arial";
    // A positive height is the cell height; 0 is 12 points.
    font.height = 50;
    auto cell = SizeFont(font, 600, Resolver());
    EXPECT_NEAR(cell->TextHeight(), 50, 1);
    font.height = 0;
    EXPECT_EQ(SizeFont(font, 600, Resolver())->em, 100);
    // An average width twice the natural one doubles the advances, not the height.
    font.height = -100;
    auto natural = SizeFont(font, 600, Resolver());
    font.averageWidth = 2 * natural->advance['a'];
    auto wide = SizeFont(font, 600, Resolver());
    EXPECT_GT(wide->stretch, 1.5);
    EXPECT_NEAR(wide->TextWidth("nnnn"), natural->TextWidth("nnnn") * wide->stretch,
                4 * (wide->stretch + 1) / 2);
    EXPECT_EQ(wide->TextHeight(), natural->TextHeight());
    font.averageWidth = 0;
    font.escapement = 900;
    font.style = kUnderline | kStrikeOut;
    auto turned = SizeFont(font, 600, Resolver());
    EXPECT_EQ(turned->angle, 90.0);
    EXPECT_TRUE(turned->underline);
    EXPECT_TRUE(turned->strikeOut);
}

// The stand-in of the program's own grid faces has the character cell of the face it stands
// for, one em, which the grid's line height was made for; the same file asked for by its own
// name keeps its own taller cell. The glyphs are the same.
TEST(SizedFont, TheGridFacesStandInHasTheCellOfTheFaceItStandsFor) {
    struct Row {
        const char* face;
        double ascent, descent;  // ems; 0: the file's own metrics
    };
    const Row rows[] = {
        {"Molit Font - Alfa", 0.76, 0.24},
        {"Molit Font - Sigma", 0.76, 0.24},
        {"Molit Font - Omega", 0.76, 0.24},
        // The bold print fonts' stand-in shares the cell, and so the normal one's base line.
        {"SwitzerlandInserat", 0.76, 0.24},
        {"DejaVu Sans", 0, 0},
        {"Arial", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.face);
        const FaceFile face = Resolver().Resolve(row.face, false, false);
        EXPECT_DOUBLE_EQ(face.cellAscent, row.ascent);
        EXPECT_DOUBLE_EQ(face.cellDescent, row.descent);
        Font font;
        font.name = row.face;
        font.height = -183;  // 11 points at 1200 dpi
        auto sized = SizeFont(font, 1200, Resolver());
        ASSERT_NE(sized, nullptr);
        if (row.ascent == 0) continue;
        // The same file asked for by its own name.
        Font own = font;
        own.name = Utf8ToCp1250(face.family);
        own.style = face.boldFace ? kBold : 0;
        auto file = SizeFont(own, 1200, Resolver());
        ASSERT_NE(file, nullptr);
        EXPECT_GT(file->TextHeight(), 183 * 1.15);
        EXPECT_EQ(sized->ascent, Round(0.76 * 183));
        EXPECT_EQ(sized->TextHeight(), 183);
        EXPECT_EQ(sized->glyph, file->glyph);
        EXPECT_EQ(sized->advance, file->advance);
        // Every descender of the face's text stays within the cell: not the bars, which job
        // text draws as shapes, nor the bytes the code page leaves undefined.
        for (int b = 0x20; b < 256; ++b) {
            const char32_t c = Cp1250ToUnicode(static_cast<unsigned char>(b));
            if (c == '|' || c == 0xA6 || c == kReplacement) continue;
            EXPECT_LE(sized->ink[b].yMax, sized->descent) << b;
        }
        // A positive height asks for the cell.
        font.height = 100;
        EXPECT_EQ(SizeFont(font, 1200, Resolver())->TextHeight(), 100);
    }
}

TEST(SizedFont, LettersTheFaceLacksComeFromTheFallback) {
    Font font;
    font.name = "DejaVu Math TeX Gyre";
    font.height = -100;
    auto sized = SizeFont(font, 600, Resolver());
    ASSERT_NE(sized, nullptr);
    ASSERT_NE(sized->fallback, nullptr);
    // Every Czech letter has a glyph from one face or the other.
    for (unsigned char b : std::string("\xF8\x9E\x9D\xF9\xEC\xE8\xEF")) {
        EXPECT_NE(sized->glyph[b], 0u) << int(b);
        EXPECT_GT(sized->advance[b], 0) << int(b);
    }
}

// A face stays loaded for the next job after the last of its holders lets it go, but a font
// file changed in the meantime is read again; the per-byte glyph table comes from the file read.
TEST(FontProgram, AKeptFaceIsReadAgainWhenItsFileChanged) {
    TestDir dir;
    const std::string file = (std::filesystem::path(dir.path()) / "face.ttf").string();
    const std::string sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    std::filesystem::copy_file(sans, file);
    auto first = FontProgram::Load(file, 0);
    ASSERT_NE(first, nullptr);
    const FontProgram* kept = first.get();
    const int sansGlyphs = first->GlyphCount();
    first.reset();
    auto again = FontProgram::Load(file, 0);
    EXPECT_EQ(again.get(), kept);
    again.reset();

    std::filesystem::copy_file(serif, file, std::filesystem::copy_options::overwrite_existing);
    auto changed = FontProgram::Load(file, 0);
    ASSERT_NE(changed, nullptr);
    auto reference = FontProgram::Load(serif, 0);
    ASSERT_NE(reference, nullptr);
    EXPECT_NE(changed->GlyphCount(), sansGlyphs);
    EXPECT_EQ(changed->GlyphCount(), reference->GlyphCount());
    const unsigned char a = 'a';
    EXPECT_EQ(changed->ByteGlyphs()[a].glyph, reference->GlyphOf(U'a'));
    EXPECT_EQ(changed->ByteGlyphs()[a].advance, reference->Advance(reference->GlyphOf(U'a')));
}

TEST(FontProgram, SubsetHoldsTheGlyphsShownUnderTheIdsItGives) {
    auto program =
        FontProgram::Load("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->HasTrueTypeOutlines());
    EXPECT_EQ(program->PostScriptName(), "LiberationSans");
    const unsigned r = program->GlyphOf(U'\u0159');  // ř, a composite of r and the caron
    const unsigned z = program->GlyphOf(U'z');
    const unsigned zhe = program->GlyphOf(U'\u0416');  // Ж, which no code page 1250 byte shows
    ASSERT_NE(r, 0u);
    ASSERT_NE(z, 0u);
    ASSERT_NE(zhe, 0u);
    FT_Library library;
    FT_Init_FreeType(&library);
    // Out of order and repeated, as a document's codes may name them.
    for (const std::vector<unsigned>& glyphs :
         {std::vector<unsigned>{z, r, z}, std::vector<unsigned>{zhe, r}}) {
        const FontProgram::Subset subset = program->SubsetOf(glyphs);
        ASSERT_FALSE(subset.file.empty());
        ASSERT_EQ(subset.ids.size(), glyphs.size());
        EXPECT_LT(subset.file.size(), 12000u);
        // The subset read back: each glyph under the id given, with its advance and its
        // outline (the composite's parts came along); nothing beyond what was asked and what
        // it needs.
        FT_Face face;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(subset.file.data()),
                                     static_cast<FT_Long>(subset.file.size()), 0, &face),
                  0);
        EXPECT_LE(face->num_glyphs, 6);
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            ASSERT_EQ(FT_Load_Glyph(face, subset.ids[i], FT_LOAD_NO_SCALE), 0);
            EXPECT_EQ(face->glyph->metrics.horiAdvance, program->Advance(glyphs[i]));
            const FontProgram::Box box = program->Extents(glyphs[i]);
            EXPECT_EQ(face->glyph->metrics.width, box.xMax - box.xMin);
            EXPECT_EQ(face->glyph->metrics.height, box.yMax - box.yMin);
            EXPECT_GT(face->glyph->outline.n_points, 0);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    EXPECT_EQ(FontProgram::Load("/nonexistent.ttf", 0), nullptr);
    EXPECT_EQ(FontProgram::Load(program->File(), 5), nullptr);
}

}  // namespace
}  // namespace tisk
