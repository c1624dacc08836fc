#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/files.h"

namespace tisk {

// One face of a TrueType font file: its glyphs, their advances and outline boxes, the metrics a
// PDF font descriptor gives, and subsets of it. Values are in font units. Read-only once loaded,
// so threads may share it.
class FontProgram {
  public:
    // The face, loaded once per file and index while anyone holds it, and the last few faces
    // asked for kept loaded for the next job; read again when the file has changed since. Null
    // when the file is no font HarfBuzz can read.
    static std::shared_ptr<const FontProgram> Load(const std::string& file, int index);
    ~FontProgram();

    const std::string& File() const { return file_; }
    int Index() const { return index_; }
    int UnitsPerEm() const { return upem_; }
    // Whether the outlines are TrueType ones (a glyf table), as CIDFontType2 embeds them.
    bool HasTrueTypeOutlines() const { return trueType_; }
    std::string PostScriptName() const;

    // The glyph of a character in the face's character map; 0 when it has none.
    unsigned GlyphOf(char32_t c) const;
    int Advance(unsigned glyph) const;
    struct Box {
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // y upwards from the base line
        bool Empty() const { return xMax <= xMin || yMax <= yMin; }
    };
    Box Extents(unsigned glyph) const;

    // The character of each code page 1250 byte in the face: its glyph (0 where the face has
    // none) with that glyph's advance and box. Read from the face once, on first use.
    struct ByteGlyph {
        unsigned glyph = 0;
        int advance = 0;
        Box extents;
    };
    const std::array<ByteGlyph, 256>& ByteGlyphs() const;

    // Ascent and descent (both positive) as the line metrics the platform's text engine uses:
    // the OS/2 Windows metrics (or its typographic ones when the face asks for them), else the
    // horizontal header's.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int UnderlinePosition() const { return underlinePosition_; }  // negative below the base line
    int UnderlineThickness() const { return underlineThickness_; }
    int CapHeight() const { return capHeight_; }
    double ItalicAngle() const { return italicAngle_; }
    Box FontBox() const { return fontBox_; }
    int GlyphCount() const { return glyphCount_; }

    // The bytes of a font table ("head"); empty when the face has none.
    std::string Table(const char tag[4]) const;

    // A font file with the given glyphs (and .notdef, and the parts of composite glyphs) only,
    // numbered afresh: `ids` holds each given glyph's id in it, in the order given. The file is
    // empty when subsetting fails.
    struct Subset {
        std::string file;
        std::vector<unsigned> ids;
    };
    Subset SubsetOf(const std::vector<unsigned>& glyphs) const;

  private:
    FontProgram() = default;
    void MakePrintableFace() const;
    FileStamp stamp_;
    mutable std::once_flag byteGlyphsRead_;
    mutable std::array<ByteGlyph, 256> byteGlyphs_{};
    mutable std::once_flag printableMade_;
    struct Hb;
    std::unique_ptr<Hb> hb_;
    std::string file_;
    int index_ = 0;
    int upem_ = 1000;
    bool trueType_ = false;
    int ascent_ = 0, descent_ = 0;
    int underlinePosition_ = 0, underlineThickness_ = 0;
    int capHeight_ = 0;
    double italicAngle_ = 0;
    Box fontBox_;
    int glyphCount_ = 0;
};

}  // namespace tisk
