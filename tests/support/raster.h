#pragma once

// A page rendered to a binary PGM or PPM file (Ghostscript's pgmraw and ppmraw devices), read
// back pixel by pixel.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tisk::test {

struct Raster {
    int width = 0, height = 0;
    int channels = 0;  // 1 for a PGM, 3 for a PPM
    std::string samples;

    // The gray value of a PGM's pixel.
    int Gray(int x, int y) const { return Sample(Offset(x, y)); }
    // A PPM's pixel as 0xRRGGBB.
    std::uint32_t Rgb(int x, int y) const {
        const std::size_t i = Offset(x, y);
        return (static_cast<std::uint32_t>(Sample(i)) << 16) |
               (static_cast<std::uint32_t>(Sample(i + 1)) << 8) |
               static_cast<std::uint32_t>(Sample(i + 2));
    }

  private:
    std::size_t Offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * width + x) * channels;
    }
    int Sample(std::size_t i) const { return static_cast<unsigned char>(samples[i]); }
};

// The raster of a file of eight-bit samples: "P5" or "P6", its width, height and largest value,
// each after blanks or "#" comment lines, then one blank and the samples. Empty (width 0) when
// the file is missing, of another kind or shorter than its header says.
inline Raster ReadRaster(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    const auto field = [&data, &at] {
        for (;;) {
            while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
            if (at >= data.size() || data[at] != '#') break;
            at = std::min(data.find('\n', at), data.size());
        }
        const std::size_t start = at;
        while (at < data.size() && !std::isspace(static_cast<unsigned char>(data[at]))) ++at;
        return data.substr(start, at - start);
    };
    Raster r;
    const std::string kind = field();
    if (kind == "P5")
        r.channels = 1;
    else if (kind == "P6")
        r.channels = 3;
    else
        return {};
    r.width = std::atoi(field().c_str());
    r.height = std::atoi(field().c_str());
    field();
    r.samples = data.substr(std::min(data.size(), at + 1));
    if (r.samples.size() < static_cast<std::size_t>(r.width) * r.height * r.channels) return {};
    return r;
}

}  // namespace tisk::test
