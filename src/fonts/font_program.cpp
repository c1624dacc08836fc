/*
 * Loads faces of font files through HarfBuzz, reads their metrics straight from the font tables
 * and cuts subsets to embed. Load fills in every metric before it hands a face out; after that
 * only two lazily made parts change, the glyphs of the 256 bytes and the reduced face built from
 * them, each behind its own once flag, so threads can share a face. SubsetOf goes through the
 * reduced face where it can, which makes it depend on ByteGlyphs, and both cuts use the same
 * SubsetFile. HarfBuzz objects are released by hand, so each early return has to leave nothing
 * behind.
 */
#include "fonts/font_program.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {
namespace {

// A big-endian field of a font table; 0 beyond its end.
int Field16(hb_blob_t* table, unsigned offset, bool isSigned) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    // A missing table comes as an empty blob, so callers can read fields without first asking
    // whether the table exists.
    if (!data || offset + 2 > length) return 0;
    const auto hi = static_cast<unsigned char>(data[offset]);
    const auto lo = static_cast<unsigned char>(data[offset + 1]);
    const int value = (hi << 8) | lo;
    // Two's complement by hand: the bytes FF 38 make 65336, which as a signed field is 65336 -
    // 65536 = -200.
    return isSigned && value >= 0x8000 ? value - 0x10000 : value;
}

unsigned TableLength(hb_blob_t* table) {
    return hb_blob_get_length(table);
}

}  // namespace

// Owns one reference to each object it points to. The last two pointers stay null until the first
// subset is asked for, and stay null for good if the reduced face cannot be made; they are set
// together.
struct FontProgram::Hb {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    // The face of the glyphs that code page 1250 bytes print as, and their ids in it.
    hb_face_t* printable = nullptr;
    hb_map_t* toPrintable = nullptr;
    ~Hb() {
        if (printable) hb_face_destroy(printable);
        if (toPrintable) hb_map_destroy(toPrintable);
        if (font) hb_font_destroy(font);
        if (face) hb_face_destroy(face);
        if (blob) hb_blob_destroy(blob);
    }
};

// Defined here because the unique_ptr to Hb can only be destroyed where Hb is a complete type.
FontProgram::~FontProgram() = default;

namespace {

// The faces used last stay loaded between jobs, so that a job does not read and parse again
// what the one before it had; a handful, the most recently asked for first.
constexpr std::size_t kKeptFaces = 8;

// Moves the face to the front, so the back is the one unused for longest: with A, B, C kept,
// asking for C gives C, A, B. Dropping the last entry frees that face only if no job still holds
// it.
void Keep(std::vector<std::shared_ptr<const FontProgram>>& kept,
          const std::shared_ptr<const FontProgram>& program) {
    auto it = std::find(kept.begin(), kept.end(), program);
    if (it == kept.end()) {
        if (kept.size() == kKeptFaces) kept.pop_back();
        it = kept.insert(kept.begin(), program);
    }
    // Turns the one element at `it` to the front and shifts those before it back by one; for a
    // face just inserted at the front it changes nothing.
    std::rotate(kept.begin(), it, it + 1);
}

}  // namespace

