#include "canvas/canvas.h"

#include <limits>

#include "core/numbers.h"

namespace tisk {

Color ResolveColor(Color c) {
    if (c >= 0) return c;
    switch (static_cast<std::uint32_t>(c) & 0xFF) {
        case 5:   // window
        case 15:  // button face, drawn on paper as white
            return kWhite;
        default:  // window text and everything else prints black
            return kBlack;
    }
}

namespace {

// The negative of v; the one int without a negative gives the largest.
int Negated(int v) {
    return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -v;
}

}  // namespace

int Font::Size() const {
    return Negated(MulDiv(height, 72, pixelsPerInch));
}

void Font::SetSize(int points) {
    height = Negated(MulDiv(points, pixelsPerInch, 72));
}

void Font::Assign(const Font& src) {
    name = src.name;
    style = src.style;
    color = src.color;
    charset = src.charset;
    escapement = src.escapement;
    averageWidth = src.averageWidth;
    if (src.pixelsPerInch == pixelsPerInch)
        height = src.height;
    else
        SetSize(src.Size());
}

}  // namespace tisk
