/*
 * Encodes test images as BMP, ICO, PNG and JPEG files held in byte strings. Bitmaps are written by
 * hand: colours become palette indices or pixel bytes, rows are packed or run-length encoded, and
 * the file header is made last, when the sizes are known. Icon entries share the row and header
 * helpers, or take their data from PngFile. PNG and JPEG go through libpng and libjpeg. Callers
 * must pick a bit depth that suits the kind and the number of colours, as nothing here checks it.
 */
#include "picture_files.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace tisk::test {
namespace {

void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// The low byte is blue, so 0x112233 becomes 33 22 11; alpha is dropped.
void PutBgr(std::string& out, std::uint32_t rgb) {
    out += static_cast<char>(rgb & 0xFF);
    out += static_cast<char>((rgb >> 8) & 0xFF);
    out += static_cast<char>((rgb >> 16) & 0xFF);
}

// Colours are listed in order of first use with alpha masked off, so pixels that differ only in
// alpha share an entry. The list may grow beyond what the bit depth can index.
std::vector<std::uint32_t> PaletteOf(const Pixels& p) {
    std::vector<std::uint32_t> palette;
    for (std::uint32_t c : p.rgb)
        if (std::find(palette.begin(), palette.end(), c & 0xFFFFFF) == palette.end())
            palette.push_back(c & 0xFFFFFF);
    return palette;
}

// A colour that is not in the palette gives the palette's size, one past the last index.
int IndexOf(const std::vector<std::uint32_t>& palette, std::uint32_t c) {
    return static_cast<int>(std::find(palette.begin(), palette.end(), c & 0xFFFFFF) -
                            palette.begin());
}

void PadRow(std::string& out, std::size_t rowStart) {
    while ((out.size() - rowStart) % 4) out += '\0';
}

// One row of indices, packed most significant bits first.
void PackedRow(std::string& out, const std::vector<int>& indices, int bits) {
    const std::size_t start = out.size();
    int byte = 0, used = 0;
    for (int i : indices) {
        // Indices 1, 0, 1 at one bit collect as 101, and the shift after the loop moves them to
        // the top of the byte: A0. The depth must divide 8, and an index too large for it would
        // spill into its neighbour.
        byte = byte << bits | i;
        used += bits;
        if (used == 8) {
            out += static_cast<char>(byte);
            byte = used = 0;
        }
    }
    if (used) out += static_cast<char>(byte << (8 - used));
    PadRow(out, start);
}

// One row run-length encoded: runs of equal indices, and runs of three or more that differ
// as they stand; ends with an end of line.
void RleRow(std::string& out, const std::vector<int>& indices, bool four) {
    std::size_t i = 0;
    const std::size_t n = indices.size();
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && indices[i + run] == indices[i] && run < 255) ++run;
        // With fewer than three pixels left no literal run is possible, as 0 to 2 after a zero
        // byte are escape codes; a single pixel then goes out as a run of one.
        if (run >= 2 || n - i < 3) {
            out += static_cast<char>(run);
            // At four bits a byte holds two pixels, so the index fills both halves; the count is
            // still in pixels.
            out += static_cast<char>(four ? indices[i] << 4 | indices[i] : indices[i]);
            i += run;
            continue;
        }
        // A literal run stops before a pair of equal indices: at 8 bits, 1 2 3 4 4 gives 00 03 01
        // 02 03 00 and then the run 02 04. In 1 2 2 it would be one long, too short, so the 1
        // becomes a run of one.
        std::size_t literal = 1;
        while (i + literal < n && literal < 255 &&
               (i + literal + 1 >= n || indices[i + literal] != indices[i + literal + 1]))
            ++literal;
        if (literal < 3) {
            out += '\1';
            out += static_cast<char>(four ? indices[i] << 4 | indices[i] : indices[i]);
            ++i;
            continue;
        }
        out += '\0';
        out += static_cast<char>(literal);
        std::string bytes;
        for (std::size_t k = 0; k < literal; ++k) {
            if (!four)
                bytes += static_cast<char>(indices[i + k]);
            else if (k % 2 == 0)
                bytes += static_cast<char>(indices[i + k] << 4);
            else
                bytes.back() = static_cast<char>(bytes.back() | indices[i + k]);
        }
        if (bytes.size() % 2) bytes += '\0';
        out += bytes;
        i += literal;
    }
    out += std::string("\0\0", 2);
}