// The lock is held through the whole read, so two threads asking for the same face do not parse it
// twice. A failed load returns null without touching the slot, so the next call tries again.
std::shared_ptr<const FontProgram> FontProgram::Load(const std::string& file, int index) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::weak_ptr<const FontProgram>> loaded;
    static std::vector<std::shared_ptr<const FontProgram>> kept;
    std::lock_guard lock(mutex);
    auto& slot = loaded[{file, index}];
    // Taken before the file is read: if the file changes during the load, the stamp kept is the
    // older one and the next call reads the file again.
    const FileStamp stamp = StampOf(file);
    // The map holds weak references, so it does not keep a face alive by itself. When the stamp
    // differs, a new program takes over the slot, while holders of the old one go on using it
    // unchanged.
    if (auto held = slot.lock(); held && held->stamp_ == stamp) {
        Keep(kept, held);
        return held;
    }

    std::shared_ptr<FontProgram> p(new FontProgram);
    p->hb_ = std::make_unique<Hb>();
    p->hb_->blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!p->hb_->blob) return nullptr;
    if (index < 0 || static_cast<unsigned>(index) >= hb_face_count(p->hb_->blob)) return nullptr;
    p->hb_->face = hb_face_create(p->hb_->blob, static_cast<unsigned>(index));
    // A new HarfBuzz font is scaled to the face's units per em and nothing here changes that,
    // which is why advances and extents come out in font units.
    p->hb_->font = hb_font_create(p->hb_->face);
    p->file_ = file;
    p->stamp_ = stamp;
    p->index_ = index;
    p->upem_ = static_cast<int>(hb_face_get_upem(p->hb_->face));
    p->glyphCount_ = static_cast<int>(hb_face_get_glyph_count(p->hb_->face));
    // Scaling divides by the em square, so a face must have a positive one to be let through.
    if (p->upem_ <= 0 || p->glyphCount_ <= 0) return nullptr;

    hb_face_t* face = p->hb_->face;
    hb_blob_t* glyf = hb_face_reference_table(face, HB_TAG('g', 'l', 'y', 'f'));
    p->trueType_ = TableLength(glyf) > 0;
    hb_blob_destroy(glyf);

    hb_blob_t* hhea = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
    // The header stores the descent as a negative number below the base line, so -200 becomes 200.
    // Two zeros count as no metrics. These values stand unless the OS/2 table below replaces them.
    if (TableLength(hhea) >= 10 && (Field16(hhea, 4, true) || Field16(hhea, 6, true))) {
        p->ascent_ = Field16(hhea, 4, true);
        p->descent_ = -Field16(hhea, 6, true);
    }
    hb_blob_destroy(hhea);
    hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
    // 78 bytes is just enough for the last field read here, the two bytes at offset 76.
    if (TableLength(os2) >= 78) {
        constexpr int kUseTypoMetrics = 0x80;
        const int selection = Field16(os2, 62, false);
        const int typoAscent = Field16(os2, 68, true), typoDescent = Field16(os2, 70, true);
        const int winAscent = Field16(os2, 74, false), winDescent = Field16(os2, 76, false);
        // A face that asks for its typographic metrics but has zeros there keeps the horizontal
        // header's values; the Windows ones are not tried for it.
        if (selection & kUseTypoMetrics) {
            if (typoAscent || typoDescent) {
                p->ascent_ = typoAscent;
                p->descent_ = -typoDescent;
            }
        } else if (winAscent || winDescent) {
            p->ascent_ = winAscent;
            p->descent_ = winDescent;
        }
        // The capital height exists only from version 2 of the table on. Where it is absent or 0,
        // the ascent takes its place, so this must come after the ascent is settled.
        if (TableLength(os2) >= 90 && Field16(os2, 0, false) >= 2)
            p->capHeight_ = Field16(os2, 88, true);
    }
    hb_blob_destroy(os2);
    if (p->capHeight_ == 0) p->capHeight_ = p->ascent_;

    hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
    p->fontBox_ = {Field16(head, 36, true), Field16(head, 38, true), Field16(head, 40, true),
                   Field16(head, 42, true)};
    hb_blob_destroy(head);
    hb_blob_t* post = hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't'));
    if (TableLength(post) >= 16) {
        // A 16.16 fixed-point number: the upper half is signed and the fraction always adds. An
        // angle of -12.5 is stored as -13 and 32768, and -13 + 0.5 gives it back.
        p->italicAngle_ = Field16(post, 4, true) + Field16(post, 6, false) / 65536.0;
        p->underlinePosition_ = Field16(post, 8, true);
        p->underlineThickness_ = Field16(post, 10, true);
    }
    hb_blob_destroy(post);
    if (p->underlineThickness_ <= 0) p->underlineThickness_ = p->upem_ / 20;
    // The face is published only now, with all its metrics set, as others may share it from here
    // on.
    slot = p;
    Keep(kept, p);
    return p;
}

std::string FontProgram::PostScriptName() const {
    char name[128] = {};
    unsigned size = sizeof name;
    // HarfBuzz cuts the name to the buffer and ends it with a zero; without such a name the buffer
    // stays empty and the result is "Font".
    hb_ot_name_get_utf8(hb_->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    std::string out;
    // A PDF name: printable ASCII without delimiters.
    for (const char* c = name; *c; ++c)
        if (*c > 0x20 && *c < 0x7F && std::string_view("()<>[]{}/%#").find(*c) == std::string::npos)
            out += *c;
    return out.empty() ? "Font" : out;
}

unsigned FontProgram::GlyphOf(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hb_->font, c, &glyph) ? glyph : 0;
}

int FontProgram::Advance(unsigned glyph) const {
    return hb_font_get_glyph_h_advance(hb_->font, glyph);
}

// A top bearing of 700 with a height of -710 gives yMax 700 and yMin -10. A glyph HarfBuzz has no
// extents for gets an empty box.
FontProgram::Box FontProgram::Extents(unsigned glyph) const {
    hb_glyph_extents_t e{};
    if (!hb_font_get_glyph_extents(hb_->font, glyph, &e)) return {};
    // HarfBuzz gives the top-left corner and a downward height.
    return {e.x_bearing, e.y_bearing + e.height, e.x_bearing + e.width, e.y_bearing};
}

const std::array<FontProgram::ByteGlyph, 256>& FontProgram::ByteGlyphs() const {
    std::call_once(byteGlyphsRead_, [this] {
        for (int b = 0; b < 256; ++b) {
            ByteGlyph& g = byteGlyphs_[static_cast<std::size_t>(b)];
            // A character the face lacks gives glyph 0, so its advance and box are those of
            // .notdef; callers tell the case by the glyph, not by the advance.
            g.glyph = GlyphOf(PrintedCharacter(static_cast<unsigned char>(b)));
            g.advance = Advance(g.glyph);
            g.extents = Extents(g.glyph);
        }
    });
    return byteGlyphs_;
}

