/*
 * Writes small picture files into a test directory and checks what the loader makes of them: size,
 * pixels as 32-bit ARGB, transparency and the id. A loaded picture is shared while its file stays
 * the same and replaced by one with a new id when the file changes. Files that are missing,
 * damaged or of a type that is not handled give a null pointer.
 */
#include "platform/pictures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "test_dir.h"

namespace tisk {
namespace {

class PicturesTest : public ::testing::Test {
  protected:
    // A JPEG of `w` × `h` pixels, left half red and right half blue, written with libjpeg.
    std::string WriteJpeg(const std::string& name, int w, int h) {
        const std::string path = dir + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        // The error manager has to be in place before jpeg_create_compress(), which already
        // reports its errors through it.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = static_cast<JDIMENSION>(w);
        c.image_height = static_cast<JDIMENSION>(h);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 95, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
        // One row serves for the whole picture. With a width of 32, columns 0 to 15 are red and 16
        // to 31 blue.
        for (int x = 0; x < w; ++x) {
            row[x * 3] = x < w / 2 ? 255 : 0;
            row[x * 3 + 1] = 0;
            row[x * 3 + 2] = x < w / 2 ? 0 : 255;
        }
        // jpeg_write_scanlines() advances next_scanline itself, which is what ends this loop.
        while (c.next_scanline < c.image_height) {
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&c, rows, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(f);
        return path;
    }

    // Sets access and modification time to a whole second, so that a test decides the file's age
    // instead of the clock. A failed assertion leaves this helper only; the calling test goes on.
    static void SetModified(const std::string& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    std::string dir;
    std::unique_ptr<PictureLoader> loader = MakePictureLoader();
};

int Red(std::uint32_t argb) {
    return (argb >> 16) & 0xFF;
}
int Blue(std::uint32_t argb) {
    return argb & 0xFF;
}

TEST_F(PicturesTest, JpegIsDecodedOpaque) {
    const std::string path = WriteJpeg("logo.JPG", 32, 16);
    const PicturePtr p = loader->Load(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 32);
    EXPECT_EQ(p->height, 16);
    ASSERT_EQ(p->argb.size(), 32u * 16);
    EXPECT_FALSE(p->transparent);
    EXPECT_FALSE(p->hasAlpha);
    // Row 8, columns 4 and 28 (indexes 260 and 284), well away from the colour change at column
    // 16, where JPEG compression smears red into blue.
    const std::uint32_t left = p->argb[8 * 32 + 4], right = p->argb[8 * 32 + 28];
    EXPECT_EQ(left >> 24, 0xFFu);
    // JPEG is lossy, so the colours are tested against limits and not for equality.
    EXPECT_GT(Red(left), 230);
    EXPECT_LT(Blue(left), 25);
    EXPECT_GT(Blue(right), 230);
    EXPECT_LT(Red(right), 25);
    EXPECT_NE(p->id, 0u);
}

TEST_F(PicturesTest, KeptWhileTheFileIsUnchangedAndReadAfreshAfterAChange) {
    const std::string path = WriteJpeg("a.jpeg", 16, 16);
    // Fixed times 100 seconds apart make the rewrite below visible even when both files are
    // written within one tick of the clock.
    SetModified(path, 1'600'000'000);
    const PicturePtr first = loader->Load(path);
    ASSERT_TRUE(first);
    const PicturePtr again = loader->Load(path);
    // The very same object comes back, not an equal copy.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->id, first->id);

    WriteJpeg("a.jpeg", 24, 8);
    SetModified(path, 1'600'000'100);
    const PicturePtr changed = loader->Load(path);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_NE(changed->id, first->id);
    EXPECT_EQ(changed->width, 24);

    // A picture that was loaded before must not outlive its file: the path is looked at again on
    // each load.
    std::filesystem::remove(path);
    EXPECT_EQ(loader->Load(path), nullptr);
}

TEST_F(PicturesTest, DamagedJpegIsUndecodable) {
    const std::string path = WriteJpeg("whole.jpg", 64, 64);
    const std::string bytes = *ReadFileBytes(path);
    struct Row {
        const char* name;
        std::string content;
    };
    // The damage ranges from image data that stops half way, through a header without data, to
    // files that only start like a JPEG or are empty.
    const Row rows[] = {
        {"cut.jpg", bytes.substr(0, bytes.size() / 2)}, {"header.jpg", bytes.substr(0, 200)},
        {"garbage.jpg", std::string(500, '\x5A')},      {"empty.jpg", ""},
        {"text.jpg", "\xFF\xD8 not a picture"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(WriteFileBytes(dir + r.name, r.content));
        EXPECT_EQ(loader->Load(dir + r.name), nullptr);
    }
}

TEST_F(PicturesTest, BitmapIsTransparentOnItsBottomLeftColour) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    // Row 3 is the bottom row of the four, so this is the bottom left pixel, whose colour becomes
    // the transparent one. The second pixel of that colour, at the top right, shows that rows are
    // stored from the top down.
    image.setPixel(0, 3, qRgb(10, 200, 30));
    image.setPixel(5, 0, qRgb(10, 200, 30));
    const std::string path = dir + "firma.bmp";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    const PicturePtr p = loader->Load(path);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 6);
    EXPECT_EQ(p->height, 4);
    EXPECT_TRUE(p->transparent);
    // The colour without alpha: 10, 200 and 30 are 0x0A, 0xC8 and 0x1E.
    EXPECT_EQ(p->transparentColor, 0x0AC81Eu);
    EXPECT_EQ(p->argb[5] & 0xFFFFFFu, 0x0AC81Eu);  // top right, row 0
}

TEST_F(PicturesTest, IconKeepsItsAlpha) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    image.setPixel(8, 8, qRgba(255, 0, 0, 255));
    const std::string path = dir + "znak.ico";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "ICO"));
    const PicturePtr p = loader->Load(path);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->hasAlpha);
    EXPECT_FALSE(p->transparent);
    EXPECT_EQ(p->argb[0] >> 24, 0u);
    // Index 136 is the one opaque red pixel, at row 8, column 8.
    EXPECT_EQ(p->argb[8 * 16 + 8], 0xFFFF0000u);
}

TEST_F(PicturesTest, MetafilesAndUnknownTypesAreSkipped) {
    for (const char* name : {"a.emf", "a.wmf", "a.png", "noextension"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteFileBytes(dir + name, "data"));
        EXPECT_EQ(loader->Load(dir + name), nullptr);
    }
}

}  // namespace
}  // namespace tisk
