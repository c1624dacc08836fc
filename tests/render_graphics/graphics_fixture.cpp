/*
 * Gives drawing tests a page with fixed metrics and turns what they drew back into barcode text.
 * The constructor points the context at the recording canvas, so output drawn through the context
 * ends up in the canvas's call list. DecodeRecording replays that list into a greyscale image and
 * hands it to the external zbarimg. A missing tool and an unreadable symbol both come back as
 * nullopt, so HaveZbar is there to tell them apart.
 */
#include "graphics_fixture.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tisk::test {

GraphicsTest::GraphicsTest() {
    ctx.canvas = &canvas;
    ctx.metrics.PageWidth = 2100;
    ctx.metrics.PageHeight = 2970;
    ctx.metrics.CellWidth = 25;
    ctx.metrics.LineHeight = 50;
    ctx.metrics.HalfCell = 12;
    ctx.metrics.HalfLine = 24;
    ctx.metrics.DoubleGap = 6;
    ctx.metrics.RulePen = 2;
    ctx.metrics.DotsPerMmX = 10;
    ctx.metrics.DotsPerMmY = 10;
    ctx.HeaderHeight = 100;
    ctx.job.CharsPerLine = 84;
    ctx.PageWidthMm = 210;
    ctx.PageHeightMm = 297;
    // 254 pixels an inch over 25.4 mm is 10 units a millimetre, which agrees with DotsPerMmX and
    // DotsPerMmY.
    canvas.font.pixelsPerInch = 254;
    canvas.font.SetSize(10);
}

TiskData GraphicsTest::Segment(int column, int line, std::string text) {
    TiskData s;
    s.Column = static_cast<std::int16_t>(column);
    s.Line = static_cast<std::int16_t>(line);
    s.Text = std::move(text);
    return s;
}

namespace {

int Luma(Color c) {
    const Color rgb = ResolveColor(c);
    return ((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 3;
}

}  // namespace

std::optional<std::string> DecodeRecording(const RecordingCanvas& canvas, const std::string& name) {
    using Op = RecordingCanvas::Op;
    // The inverted start values survive when nothing matches, and left > right then returns before
    // the size arithmetic could overflow.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const auto& c : canvas.calls) {
        if (c.op != Op::Rectangle && c.op != Op::Picture) continue;
        left = std::min(left, c.args[0]);
        top = std::min(top, c.args[1]);
        right = std::max(right, c.args[2]);
        bottom = std::max(bottom, c.args[3]);
    }
    if (left > right) return std::nullopt;
    // Decoders need a blank margin round a symbol. Bounds of 100 to 300 give w = 320, and x = 100
    // lands in column 60.
    const int border = 60;
    const int w = right - left + 2 * border, h = bottom - top + 2 * border;
    std::vector<unsigned char> image(static_cast<std::size_t>(w) * h, 255);
    auto put = [&](int x, int y, int v) {
        x += border - left;
        y += border - top;
        if (x >= 0 && y >= 0 && x < w && y < h) image[static_cast<std::size_t>(y) * w + x] = v;
    };
    // Replayed in recorded order, so a later white rectangle covers earlier black. Right and
    // bottom edges are exclusive.
    for (const auto& c : canvas.calls) {
        if (c.op == Op::Rectangle && c.brush.style == BrushStyle::Solid) {
            const int v = Luma(c.brush.color);
            for (int y = c.args[1]; y < c.args[3]; ++y)
                for (int x = c.args[0]; x < c.args[2]; ++x) put(x, y, v);
        } else if (c.op == Op::Picture && c.picture) {
            // Copied one pixel to one unit from the top left corner, without scaling; put drops
            // whatever falls outside the image.
            const Picture& p = *c.picture;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const std::uint32_t px = p.argb[static_cast<std::size_t>(y) * p.width + x];
                    put(c.args[0] + x, c.args[1] + y,
                        static_cast<int>(((px & 0xFF) + ((px >> 8) & 0xFF) + ((px >> 16) & 0xFF)) /
                                         3));
                }
        }
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tisk-graphics-" + name + ".pgm");
    {
        // The inner block closes the stream, so the file is complete before zbarimg reads it.
        std::ofstream out(path, std::ios::binary);
        out << "P5\n" << w << ' ' << h << "\n255\n";
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    const std::string command = "zbarimg --quiet --raw '" + path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[512];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    std::filesystem::remove(path);
    if (status != 0) return std::nullopt;
    // Drops just the final newline; several symbols stay separated by theirs.
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

bool HaveZbar() {
    return std::system("command -v zbarimg >/dev/null 2>&1") == 0;
}

}  // namespace tisk::test
