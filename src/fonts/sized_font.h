#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"
#include "fonts/font_program.h"
#include "fonts/font_resolver.h"

namespace tisk {

// A canvas font resolved at a device resolution: each code page 1250 byte's glyph, the face it
// comes from and its advance in whole device units, and the line metrics. Sizes and advances are
// scaled in the 26.6 fixed point of the platform's text engine from the unhinted design metrics,
// so every device measures text alike; like the platform's text output, a string is laid out
// glyph by glyph without kerning and its width is the sum of its advances.
struct SizedFont {
    FaceFile face;
    std::shared_ptr<const FontProgram> program;
    FaceFile fallbackFace;
    std::shared_ptr<const FontProgram> fallback;  // for letters the face lacks; may be null
    int em = 1;                                   // pixels per em
    std::array<unsigned, 256> glyph{};
    std::array<bool, 256> inFallback{};
    std::array<int, 256> advance{};    // device units
    std::array<double, 256> design{};  // unrounded advance, stretch included
    // Each glyph's outline box in device units from its reference point, y downwards, rounded
    // outwards; empty for blanks.
    std::array<FontProgram::Box, 256> ink{};
    // The character cell above and below the base line: the face's line metrics, or the cell
    // of the face a substitute stands for.
    int ascent = 0;
    int descent = 0;
    double stretch = 1.0;  // horizontal scale asked for by an average character width
    double angle = 0.0;    // degrees, counter-clockwise
    bool underline = false;
    bool strikeOut = false;
    // Underline and strike-out bands: their centres below the base line (negative above it)
    // and their thickness, in device units.
    double underlineCentre = 0, strikeOutCentre = 0, lineThickness = 1;

    const FontProgram& ProgramOf(unsigned char byte) const {
        return inFallback[byte] ? *fallback : *program;
    }
    int TextWidth(std::string_view text) const;
    // Where each glyph of `text` drawn from x stands, one after another at their advances; each
    // place within the range of int.
    void PlaceGlyphs(int x, std::string_view text, std::vector<int>& xs) const;
    int TextHeight() const { return ascent + descent; }

    // The cells of glyph i of `text` at xs[i], each its advance wide, joined where they touch
    // or overlap: what an opaque background covers, as separate text-outs of the glyphs would.
    struct Span {
        int left, right;  // device units, right excluded
    };
    std::vector<Span> Cells(std::string_view text, const int* xs, std::size_t n) const;
};

// The canvas font at `resolution` dots per inch; null when no usable font file is found.
std::unique_ptr<SizedFont> SizeFont(const Font& font, int resolution, FontResolver& resolver);

// A length of `units` font units at `em` pixels per em in the 26.6 fixed point of the platform's
// line metrics, and an advance as its glyph loader scales it.
double ScaledMetric(int units, int upem, int em);
double ScaledAdvance(int units, int upem, int em);

}  // namespace tisk
