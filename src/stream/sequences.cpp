/*
 * Describes the print stream's escape sequences in one table and answers from it how a sequence is
 * cut out of the text and what it draws. Both lookups walk the same rows in order, but each tests
 * its own edition mask, so the same bytes can be cut by one row and drawn by another. The row
 * found gives the sequence's length and the places of its fields, and SequenceFields reads those
 * fields out of the bytes. Bytes that end too early give zero or shortened values instead of a
 * read past the end.
 */
#include "stream/sequences.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"

namespace tisk {

namespace {

using A = SegmentAlign;
using K = FieldKind;
using R = FieldRole;
using D = Draws;

// Offsets count from the start of the sequence, so the code is at 1 and a parameter at 2. Offset
// and size are stored in one byte each and must not exceed 255; the casts are needed because
// braces reject narrowing from int.
constexpr SequenceField F(FieldRole role, int offset, int size, FieldKind kind) {
    return {role, static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(size), kind};
}

// The flag byte of the sequences that switch something on ("1") or off.
constexpr SequenceField kFlag = F(R::Flag, 2, 1, K::Flag);

using enum Cut;
using enum Blanks;
using enum Param;

// The print stream's sequences. A row is for the sequences whose code (and parameter byte, when
// it names one) it gives, in the editions of `cutIn` for cutting and of `drawnIn` for drawing;
// the first row that fits is taken.
// clang-format off
constexpr Sequence kTable[] = {
    // Alignment of the text after them on the line, blanks kept: no segment.
    {.code = 'A', .param = Is, .paramByte = 'C', .cut = NoSegment, .blanks = Keep,
     .align = A::PageCentre, .fields = {F(R::Alignment, 2, 1, K::Byte)}},
    {.code = 'A', .param = Is, .paramByte = 'R', .cut = NoSegment, .blanks = Keep,
     .align = A::PageRight, .fields = {F(R::Alignment, 2, 1, K::Byte)}},
    {.code = 'A', .cut = NoSegment, .blanks = Keep, .align = A::Left, .cutIn = kFull,
     .fields = {F(R::Alignment, 2, 1, K::Byte)}},
    {.code = 'A', .cut = NoSegment, .blanks = Keep, .cutIn = kClassic,
     .fields = {F(R::Alignment, 2, 1, K::Byte)}},
    {.code = 'l', .length = 2, .cut = NoSegment, .blanks = Keep, .align = A::Left, .cutIn = kFull},
    {.code = 'r', .length = 2, .cut = NoSegment, .blanks = Keep, .align = A::CellsRight,
     .cutIn = kFull},
    {.code = 'b', .length = 2, .cut = NoSegment, .blanks = Keep, .align = A::FollowPrevious,
     .cutIn = kFull},
    // A field of width 0 is no field: the byte 0 is then read as text.
    {.code = 'c', .param = Is, .paramByte = 0, .length = 2, .cut = NoSegment, .cutIn = kFull},
    {.code = 'c', .cut = NoSegment, .blanks = Keep, .align = A::FieldCentre, .cutIn = kFull,
     .fields = {F(R::FieldWidth, 2, 1, K::Byte)}},
    {.code = 'X', .length = 2, .cut = NoSegment, .blanks = Keep},
    {.code = 'x', .length = 2, .cut = NoSegment, .blanks = Separate, .cutIn = kFull},
    // Print modes and fonts.
    {.code = 'V', .param = Is, .paramByte = '1', .blanks = Keep, .draws = D::LargeFont,
     .fields = {kFlag}},
    {.code = 'V', .param = Is, .paramByte = '0', .blanks = CloseBlock, .draws = D::LargeFont,
     .fields = {kFlag}},
    {.code = 'V', .draws = D::LargeFont, .fields = {kFlag}},
    {.code = 'B', .draws = D::BoldFont, .fields = {kFlag}},
    {.code = 'C', .draws = D::Condensed, .fields = {kFlag}},
    {.code = 'M', .draws = D::Mini, .fields = {kFlag}},
    {.code = 'S', .draws = D::Special, .fields = {kFlag}},
    {.code = 't', .draws = D::BoldStyle, .drawnIn = kFull, .fields = {kFlag}},
    {.code = 'K', .draws = D::Italic, .fields = {kFlag}},
    {.code = '0', .lastCode = '9', .draws = D::FontSize, .fields = {F(R::Digits, 1, 2, K::Number)}},
    {.code = 'F', .length = 48, .draws = D::CustomFont,
     .fields = {F(R::Size, 2, 1, K::Byte), F(R::Name, 3, 45, K::Name)}},
    {.code = 'k', .length = 4, .draws = D::FixedPitch, .fields = {F(R::Digits, 2, 2, K::Number)}},
    {.code = 'W', .length = 5, .draws = D::CharsPerLine, .fields = {F(R::Digits, 2, 3, K::Number)}},
    // What is drawn on the grid.
    {.code = 'I', .length = 5, .draws = D::ShadingBand, .fields = {F(R::Columns, 2, 3, K::Number)}},
    {.code = 'U', .draws = D::Underline, .fields = {kFlag}},
    {.code = 19, .draws = D::SingleRule, .fields = {F(R::Columns, 2, 1, K::Byte)}},
    {.code = 12, .draws = D::DoubleRule, .fields = {F(R::Columns, 2, 1, K::Byte)}},
    {.code = 'E', .length = 17, .visible = true, .draws = D::Ean13,
     .fields = {F(R::Width, 2, 1, K::Byte), F(R::Height, 3, 1, K::Byte),
                F(R::Digits, 4, 13, K::Name)}},
    {.code = 'D', .length = 6, .visible = true, .cutIn = kFull, .draws = D::Barcode,
     .drawnIn = kFull,
     .fields = {F(R::Length, 2, 1, K::Byte), F(R::Width, 3, 1, K::Byte),
                F(R::Height, 4, 1, K::Byte), F(R::Any, 5, 1, K::Unused),
                F(R::Data, 6, 0, K::Data)}},
    {.code = 'G', .length = 33, .draws = D::GraphicElement,
     .fields = {F(R::Placement, 2, 1, K::Byte), F(R::Name, 3, 30, K::Name)}},
    {.code = 'm', .length = 192, .cut = TwoSegments, .cutIn = kFull, .draws = D::Banner,
     .drawnIn = kFull,
     .fields = {F(R::Any, 2, 2, K::Unused), F(R::Name, 4, 30, K::Name),
                F(R::Link, 34, 158, K::Name)}},
    {.code = 'w', .length = 160, .cut = Made, .cutIn = 0, .draws = D::Link, .drawnIn = kFull,
     .fields = {F(R::Link, 2, 158, K::Name)}},
    {.code = 'f', .length = 45, .cutIn = kFull, .draws = D::LabelledBox, .drawnIn = kFull,
     .fields = {F(R::Left, 2, 3, K::StrictNumber), F(R::Top, 5, 3, K::StrictNumber),
                F(R::Right, 8, 3, K::StrictNumber), F(R::Bottom, 11, 3, K::StrictNumber),
                F(R::Flag, 14, 1, K::Unused), F(R::Caption, 15, 30, K::Name)}},
    {.code = 'R', .length = 8, .draws = D::ShiftOrigin,
     .fields = {F(R::X, 2, 3, K::TrimmedNumber), F(R::Y, 5, 3, K::TrimmedNumber)}},
    // The page end: the line that holds it ends the page.
    {.code = kPageEnd[1], .param = Is, .paramByte = kPageEnd[2],
     .fields = {F(R::Any, 2, 1, K::Unused)}},
    // Any other code: three bytes that draw nothing.
    {.code = 0, .lastCode = 255, .fields = {F(R::Any, 2, 1, K::Unused)}},
};
// clang-format on

std::uint8_t ByteAt(std::string_view bytes, std::size_t i) {
    // A missing byte reads as 0, and the cast keeps bytes above 127 positive so that they compare
    // correctly with codes up to 255. A 'c' sequence that ends right after its code therefore
    // matches the row for parameter byte 0.
    return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0;
}

bool Fits(const Sequence& row, std::string_view bytes) {
    const std::uint8_t code = ByteAt(bytes, 1);
    // A lastCode of 0 means that the row covers its own code alone. The font size row spans '0' to
    // '9', and the closing row spans 0 to 255.
    const std::uint8_t last = row.lastCode ? row.lastCode : row.code;
    if (code < row.code || code > last) return false;
    const std::uint8_t param = ByteAt(bytes, 2);
    switch (row.param) {
        case Is:
            return param == row.paramByte;
        case IsNot:
            return param != row.paramByte;
        case Any:
            break;
    }
    return true;
}

std::uint8_t EditionBit(Edition edition) {
    return edition == Edition::Full ? kFull : kClassic;
}

// `in` picks the edition mask to test, which lets cutting and drawing share one search. Order
// matters: rows with a parameter byte must stand before the general row of the same code, or they
// would never be reached.
template <typename In>
const Sequence& Find(std::string_view bytes, Edition edition, In in) {
    for (const Sequence& row : kTable)
        if ((in(row)&EditionBit(edition)) != 0 && Fits(row, bytes)) return row;
    // Falls back to the last row, so the reference returned is always valid. That row has to stay
    // the catch-all one.
    return kTable[std::size(kTable) - 1];
}

// Takes the code from the table at compile time, so the prefix follows if the link row's code
// changes.
constexpr std::uint8_t LinkCode() {
    for (const Sequence& row : kTable)
        if (row.draws == Draws::Link) return row.code;
    return 0;
}

constexpr char kLinkPrefix[] = {kEsc, static_cast<char>(LinkCode())};

}  // namespace

std::span<const Sequence> SequenceTable() {
    return kTable;
}

const Sequence& SequenceToCut(std::string_view bytes, Edition edition) {
    return Find(bytes, edition, [](const Sequence& row) { return row.cutIn; });
}

const Sequence& SequenceToDraw(std::string_view bytes, Edition edition) {
    return Find(bytes, edition, [](const Sequence& row) { return row.drawnIn; });
}

// A field of kind None ends the list, so one placed between others would hide those after it. The
// span points into the row and is valid only as long as the row is.
std::span<const SequenceField> FieldsOf(const Sequence& row) {
    const auto end = std::find_if(row.fields.begin(), row.fields.end(),
                                  [](const SequenceField& f) { return f.kind == FieldKind::None; });
    return {row.fields.begin(), end};
}

const SequenceField* FieldOf(const Sequence& row, FieldRole role) {
    for (const SequenceField& f : FieldsOf(row))
        if (f.role == role) return &f;
    return nullptr;
}

// A barcode row has a fixed length of 6, so a length byte of 12 gives 18. The result is not
// limited to the bytes at hand and can be larger than their count.
std::size_t SequenceLength(const Sequence& row, std::string_view bytes) {
    const SequenceField* length = FieldOf(row, FieldRole::Length);
    return row.length + (length ? std::size_t{ByteAt(bytes, length->offset)} : 0);
}

std::string_view LinkPrefix() {
    // The array has no terminating zero, so its size has to be passed along.
    return {kLinkPrefix, sizeof kLinkPrefix};
}

// Relies on the catch-all row being the last one in the table.
std::size_t PlainSequenceLength() {
    return kTable[std::size(kTable) - 1].length;
}

// A role the row lacks yields a shared empty field, so the readers below need no null test.
const SequenceField& SequenceFields::Field(FieldRole role) const {
    static constexpr SequenceField kMissing{};
    const SequenceField* field = FieldOf(row_, role);
    return field ? *field : kMissing;
}

std::string_view SequenceFields::Raw(FieldRole role) const {
    const SequenceField& f = Field(role);
    // The offset test must come before substr, which throws when the start lies beyond the end. A
    // field that begins inside the bytes but runs past them is shortened by substr instead.
    if (f.kind == FieldKind::None || f.offset >= bytes_.size()) return {};
    std::size_t size = f.size;
    // A data field stores size 0 in the table; its real size is the sequence's length byte. Number
    // and Raw call each other, so the Length field must not itself be of kind Data.
    if (f.kind == FieldKind::Data) size = static_cast<std::size_t>(Number(FieldRole::Length));
    return bytes_.substr(f.offset, size);
}

// Byte and Flag fields give the raw byte value, so a flag of '1' yields 49. Digit fields are
// parsed as text and give 0 when that fails; only TrimmedNumber drops surrounding blanks first.
long long SequenceFields::Number(FieldRole role) const {
    const SequenceField& f = Field(role);
    switch (f.kind) {
        case FieldKind::Byte:
        case FieldKind::Flag:
            return ByteAt(bytes_, f.offset);
        case FieldKind::Number:
            return ParseIntOr(Raw(role), 0);
        case FieldKind::TrimmedNumber:
            return ParseIntOr(TrimBlanks(Raw(role)), 0);
        // StrictNumber fields also end up here and give 0; they have to be read through Strict.
        default:
            return 0;
    }
}

bool SequenceFields::On(FieldRole role) const {
    return Number(role) == '1';
}

// Returns no value when the text does not parse, which lets a caller tell a bad coordinate from a
// real 0.
std::optional<long long> SequenceFields::Strict(FieldRole role) const {
    long long value = 0;
    if (!TryParseInt(Raw(role), value)) return std::nullopt;
    return value;
}

// With 20 bytes, a name of 30 starting at offset 3 has only 17 left and counts as cut short. Data
// fields have a table size of 0, so they never do.
bool SequenceFields::CutShort(FieldRole role) const {
    return Raw(role).size() < Field(role).size;
}

std::string SequenceFields::Text(FieldRole role) const {
    // Only names lose their surrounding blanks; in barcode data a blank is kept as part of the
    // content.
    if (Field(role).kind == FieldKind::Name) return TrimBlanks(Raw(role));
    return std::string(Raw(role));
}

}  // namespace tisk
