#include "pdf/font_resources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <utility>
#include <vector>

#include "core/cp1250.h"
#include "core/cpus.h"
#include "core/files.h"

namespace tisk {

// The CID of a code page 1250 byte: the code point it prints as; an undefined byte its own
// value.
unsigned CidOf(unsigned char byte) {
    static const std::array<unsigned, 256> kCids = [] {
        std::array<unsigned, 256> cids{};
        for (unsigned b = 0; b < 256; ++b) {
            const char32_t u = PrintedCharacter(static_cast<unsigned char>(b));
            cids[b] = u == 0xFFFD ? b : static_cast<unsigned>(u);
        }
        return cids;
    }();
    return kCids[byte];
}

EmbeddedFont& PdfFonts::Embed(PdfFile& file, const std::shared_ptr<const FontProgram>& program) {
    auto& slot = embedded_[{program->File(), program->Index()}];
    if (!slot) {
        slot = std::make_unique<EmbeddedFont>();
        slot->program = program;
        // A subset tag of six capitals, different for every face of the document.
        std::string tag;
        for (std::size_t n = embedded_.size() - 1, i = 0; i < 6; ++i, n /= 26)
            tag += static_cast<char>('A' + n % 26);
        slot->baseName = tag + "+" + program->PostScriptName();
        slot->descriptor = file.Reserve();
        slot->file = file.Reserve();
        slot->toUnicode = file.Reserve();
        slot->cidToGid = file.Reserve();
    }
    return *slot;
}

FontResource& PdfFonts::Resource(PdfFile& file, const std::shared_ptr<const FontProgram>& program,
                                 int em, double th, int spacing) {
    auto& slot = resources_[{program.get(), em, th, spacing}];
    if (!slot) {
        slot = std::make_unique<FontResource>();
        slot->font = &Embed(file, program);
        slot->name = "F" + std::to_string(resources_.size());
        slot->type0 = file.Reserve();
        slot->cid = file.Reserve();
        slot->em = em;
        slot->th = th;
        slot->spacing = spacing;
        slot->adjustDecimals =
            std::max(0, static_cast<int>(std::ceil(std::log10(em * th / 200.0))));
    }
    return *slot;
}

namespace {

// The W array's inside for the bytes a resource showed: a list of widths for each run of
// consecutive CIDs.
std::string WidthsOf(const FontResource& r) {
    std::vector<std::pair<unsigned, double>> widths;  // by CID
    for (unsigned byte = 0; byte < 256; ++byte)
        if (r.shown[byte]) widths.emplace_back(CidOf(static_cast<unsigned char>(byte)), r.w[byte]);
    std::sort(widths.begin(), widths.end());
    // Bytes that print as one character (a blank, "§") share its CID and width.
    widths.erase(std::unique(widths.begin(), widths.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 widths.end());
    std::string w;
    for (auto it = widths.begin(); it != widths.end();) {
        w += std::to_string(it->first) + "[";
        unsigned nextGlyph = it->first;
        while (it != widths.end() && it->first == nextGlyph) {
            AppendNumber(w, it->second);
            w += ' ';
            ++it;
            ++nextGlyph;
        }
        w.back() = ']';
    }
    return w;
}

// The font descriptor of a face, its metrics in thousandths of the em.
std::string DescriptorOf(const EmbeddedFont& font) {
    const FontProgram& p = *font.program;
    const double s = 1000.0 / p.UnitsPerEm();
    const FontProgram::Box bb = p.FontBox();
    std::string d = "<</Type/FontDescriptor/FontName/" + font.baseName + "/Flags 4/FontBBox[";
    for (int v : {bb.xMin, bb.yMin, bb.xMax, bb.yMax}) {
        AppendNumber(d, v * s, 0);
        d += ' ';
    }
    d += "]/ItalicAngle ";
    AppendNumber(d, p.ItalicAngle(), 2);
    d += "/Ascent ";
    AppendNumber(d, p.Ascent() * s, 0);
    d += "/Descent ";
    AppendNumber(d, -p.Descent() * s, 0);
    d += "/CapHeight ";
    AppendNumber(d, p.CapHeight() * s, 0);
    return d + "/StemV 80/FontFile2 " + std::to_string(font.file) + " 0 R>>";
}

// The ToUnicode CMap of a face: the character each CID shown stands for.
std::string ToUnicodeOf(const EmbeddedFont& font) {
    std::string cmap =
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, char32_t>> pairs;
    for (const auto& [cid, shown] : font.used) pairs.emplace_back(cid, shown.character);
    for (std::size_t i = 0; i < pairs.size(); i += 100) {
        const std::size_t end = std::min(pairs.size(), i + 100);
        cmap += std::to_string(end - i) + " beginbfchar\n";
        // Characters of code page 1250, all in the basic plane: one code unit each.
        for (std::size_t k = i; k < end; ++k) {
            cmap += '<';
            AppendHexUnit(cmap, pairs[k].first & 0xFFFF);
            cmap += "><";
            AppendHexUnit(cmap, static_cast<unsigned>(pairs[k].second));
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
}

}  // namespace

void PdfFonts::Write(PdfFile& file) {
    // The faces are subset by the caller and, where the process has the CPUs, a few helpers
    // beside it, each taking the next face not yet taken: for a short job that is much of the
    // time its document takes to finish. A helper more would cost more to start than it saves.
    constexpr int kSubsetHelpers = 3;
    std::vector<std::pair<const FontProgram*, std::vector<unsigned>>> asked;
    for (const auto& [key, font] : embedded_) {
        std::vector<unsigned> glyphs;
        for (const auto& [cid, shown] : font->used) glyphs.push_back(shown.glyph);
        asked.emplace_back(font->program.get(), std::move(glyphs));
    }
    std::vector<FontProgram::Subset> subsets(asked.size());
    std::atomic<std::size_t> nextFace{0};
    const auto subsetFaces = [&] {
        for (std::size_t i; (i = nextFace++) < asked.size();)
            subsets[i] = asked[i].first->SubsetOf(asked[i].second);
    };
    std::vector<std::future<void>> helpers;
    const int helperCount =
        std::min({kSubsetHelpers, UsableCpuCount() - 1, static_cast<int>(asked.size()) - 1});
    for (int h = 0; h < helperCount; ++h)
        helpers.push_back(std::async(std::launch::async, subsetFaces));
    // The fonts' objects are written while the faces are subset.
    for (auto& [key, r] : resources_) {
        file.AddObject(r->cid, "<</Type/Font/Subtype/CIDFontType2/BaseFont/" + r->font->baseName +
                                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)"
                                   "/Supplement 0>>/FontDescriptor " +
                                   std::to_string(r->font->descriptor) + " 0 R/CIDToGIDMap " +
                                   std::to_string(r->font->cidToGid) + " 0 R/DW 0/W[" +
                                   WidthsOf(*r) + "]>>");
        file.AddObject(r->type0, "<</Type/Font/Subtype/Type0/BaseFont/" + r->font->baseName +
                                     "/Encoding/Identity-H/DescendantFonts[" +
                                     std::to_string(r->cid) + " 0 R]/ToUnicode " +
                                     std::to_string(r->font->toUnicode) + " 0 R>>");
    }
    subsetFaces();
    for (std::future<void>& helper : helpers) helper.get();
    auto next = subsets.begin();
    for (auto& [key, font] : embedded_) {
        FontProgram::Subset subset = std::move(*next++);
        // A face that cannot be subset is embedded whole, under its own glyph ids.
        if (subset.file.empty()) subset.file = ReadFileBytes(font->program->File()).value_or("");
        // Two bytes a CID up to the last one shown: its glyph.
        std::string map(font->used.empty() ? 0 : 2 * (font->used.rbegin()->first + 1), '\0');
        std::size_t shownIndex = 0;
        for (const auto& [cid, shown] : font->used) {
            const unsigned glyph = subset.ids.empty() ? shown.glyph : subset.ids[shownIndex++];
            map[2 * cid] = static_cast<char>(glyph >> 8);
            map[2 * cid + 1] = static_cast<char>(glyph & 0xFF);
        }
        file.AddStream(font->cidToGid, "", std::move(map));
        // The length is read before the subset moves into the call.
        std::string fileDict = "/Length1 " + std::to_string(subset.file.size());
        file.AddStream(font->file, std::move(fileDict), std::move(subset.file),
                       PdfFile::Flate::Strong);
        file.AddObject(font->descriptor, DescriptorOf(*font));
        file.AddStream(font->toUnicode, "", ToUnicodeOf(*font));
    }
}

std::string PdfFonts::ResourceEntry() const {
    if (resources_.empty()) return {};
    std::string entry = "/Font<<";
    for (const auto& [key, r] : resources_)
        entry += "/" + r->name + " " + std::to_string(r->type0) + " 0 R";
    return entry + ">>";
}

}  // namespace tisk
