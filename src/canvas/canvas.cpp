#include "canvas/canvas.h"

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

int Font::Size() const {
    return -MulDiv(height, 72, pixelsPerInch);
}

void Font::SetSize(int points) {
    height = -MulDiv(points, pixelsPerInch, 72);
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
