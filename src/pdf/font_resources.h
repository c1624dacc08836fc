#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "fonts/font_program.h"
#include "pdf/pdf_file.h"

namespace tisk {

// One face of a font file in the document, with the characters shown. A character's CID is its
// code point, so that text shown and the text a letter-spaced word carries for readers are
// written alike; CIDToGIDMap takes it to the glyph.
struct EmbeddedFont {
    std::shared_ptr<const FontProgram> program;
    std::string baseName;  // subset tag and PostScript name
    int descriptor = 0, file = 0, toUnicode = 0, cidToGid = 0;
    struct Shown {
        unsigned glyph;
        char32_t character;
    };
    std::map<unsigned, Shown> used;  // by CID
};

// The CID of a code page 1250 byte: its code point; an undefined byte its own value.
unsigned CidOf(unsigned char byte);

// One size, horizontal scale and letter spacing of an embedded face, with its own W widths: the
// advances the canvas gives the glyphs at this size and the spacing after each, so text at that
// spacing needs no adjustments, and readers see its glyphs touch and keep the word whole.
struct FontResource {
    EmbeddedFont* font = nullptr;
    std::string name;  // resource name, "F1"
    int type0 = 0, cid = 0;
    int em = 1;
    double th = 1.0;         // horizontal scale
    int spacing = 0;         // device units after each glyph's advance
    int adjustDecimals = 0;  // of TJ adjustments
    // W widths by code page 1250 byte (a byte's CID is the same in every resource): thousandths
    // of the em, as written, for the bytes shown.
    std::array<double, 256> w{};
    std::array<bool, 256> shown{};
    double Unit() const { return em * th / 1000.0; }
};

// The fonts of a document: each face embedded once as CIDFontType2 with Identity-H, subset to
// the glyphs shown, with its ToUnicode map; a resource with W widths for each size, horizontal
// scale and letter spacing it is shown at.
class PdfFonts {
  public:
    // The resource of a face at `em` pixels per em, horizontal scale `th` and `spacing` device
    // units after each glyph, made on first use with objects reserved in the file.
    FontResource& Resource(PdfFile& file, const std::shared_ptr<const FontProgram>& program, int em,
                           double th, int spacing);
    // Writes every font: subsets, descriptors, maps and widths.
    void Write(PdfFile& file);
    // The /Font entry of the resource dictionary; empty without fonts.
    std::string ResourceEntry() const;

  private:
    EmbeddedFont& Embed(PdfFile& file, const std::shared_ptr<const FontProgram>& program);

    std::map<std::pair<std::string, int>, std::unique_ptr<EmbeddedFont>> embedded_;
    std::map<std::tuple<const FontProgram*, int, double, int>, std::unique_ptr<FontResource>>
        resources_;
};

}  // namespace tisk