// Writes 40 bytes whatever headerSize says; for a larger header the caller appends the rest. A
// negative height keeps its two's complement form.
std::string InfoHeader(int width, int height, int bits, std::uint32_t compression,
                       std::uint32_t colors, std::size_t headerSize = 40) {
    std::string h;
    Put32(h, static_cast<std::uint32_t>(headerSize));
    Put32(h, static_cast<std::uint32_t>(width));
    Put32(h, static_cast<std::uint32_t>(height));
    Put16(h, 1);
    Put16(h, static_cast<unsigned>(bits));
    Put32(h, compression);
    Put32(h, 0);     // image size
    Put32(h, 3780);  // 96 dots an inch
    Put32(h, 3780);
    Put32(h, colors);
    Put32(h, 0);
    return h;
}

}  // namespace

std::string BmpFile(const Pixels& p, int bits, BmpKind kind) {
    const bool indexed = bits <= 8;
    std::vector<std::uint32_t> palette = indexed ? PaletteOf(p) : std::vector<std::uint32_t>();
    std::string info, rows;
    std::uint32_t compression = 0;
    if (kind == BmpKind::Rle) compression = bits == 8 ? 1 : 2;
    if (kind == BmpKind::BitFields || kind == BmpKind::V5) compression = 3;
    if (kind == BmpKind::Core) {
        // This header has no field for the number of colours, so the table must be full: 16
        // entries at 4 bits.
        palette.resize(std::size_t{1} << bits, 0);
        Put32(info, 12);
        Put16(info, static_cast<unsigned>(p.width));
        Put16(info, static_cast<unsigned>(p.height));
        Put16(info, 1);
        Put16(info, static_cast<unsigned>(bits));
        for (std::uint32_t c : palette) PutBgr(info, c);
    } else {
        const int height = kind == BmpKind::TopDown ? -p.height : p.height;
        info =
            InfoHeader(p.width, height, bits, compression,
                       static_cast<std::uint32_t>(palette.size()), kind == BmpKind::V5 ? 124 : 40);
        if (kind == BmpKind::V5) {
            for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
                Put32(info, m);
            Put32(info, 0x73524742);  // sRGB
            info.append(124 - info.size(), '\0');
        } else if (kind == BmpKind::BitFields) {
            if (bits == 16)
                for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Put32(info, m);
            else
                for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) Put32(info, m);
        }
        for (std::uint32_t c : palette) Put32(info, c);
    }
    for (int r = 0; r < p.height; ++r) {
        // Rows are stored from the bottom up unless the height was written as negative, so this
        // choice must match the one made for the header.
        const int y = kind == BmpKind::TopDown ? r : p.height - 1 - r;
        std::vector<int> indices;
        for (int x = 0; x < p.width; ++x) indices.push_back(IndexOf(palette, p.At(x, y)));
        if (kind == BmpKind::Rle) {
            RleRow(rows, indices, bits == 4);
            continue;
        }
        if (indexed) {
            PackedRow(rows, indices, bits);
            continue;
        }
        const std::size_t start = rows.size();
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, y);
            const unsigned r8 = (c >> 16) & 0xFF, g8 = (c >> 8) & 0xFF, b8 = c & 0xFF;
            // Orange, 0xFF8000, becomes 31, 32, 0 and so 0xFC00 with 5-6-5, but 31, 16, 0 and so
            // 0x7E00 with 5-5-5.
            if (bits == 16 && kind == BmpKind::BitFields)
                Put16(rows, (r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3);
            else if (bits == 16)
                Put16(rows, (r8 >> 3) << 10 | (g8 >> 3) << 5 | b8 >> 3);
            else if (bits == 24)
                PutBgr(rows, c);
            else
                Put32(rows, kind == BmpKind::V5 ? c | 0xFF000000u : c & 0xFFFFFF);
        }
        PadRow(rows, start);
    }
    // Each row has already ended its line; 00 01 ends the bitmap.
    if (kind == BmpKind::Rle) rows += std::string("\0\1", 2);
    std::string file = "BM";
    Put32(file, static_cast<std::uint32_t>(14 + info.size() + rows.size()));
    Put32(file, 0);
    // Pixels start after the 14-byte file header and info, which by now includes masks and colour
    // table: at 54 for a plain 24-bit file.
    Put32(file, static_cast<std::uint32_t>(14 + info.size()));
    return file + info + rows;
}

