/*
 * Writes pictures to a directory of the test's own and loads them through a PictureLoader,
 * comparing size, pixels and transparency with what was encoded. Halves and Logo make the source
 * pixels, the encoders turn them into file bytes, the fixture's Write stores these under a name
 * whose extension matters, and Load reads them back. The bitmap and icon formats run through one
 * parameterised test fed by PictureCases, while the plain tests cover JPEG, reuse of loaded
 * pictures, damage and unknown types.
 */
#include "pictures/pictures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "picture_files.h"
#include "test_dir.h"

namespace tisk::test {
namespace {

// Source colours are 0xRRGGBB with the top byte zero, whereas loaded pixels carry alpha there, so
// the two compare only after alpha is added.
constexpr std::uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// A picture of `w` × `h` pixels: left half red and right half blue.
Pixels Halves(int w, int h) {
    Pixels p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.rgb.push_back(x < w / 2 ? kRed : kBlue);
    return p;
}

// A logo of 13 × 7 pixels on white: a red bar, a blue block and a green dot, with runs long
// and short for the run-length encodings. Only black and white with one bit a pixel.
Pixels Logo(bool twoColours) {
    // The odd width makes the encoders pad: at 24 bits a row takes 39 bytes and is filled up to
    // 40. The bottom row stays white throughout, so the bottom-left pixel, which bitmaps use as
    // their transparent colour, is white.
    Pixels p{13, 7, std::vector<std::uint32_t>(13 * 7, kWhite)};
    auto set = [&p](int x, int y, std::uint32_t c) {
        p.rgb[static_cast<std::size_t>(y) * 13 + x] = c;
    };
    const std::uint32_t bar = twoColours ? 0 : kRed, block = twoColours ? 0 : kBlue;
    for (int x = 1; x < 12; ++x) set(x, 1, bar);
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 5; ++x) set(x, y, block);
    set(8, 4, twoColours ? 0 : kGreen);
    set(10, 4, twoColours ? 0 : kRed);
    set(11, 5, twoColours ? 0 : kBlue);
    return p;
}

// Each test gets a new directory and a new loader, so no picture kept by one test can answer
// another's Load.
class PicturesTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(WriteFileBytes(dir.path() + name, bytes));
        return dir.path() + name;
    }

    // Sets the access and modification times to a whole second, so a test decides itself whether a
    // file looks changed. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    static void SetModified(const std::string& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    TestDir dir;
    std::unique_ptr<PictureLoader> loader = MakePictureLoader();
};

// Shifts red down from bits 16 to 23; the mask drops the alpha above it.
int Red(std::uint32_t argb) {
    return (argb >> 16) & 0xFF;
}
int Blue(std::uint32_t argb) {
    return argb & 0xFF;
}

TEST_F(PicturesTest, JpegIsDecodedOpaque) {
    // The capital extension shows that the type is recognised in either case.
    const std::string path = Write("logo.JPG", JpegFile(Halves(32, 16)));
    const PicturePtr p = loader->Load(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 32);
    EXPECT_EQ(p->height, 16);
    ASSERT_EQ(p->argb.size(), 32u * 16);
    EXPECT_FALSE(p->transparent);
    EXPECT_FALSE(p->hasAlpha);
    // Samples row 8 at columns 4 and 28, well away from the edge at column 16. JPEG loses detail
    // and blurs there, which is also why the colours are checked against limits and not for
    // equality.
    const std::uint32_t left = p->argb[8 * 32 + 4], right = p->argb[8 * 32 + 28];
    EXPECT_EQ(left >> 24, 0xFFu);
    EXPECT_GT(Red(left), 230);
    EXPECT_LT(Blue(left), 25);
    EXPECT_GT(Blue(right), 230);
    EXPECT_LT(Red(right), 25);
    EXPECT_NE(p->id, 0u);
    // The file's own bytes are kept beside the decoded pixels, unchanged.
    EXPECT_EQ(p->jpeg, *ReadFileBytes(path));
}

