/*
 * Reads back the text of a barcode drawn on a recording canvas. One pass over the calls finds the
 * bounding box that sizes the image, and a second paints in call order, so later calls cover
 * earlier ones. The image reaches zbarimg through a temporary PGM file.
 */
#include "symbol_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "shell.h"

namespace tisk::test {
namespace {

// The plain mean of the low three bytes, so channel order does not matter and an alpha byte is
// ignored; 0xFF0000 gives 85.
int Luma(std::uint32_t rgb) {
    return static_cast<int>(((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3);
}

}  // namespace

std::optional<std::string> DecodeRecording(const RecordingCanvas& canvas, const std::string& name,
                                           int scale, int border) {
    using Op = RecordingCanvas::Op;
    // Inverted limits: left stays above right when nothing was drawn.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& c : canvas.calls) {
        if (c.op != Op::Rectangle && c.op != Op::Picture) continue;
        left = std::min(left, c.args[0]);
        top = std::min(top, c.args[1]);
        right = std::max(right, c.args[2]);
        bottom = std::max(bottom, c.args[3]);
    }
    if (left > right) return std::nullopt;
    // A box 100 units wide with border 60 and scale 2 gives w = (100 + 120) * 2 = 440.
    const int w = (right - left + 2 * border) * scale, h = (bottom - top + 2 * border) * scale;
    std::vector<unsigned char> image(static_cast<std::size_t>(w) * h, 255);
    // One device unit at (x, y) of the recording.
    auto put = [&](int x, int y, int v) {
        x = (x + border - left) * scale;
        y = (y + border - top) * scale;
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h)
                    image[static_cast<std::size_t>(y + dy) * w + x + dx] =
                        static_cast<unsigned char>(v);
    };
    for (const auto& c : canvas.calls) {
        if (c.op == Op::Rectangle && c.brush.style == BrushStyle::Solid) {
            const int v = Luma(static_cast<std::uint32_t>(ResolveColor(c.brush.color)));
            // Right and bottom are exclusive: 10 to 13 paints columns 10, 11 and 12.
            for (int y = c.args[1]; y < c.args[3]; ++y)
                for (int x = c.args[0]; x < c.args[2]; ++x) put(x, y, v);
        } else if (c.op == Op::Picture && c.picture && c.picture->width > 0 &&
                   c.picture->height > 0) {
            // Enlarged into its rectangle without smoothing, as every device draws it.
            const Picture& p = *c.picture;
            const int rw = c.args[2] - c.args[0], rh = c.args[3] - c.args[1];
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x) {
                    // Rounds down to a source column: with p.width 2 and rw 6, x 0 to 2 read
                    // column 0 and x 3 to 5 column 1.
                    const std::size_t px = static_cast<std::size_t>(x) * p.width / rw;
                    const std::size_t py = static_cast<std::size_t>(y) * p.height / rh;
                    put(c.args[0] + x, c.args[1] + y, Luma(p.argb[py * p.width + px]));
                }
        }
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tisk-symbol-" + name + ".pgm");
    {
        // The enclosing block closes the stream, flushing the samples before zbarimg opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << w << ' ' << h << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    ShellOutput read = RunShell("zbarimg --quiet --raw '" + path.string() + "' 2>/dev/null");
    std::filesystem::remove(path);
    // Also taken when zbarimg could not be run.
    if (read.status != 0) return std::nullopt;
    while (!read.text.empty() && (read.text.back() == '\n' || read.text.back() == '\r'))
        read.text.pop_back();
    return read.text;
}

bool HaveZbar() {
    return RunShell("command -v zbarimg >/dev/null 2>&1").status == 0;
}

}  // namespace tisk::test