std::string FontProgram::Table(const char tag[4]) const {
    hb_blob_t* table = hb_face_reference_table(hb_->face, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    unsigned length = 0;
    const char* data = hb_blob_get_data(table, &length);
    // Copied out because the data belongs to the blob released on the next line.
    std::string out = data ? std::string(data, length) : std::string();
    hb_blob_destroy(table);
    return out;
}

namespace {

// The glyphs of `glyphs` (and .notdef, and the parts of composite glyphs) of `face` as a font
// file of their own, numbered afresh, without hints and layout tables, which are of no use to
// a PDF reader; `renumbered` gets a map of each glyph's new id, for the caller to destroy.
// Empty when subsetting fails.
std::string SubsetFile(hb_face_t* face, hb_set_t* glyphs, hb_map_t*& renumbered) {
    // `renumbered` may be set even when the result is empty, since the map is taken before the
    // subset is made. Callers have to destroy it in both cases.
    std::string out;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return out;
    hb_set_t* set = hb_subset_input_glyph_set(input);
    hb_set_add(set, 0);
    hb_set_union(set, glyphs);
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t tag :
         {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
          HB_TAG('k', 'e', 'r', 'n'), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('F', 'F', 'T', 'M')})
        hb_set_add(drop, tag);
    hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input);
    hb_subset_input_destroy(input);
    if (!plan) return out;
    // The mapping belongs to the plan, so a copy is taken before the plan goes.
    renumbered = hb_map_copy(hb_subset_plan_old_to_new_glyph_mapping(plan));
    hb_face_t* subset = hb_subset_plan_execute_or_fail(plan);
    hb_subset_plan_destroy(plan);
    if (!subset) return out;
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    if (data) out.assign(data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return out;
}

}  // namespace

// Runs once, under the flag in SubsetOf. On failure both pointers stay null and SubsetOf cuts from
// the whole face instead.
void FontProgram::MakePrintableFace() const {
    hb_set_t* glyphs = hb_set_create();
    for (const ByteGlyph& g : ByteGlyphs()) hb_set_add(glyphs, g.glyph);
    hb_map_t* ids = nullptr;
    const std::string file = SubsetFile(hb_->face, glyphs, ids);
    hb_set_destroy(glyphs);
    if (file.empty()) {
        if (ids) hb_map_destroy(ids);
        return;
    }
    // HarfBuzz has to copy the bytes, because `file` ends with this method while the face lives
    // on.
    hb_blob_t* blob = hb_blob_create(file.data(), static_cast<unsigned>(file.size()),
                                     HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    hb_->printable = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_->toPrintable = ids;
}

// Ids may be renumbered twice: glyph 812 could be 37 in the reduced face and 2 in the subset, and
// the caller gets 2.
FontProgram::Subset FontProgram::SubsetOf(const std::vector<unsigned>& glyphs) const {
    // Every glyph a document shows is the glyph of a code page 1250 byte: a subset is taken
    // from a face of those alone, a few dozen KB, made the first time, where taking it from
    // the whole face (thousands of glyphs, for some faces) would cost ten times as long.
    std::call_once(printableMade_, [this] { MakePrintableFace(); });
    hb_face_t* from = hb_->face;
    std::vector<unsigned> asked = glyphs;
    if (hb_->printable) {
        std::vector<unsigned> printable;
        printable.reserve(glyphs.size());
        for (unsigned g : glyphs) {
            const hb_codepoint_t id = hb_map_get(hb_->toPrintable, g);
            // One glyph outside the reduced face sends the whole request to the full face, as ids
            // of the two faces cannot be mixed in one subset.
            if (id == HB_MAP_VALUE_INVALID) break;
            printable.push_back(id);
        }
        if (printable.size() == glyphs.size()) {
            from = hb_->printable;
            asked = std::move(printable);
        }
    }
    Subset out;
    hb_set_t* set = hb_set_create();
    for (unsigned g : asked) hb_set_add(set, g);
    hb_map_t* ids = nullptr;
    out.file = SubsetFile(from, set, ids);
    hb_set_destroy(set);
    if (ids) {
        out.ids.reserve(asked.size());
        // Walks the request and not the set, so the order is kept and a glyph given twice gets its
        // id twice.
        for (unsigned g : asked) out.ids.push_back(hb_map_get(ids, g));
        hb_map_destroy(ids);
    }
    // A single glyph without an id voids the whole subset, so a caller never gets a file that
    // lacks a glyph it asked for.
    if (out.file.empty() || out.ids.size() != asked.size() ||
        std::find(out.ids.begin(), out.ids.end(), HB_MAP_VALUE_INVALID) != out.ids.end())
        out = {};
    return out;
}

}  // namespace tisk