std::string IcoFile(const std::vector<IconImage>& images) {
    std::vector<std::string> data;
    for (const IconImage& image : images) {
        const Pixels& p = image.pixels;
        if (image.png) {
            data.push_back(PngFile(p));
            continue;
        }
        const int bits = image.bitsPerPixel;
        std::vector<std::uint32_t> palette =
            bits <= 8 ? PaletteOf(p) : std::vector<std::uint32_t>();
        if (bits <= 8) palette.resize(std::size_t{1} << bits, 0);
        // The height counts the colour rows and the mask rows together: 32 for an icon 16 pixels
        // high.
        std::string d =
            InfoHeader(p.width, 2 * p.height, bits, 0, static_cast<std::uint32_t>(palette.size()));
        for (std::uint32_t c : palette) Put32(d, c);
        for (int y = p.height - 1; y >= 0; --y) {
            std::vector<int> indices;
            const std::size_t start = d.size();
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t c = p.At(x, y);
                if (bits <= 8)
                    indices.push_back(IndexOf(palette, c));
                else if (bits == 24)
                    PutBgr(d, c);
                else
                    Put32(d, c);
            }
            if (bits <= 8)
                PackedRow(d, indices, bits);
            else
                PadRow(d, start);
        }
        for (int y = p.height - 1; y >= 0; --y) {
            std::vector<int> mask;
            // A set bit marks a transparent pixel. Only alpha 0 sets it, so pixels given as plain
            // 0xRRGGBB are masked out altogether.
            for (int x = 0; x < p.width; ++x) mask.push_back((p.At(x, y) >> 24) == 0 ? 1 : 0);
            PackedRow(d, mask, 1);
        }
        data.push_back(d);
    }
    std::string file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<unsigned>(images.size()));
    // The data follows 6 bytes of header and 16 for each entry: with two images the first starts
    // at 38.
    std::size_t offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Pixels& p = images[i].pixels;
        // One byte cannot hold 256, which the format writes as 0.
        file += static_cast<char>(p.width >= 256 ? 0 : p.width);
        file += static_cast<char>(p.height >= 256 ? 0 : p.height);
        file += '\0';
        file += '\0';
        Put16(file, 1);
        Put16(file, static_cast<unsigned>(images[i].bitsPerPixel));
        Put32(file, static_cast<std::uint32_t>(data[i].size()));
        Put32(file, static_cast<std::uint32_t>(offset));
        offset += data[i].size();
    }
    for (const std::string& d : data) file += d;
    return file;
}

std::string PngFile(const Pixels& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A. Pixels without alpha
    // bits come out fully transparent.
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // Without a buffer this call only finds the size needed; the second one writes the file. A
    // failure in either gives an empty string.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, p.rgb.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.rgb.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

std::string JpegFile(const Pixels& p) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // Set before jpeg_create_compress, which may already report through it. The standard handler
    // ends the process on a fatal error, so the caller gets no failure value.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs the input colour space set first, and sets a default quality, so jpeg_set_quality has
    // to follow it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t px = p.At(x, static_cast<int>(c.next_scanline));
            row[x * 3] = static_cast<JSAMPLE>((px >> 16) & 0xFF);
            row[x * 3 + 1] = static_cast<JSAMPLE>((px >> 8) & 0xFF);
            row[x * 3 + 2] = static_cast<JSAMPLE>(px & 0xFF);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // libjpeg allocated the buffer, and its address and size are final only after
    // jpeg_finish_compress. Destroying c does not free it, so it is copied and then freed here.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

}  // namespace tisk::test
