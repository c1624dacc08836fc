#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/edition.h"
#include "stream/tisk_data.h"

namespace tisk {

// The bytes of the print stream that mean more than text.
inline constexpr char kEsc = '\x1B';            // begins every escape sequence
inline constexpr char kSegmentMarker = '\x01';  // a box character that ends the text before it
inline constexpr char kHardBlank = '\xFF';      // a blank that holds a piece of text together
// A line that holds it anywhere ends the page.
inline constexpr std::string_view kPageEnd = "\x1BP1";
// The large print font on: the title of a PDF is the text after the first.
inline constexpr std::string_view kLargeOn = "\x1BV1";

// How the bytes of a field are read.
enum class FieldKind : std::uint8_t {
    None,           // no field: the end of a sequence's list
    Byte,           // one byte as a number; 0 when the line cut it off
    Flag,           // on when the byte is "1"
    Number,         // decimal digits (or a hexadecimal number) read as a number; 0 when not one
    TrimmedNumber,  // the same once trailing blanks are removed
    StrictNumber,   // digits that must be a number: anything else ends the job
    Name,           // text without its trailing blanks
    Data,           // bytes as they are, as many as the sequence's Length field says
    Unused,         // bytes the sequence carries and nothing reads
};

// What a field stands for: the code that draws a sequence asks for its fields by role.
enum class FieldRole : std::uint8_t {
    Any,
    Alignment,
    FieldWidth,
    Flag,
    Digits,
    Size,
    Name,
    Columns,
    Width,
    Height,
    Length,
    Data,
    Placement,
    Link,
    Left,
    Top,
    Right,
    Bottom,
    Caption,
    X,
    Y,
};

struct SequenceField {
    FieldRole role = FieldRole::Any;
    std::uint8_t offset = 0;  // from the ESC
    std::uint8_t size = 0;    // bytes; a Data field has as many as the Length field says
    FieldKind kind = FieldKind::None;
};

// How the tokenizer cuts a sequence.
enum class Cut : std::uint8_t {
    Own,          // a segment of its own
    NoSegment,    // it changes only how the text after it is cut
    TwoSegments,  // a banner: up to the end of its name, then its link behind ESC "w"
    Made,         // never cut from a line: the tokenizer makes it (the link of a banner)
};

// What a sequence does to KeepSpaces, after its segment is made.
enum class Blanks : std::uint8_t {
    Same,
    Keep,       // on: blanks stay in the text
    Separate,   // off: blanks separate pieces of text again
    CloseBlock  // off, and when it was on the first such block of the page closes here
};

// The drawing a sequence asks for, carried out by the segment dispatch of the job module.
enum class Draws : std::uint8_t {
    Nothing,
    LargeFont,
    BoldFont,
    Condensed,
    Mini,
    Special,
    BoldStyle,
    Italic,
    FontSize,
    CustomFont,
    FixedPitch,
    CharsPerLine,
    ShadingBand,
    Underline,
    SingleRule,
    DoubleRule,
    Ean13,
    Barcode,
    GraphicElement,
    Banner,
    Link,
    LabelledBox,
    ShiftOrigin,
};

// Editions, as a set.
inline constexpr std::uint8_t kFull = 1, kClassic = 2, kBoth = kFull | kClassic;

// Which parameter byte (the byte after the code) a row is for.
enum class Param : std::uint8_t { Any, Is, IsNot };

// One row of the table of sequences: which sequences it is for, how many bytes they take, how
// the tokenizer cuts them and what the renderer draws for them.
struct Sequence {
    std::uint8_t code = 0, lastCode = 0;  // the byte after ESC, or a range of them
    Param param = Param::Any;
    std::uint8_t paramByte = 0;
    // Bytes the sequence takes, ESC included; with a Length field, added to its value.
    std::uint8_t length = 3;
    Cut cut = Cut::Own;
    bool visible = false;  // takes as many columns as it has bytes; else none
    Blanks blanks = Blanks::Same;
    // The alignment of the text after it on the line; none: it stays as it was.
    std::optional<SegmentAlign> align;
    std::uint8_t cutIn = kBoth;  // the editions whose tokenizer cuts it so
    Draws draws = Draws::Nothing;
    std::uint8_t drawnIn = kBoth;  // the editions that draw it
    std::array<SequenceField, 6> fields{};
};

// The table, in the order rows are tried; the last row is for every other sequence.
std::span<const Sequence> SequenceTable();
// The row the tokenizer of `edition` cuts a sequence by. `bytes` begin with the ESC; those the
// line cut off read as 0.
const Sequence& SequenceToCut(std::string_view bytes, Edition edition);
// The row the renderer of `edition` draws a segment of a sequence by.
const Sequence& SequenceToDraw(std::string_view bytes, Edition edition);
// The fields of a row, in the order of their offsets.
std::span<const SequenceField> FieldsOf(const Sequence& row);
// The row's field of a role; null when it has none.
const SequenceField* FieldOf(const Sequence& row, FieldRole role);
// The bytes the row takes of `bytes` (which begin with its ESC); more than are there when the
// line cut it short.
std::size_t SequenceLength(const Sequence& row, std::string_view bytes);
// The ESC "w" a banner's link is cut behind.
std::string_view LinkPrefix();
// The bytes of a sequence of a code no row names.
std::size_t PlainSequenceLength();

// The fields of one sequence, read through its row. Bytes the segment does not hold are
// missing from a field: a missing byte reads as 0 and missing digits as no number.
class SequenceFields {
  public:
    SequenceFields(std::string_view bytes, const Sequence& row) : bytes_(bytes), row_(row) {}
    // The bytes of the field as they are.
    std::string_view Raw(FieldRole role) const;
    // Byte and Flag fields: the byte; number fields: their number (0 when not one).
    long long Number(FieldRole role) const;
    bool On(FieldRole role) const;
    // A StrictNumber field's number; none when it holds something else.
    std::optional<long long> Strict(FieldRole role) const;
    // Whether the segment ends inside the field (the line's end cut the sequence short).
    bool CutShort(FieldRole role) const;
    // Name fields without trailing blanks; Data as it is.
    std::string Text(FieldRole role) const;

  private:
    const SequenceField& Field(FieldRole role) const;
    std::string_view bytes_;
    const Sequence& row_;
};

}  // namespace tisk