TEST_F(PicturesTest, KeptWhileTheFileIsUnchangedAndReadAfreshAfterAChange) {
    const std::string path = Write("a.jpeg", JpegFile(Halves(16, 16)));
    SetModified(path, 1'600'000'000);
    const PicturePtr first = loader->Load(path);
    ASSERT_TRUE(first);
    const PicturePtr again = loader->Load(path);
    // The very same object comes back, not an equal one.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->id, first->id);

    Write("a.jpeg", JpegFile(Halves(24, 8)));
    // A time 100 seconds later makes the change visible however fast the test runs; two writes
    // within one tick of the clock could otherwise carry equal times.
    SetModified(path, 1'600'000'100);
    const PicturePtr changed = loader->Load(path);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_NE(changed->id, first->id);
    EXPECT_EQ(changed->width, 24);

    std::filesystem::remove(path);
    // A picture loaded earlier must not outlive its file: once that is gone, Load returns null.
    EXPECT_EQ(loader->Load(path), nullptr);
}

TEST_F(PicturesTest, DamagedFilesAreUndecodable) {
    const std::string jpeg = JpegFile(Halves(64, 64));
    const std::string bmp = BmpFile(Logo(false), 24, BmpKind::Rgb);
    const std::string ico = IcoFile({{Logo(false), 32, false}});
    struct Row {
        const char* name;
        std::string content;
    };
    // The bitmap rows aim at fixed header fields. Bytes 28 and 29 are the bits a pixel, here
    // 0x0707 = 1799. Bytes 18 to 25 are width and height, each set to 2147483647, whose product
    // overflows 32 bits. An icon has 6 bytes of header and 16 for its entry, so byte 22 starts the
    // image and its header size becomes 0x7F7F. The last row changes the file's type word from 1
    // to 3.
    const Row rows[] = {
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"header.jpg", jpeg.substr(0, 200)},
        {"garbage.jpg", std::string(500, '\x5A')},
        {"empty.jpg", ""},
        {"text.jpg", "\xFF\xD8 not a picture"},
        {"header.bmp", bmp.substr(0, 30)},
        {"nodepth.bmp", bmp.substr(0, 28) + std::string(2, '\x07') + bmp.substr(30)},
        {"huge.bmp", bmp.substr(0, 18) + "\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F" + bmp.substr(26)},
        {"text.bmp", "BM not a bitmap at all"},
        {"directory.ico", ico.substr(0, 10)},
        {"entry.ico", ico.substr(0, 22) + std::string(2, '\x7F') + ico.substr(24)},
        {"cursor.ico", std::string("\0\0\3\0\1\0", 6) + ico.substr(6)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(loader->Load(Write(r.name, r.content)), nullptr);
    }
}

// Every way Windows writes a bitmap and an icon, read back pixel for pixel. A bitmap is drawn
// opaque and leaves out the colour of its bottom-left pixel; an icon keeps its own alpha.
struct PictureCase {
    const char* name;
    std::string file;  // name and contents
    std::string bytes;
    // Holds 0xRRGGBB without alpha when `keyed` is set, and full 0xAARRGGBB otherwise.
    Pixels expected;
    bool keyed;  // transparent on the bottom-left colour
};

std::vector<PictureCase> PictureCases() {
    const Pixels logo = Logo(false), plain = Logo(true);
    Pixels glass = Logo(false);
    for (std::uint32_t& c : glass.rgb) c = c == kWhite ? 0 : c | 0xFF000000u;  // clear ground
    Pixels halfClear = glass;
    // One half-transparent pixel proves that alpha is kept in full. Only the 32-bit and PNG icons
    // use it, because a one-bit mask can say no more than clear or opaque.
    halfClear.rgb[0] = 0x80FF0000u;
    // Listed first and with more bits a pixel than the 13 × 7 entry beside it, yet it must lose:
    // size decides before depth and order.
    Pixels small{4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00u)};
    std::vector<PictureCase> cases = {
        {"Bmp1Bit", "a.bmp", BmpFile(plain, 1, BmpKind::Indexed), plain, true},
        {"Bmp4Bit", "a.bmp", BmpFile(logo, 4, BmpKind::Indexed), logo, true},
        {"Bmp8Bit", "a.bmp", BmpFile(logo, 8, BmpKind::Indexed), logo, true},
        {"BmpRle4", "a.bmp", BmpFile(logo, 4, BmpKind::Rle), logo, true},
        {"BmpRle8", "a.bmp", BmpFile(logo, 8, BmpKind::Rle), logo, true},
        {"Bmp16Bit555", "a.bmp", BmpFile(logo, 16, BmpKind::Rgb), logo, true},
        {"Bmp16Bit565", "a.bmp", BmpFile(logo, 16, BmpKind::BitFields), logo, true},
        {"Bmp24Bit", "a.BMP", BmpFile(logo, 24, BmpKind::Rgb), logo, true},
        {"Bmp32Bit", "a.bmp", BmpFile(logo, 32, BmpKind::Rgb), logo, true},
        {"Bmp32BitFields", "a.bmp", BmpFile(logo, 32, BmpKind::BitFields), logo, true},
        {"BmpTopDown", "a.bmp", BmpFile(logo, 24, BmpKind::TopDown), logo, true},
        {"BmpCoreHeader", "a.bmp", BmpFile(logo, 8, BmpKind::Core), logo, true},
        {"BmpVersion5", "a.bmp", BmpFile(logo, 32, BmpKind::V5), logo, true},
        {"Ico32BitAlpha", "a.ico", IcoFile({{halfClear, 32, false}}), halfClear, false},
        {"Ico24BitMask", "a.ico", IcoFile({{glass, 24, false}}), glass, false},
        {"Ico4BitMask", "a.ICO", IcoFile({{glass, 4, false}}), glass, false},
        {"IcoPng", "a.ico", IcoFile({{halfClear, 32, true}}), halfClear, false},
        {"IcoLargestEntry", "a.ico", IcoFile({{small, 32, false}, {glass, 8, false}}), glass,
         false},
    };
    // A mask leaves its pixels without colour.
    for (PictureCase& c : cases)
        if (!c.keyed)
            for (std::uint32_t& px : c.expected.rgb)
                if ((px >> 24) == 0) px = 0;
    return cases;
}

// Joins the fixture's directory and loader with a case from the table, so each case runs as a test
// of its own.
class PictureTable : public PicturesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTable, DecodesEveryPixel) {
    const PictureCase& c = GetParam();
    const PicturePtr p = loader->Load(Write(c.file, c.bytes));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->width, c.expected.width);
    ASSERT_EQ(p->height, c.expected.height);
    ASSERT_EQ(p->argb.size(), c.expected.rgb.size());
    // The two flags exclude each other here: bitmaps have a transparent colour, icons have alpha.
    EXPECT_EQ(p->transparent, c.keyed);
    EXPECT_EQ(p->hasAlpha, !c.keyed);
    if (c.keyed) {
        EXPECT_EQ(p->transparentColor, kWhite);
    }
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            // Pixels of the transparent colour stay opaque in `argb`: white is expected as
            // 0xFFFFFFFF, and only `transparentColor` marks it as clear. An icon's clear pixel is
            // expected as 0.
            const std::uint32_t want =
                c.keyed ? c.expected.At(x, y) | 0xFF000000u : c.expected.At(x, y);
            // Stops at the first wrong pixel, so one decoding error does not print a line for each
            // of the 91.
            ASSERT_EQ(p->argb[static_cast<std::size_t>(y) * p->width + x], want)
                << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTable, ::testing::ValuesIn(PictureCases()),
                         [](const ::testing::TestParamInfo<PictureCase>& param) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters, digits and underscores, with no spaces.
                             return std::string(param.param.name);
                         });

TEST_F(PicturesTest, UnknownTypesAreSkipped) {
    // The content is a valid PNG each time, so it is the name's extension, or the lack of one,
    // that makes Load return null.
    for (const char* name : {"a.png", "a.gif", "noextension"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loader->Load(Write(name, PngFile(Halves(4, 4)))), nullptr);
    }
}

}  // namespace
}  // namespace tisk::test
