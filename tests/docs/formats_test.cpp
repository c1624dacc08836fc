// docs/formats.md read back and held against the readers and writers: every field of a table is
// written where the table puts it and must come out of the reader under its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/font_set.h"
#include "config/job_config.h"
#include "config/printer_list.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/little_endian.h"
#include "core/real48.h"
#include "core/text.h"
#include "definitions/definition.h"
#include "doc_tables.h"
#include "pdf/title.h"
#include "render/boxes.h"
#include "render/qr.h"
#include "stream/sequences.h"
#include "stream/tokenizer.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::DocRow;
using test::DocTables;
using test::StreamBytes;
using test::Unquoted;

// The path starts from the source tree given by the TISK_SOURCE_DIR macro, so the tests read the
// same document whatever directory they are run from.
const std::string kFormats = std::string(TISK_SOURCE_DIR) + "/docs/formats.md";

// One field of a record table.
struct Field {
    // Both counted in bytes, the offset from the start of the record.
    std::size_t offset = 0, size = 0;
    // The name comes without the document's quoting, the type exactly as its cell reads, e.g.
    // string[40].
    std::string name, type;
};

// A column missing from the table, or an Offset or Size cell that does not start with a number,
// throws here and so fails the calling test.
std::vector<Field> Fields(const std::vector<DocRow>& rows) {
    std::vector<Field> fields;
    for (const DocRow& row : rows)
        fields.push_back({std::stoul(row.at("Offset")), std::stoul(row.at("Size")),
                          Unquoted(row.at("Field")), row.at("Type")});
    return fields;
}

// The index counts the tables under one heading from 0. A missing table is reported once and gives
// an empty list, which the checks below refuse in turn, since they ask for at least one field or
// for a size the list cannot reach.
std::vector<Field> Table(const std::string& heading, std::size_t index = 0) {
    const auto tables = DocTables(kFormats, heading);
    if (index >= tables.size()) {
        ADD_FAILURE() << "no table " << index << " under " << heading;
        return {};
    }
    return Fields(tables[index]);
}

// The room a type takes, for the types of the tables.
std::size_t SizeOfType(const std::string& type, std::size_t stated) {
    // Reads the number between the brackets: for "string[40]" the rest after the prefix is "40]",
    // and stoul stops at the bracket and gives 40.
    auto room = [&](const char* prefix) -> std::size_t {
        return std::stoul(type.substr(std::string(prefix).size()));
    };
    // One more byte than the capacity, for the length byte in front: string[40] takes 41. The text
    // and bytes types have no such byte and take just their number.
    if (type.starts_with("string[")) return room("string[") + 1;
    if (type.starts_with("text[")) return room("text[");
    if (type.starts_with("bytes[")) return room("bytes[");
    static const std::map<std::string, std::size_t> fixed = {
        {"u8", 1},  {"bool", 1}, {"unused", 1}, {"u16", 2},
        {"i16", 2}, {"i32", 4},  {"real48", 6}, {"FontEntry", 51}};
    if (const auto it = fixed.find(type); it != fixed.end()) return it->second;
    // A reserved field may be of whatever size the table states. An unknown type gets 0, which
    // fails against the stated size instead of passing unnoticed.
    return type == "reserved" ? stated : 0;
}

// The fields follow each other without a gap from offset 0, each as large as its type, and end
// at the record's size.
void ExpectTiles(const std::vector<Field>& fields, std::size_t recordSize) {
    // Where the next field has to start.
    std::size_t at = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        EXPECT_EQ(f.size, SizeOfType(f.type, f.size)) << f.name << " " << f.type;
        // Goes on from the stated offset, not the expected one, so one gap gives one failure: with
        // fields at 0+2, 4+2 and 6+1 only the second is reported, and the third is again where it
        // is expected.
        at = f.offset + f.size;
    }
    // Also catches an empty table, for which the loop checks nothing and the sum stays 0.
    EXPECT_EQ(at, recordSize);
}

// The type of a field as the tables write it.
std::string TypeName(const RecordField& f) {
    // Has to spell the types as SizeOfType reads them, since the same table cells are held against
    // both.
    switch (f.type) {
        case FieldType::U8:
            return "u8";
        case FieldType::Bool:
            return "bool";
        case FieldType::U16:
            return "u16";
        case FieldType::I16:
            return "i16";
        case FieldType::I32:
            return "i32";
        case FieldType::Real48:
            return "real48";
        case FieldType::String:
            // The size in the description counts the length byte and the name does not: a size of
            // 41 is written string[40], the reverse of what SizeOfType does.
            return "string[" + std::to_string(f.size - 1) + "]";
        case FieldType::Text:
            return "text[" + std::to_string(f.size) + "]";
        case FieldType::Bytes:
            return "bytes[" + std::to_string(f.size) + "]";
        case FieldType::Nested:
            // The tables have a single name for a nested record, so a Nested field gets it without
            // a look at what it nests.
            return "FontEntry";
        case FieldType::Unused:
            return "unused";
        case FieldType::Reserved:
            return "reserved";
    }
    // Reached only by a value outside the cases above; the empty name then matches no type a table
    // states.
    return {};
}

// A record's table says what the code's description of it says: the same fields in the same
// order, each where the description puts it, as large and of the same type (a field of no name
// is written "—").
void ExpectTableIsTheDescription(const std::vector<Field>& table,
                                 const std::vector<RecordField>& description) {
    // Fatal, because the loop indexes both lists by the table's length. It ends this helper alone,
    // so the calling test still goes on to its next record.
    ASSERT_EQ(table.size(), description.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RecordField& f = description[i];
        const std::string name = f.name.empty() ? "—" : std::string(f.name);
        // The row number goes into the message because fields without a name all share the same
        // dash and could not be told apart.
        EXPECT_EQ(table[i].name, name) << i;
        EXPECT_EQ(table[i].offset, f.offset) << name;
        EXPECT_EQ(table[i].size, f.size) << name;
        EXPECT_EQ(table[i].type, TypeName(f)) << name;
    }
}

// Pairs each table, by heading and its number under that heading, with the layout the code
// publishes. A table inserted before another in the document shifts these numbers.
TEST(Formats, RecordTablesAreTheCodesDescriptions) {
    const struct {
        const char* heading;
        std::size_t table;
        std::vector<RecordField> description;
    } records[] = {
        {"Job configuration record", 0, JobRecordLayout()},
        {"QR list", 0, QrRecordLayout()},
        {"Font sets", 0, FontEntryLayout()},
        {"Font sets", 1, FontSetLayout()},
        {"Graphic definitions", 0, SizeRecordLayout()},
        {"Graphic definitions", 1, ObjectRecordLayout()},
        {"Graphic definitions", 2, PictureFieldsLayout()},
        {"Graphic definitions", 3, OldObjectRecordLayout()},
        {"Printer list", 0, PrinterRecordLayout()},
    };
    for (const auto& r : records) {
        // Names the table in the failures raised inside the helper, which on its own only knows
        // field names.
        SCOPED_TRACE(std::string(r.heading) + " " + std::to_string(r.table));
        ExpectTableIsTheDescription(Table(r.heading, r.table), r.description);
    }
}

// Writes a value of the field's type at its offset and returns the value as the accessors below
// give it back; empty for fields that carry no value of their own.
std::string Poke(std::string& record, const Field& f) {
    // Nothing checks the bounds here: the record must reach at least to the end of the field. The
    // values below are picked so that a wrong width, sign or byte order gives another number.
    auto* p = reinterpret_cast<std::uint8_t*>(record.data()) + f.offset;
    if (f.type == "u8") {
        *p = 0xA5;
        // 0xA5 is above 127, so a reader taking the byte as signed would give -91 instead.
        return "165";
    }
    if (f.type == "bool") {
        *p = 1;
        // Matches Str, which prints a true bool as 1.
        return "1";
    }
    if (f.type == "u16") {
        // Two different bytes with the top bit set: read as signed they would give -16657, and
        // with the bytes swapped 61374.
        WriteLeU16(p, 0xBEEF);
        return "48879";
    }
    if (f.type == "i16") {
        // The cast wraps -1234 to 64302, the same 16 bits; a reader that forgets the sign gives
        // that number back.
        WriteLeU16(p, static_cast<std::uint16_t>(-1234));
        return "-1234";
    }
    if (f.type == "i32") {
        // Needs more than 16 bits, so a reader taking only the low two bytes would give 57920.
        WriteLeI32(p, 123456);
        return "123456";
    }
    if (f.type == "real48") {
        // A whole number that the format holds exactly and Real prints without a fraction.
        WriteReal48(37, p);
        return "37";
    }
    if (f.type.starts_with("string[")) {
        // Filled to the last byte, so a reader with a smaller capacity returns a shorter text. The
        // letters run from A to Z and start over, which makes a shifted read visible.
        const std::size_t capacity = f.size - 1;
        std::string text;
        for (std::size_t i = 0; i < capacity; ++i) text += static_cast<char>('A' + i % 26);
        WritePString(p, capacity, text);
        return text;
    }
    if (f.type.starts_with("text[")) {
        const std::string text = "SPD*1.0*ACC:CZ65";
        // Replaces 17 bytes by 17, the 16 characters and the terminating zero, so the record keeps
        // its length and later fields stay in place. The field has to be at least that large.
        record.replace(f.offset, text.size() + 1, text + '\0');
        return text;
    }
    // Types such as bytes, unused, reserved and FontEntry end here; the callers take the empty
    // string as a sign to skip the field.
    return {};
}

using Accessors = std::map<std::string, std::function<std::string()>>;

// Takes bools, bytes and integers alike through the widening to long long, so their accessors all
// give plain decimal digits to compare with Poke's text.
std::string Str(long long value) {
    return std::to_string(value);
}
std::string Real(double value) {
    char text[32];
    // Six significant digits hide the rounding of a conversion: 36.9999999 still prints as 37.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Pokes each field of `fields` into a fresh copy of `base`, lets `decode` read the record and
// compares what the field's accessor gives with what was written.
void ExpectEachFieldRead(const std::vector<Field>& fields, const std::string& base,
                         const std::function<Accessors(const std::string&)>& decode) {
    // Without this an empty table would pass, as the loop would have nothing to compare.
    ASSERT_FALSE(fields.empty());
    for (const Field& f : fields) {
        // With one field set at a time, a reader looking at a wrong offset finds the bytes of the
        // base there and not a neighbour's value that might happen to fit.
        std::string record = base;
        const std::string written = Poke(record, f);
        if (written.empty()) continue;
        const Accessors read = decode(record);
        const auto it = read.find(f.name);
        // Not fatal, so the remaining fields are still tried. The lookup is by the document's
        // name, so a field renamed on one side only ends up here as well.
        if (it == read.end()) {
            ADD_FAILURE() << "the table names a field the reader does not know: " << f.name;
            continue;
        }
        // The accessor runs only now, after decode has returned, so whatever it captured must
        // still be alive at this point.
        EXPECT_EQ(it->second(), written) << f.name << " at " << f.offset;
    }
}

// Capturing by value gives each accessor its own copy of the configuration. The callers pass the
// temporary that DecodeJobConfig returns, which is gone by the time the accessors run; a capture
// by reference would dangle.
Accessors JobConfigFields(const JobConfig& c) {
    return {
        {"PrinterName", [=] { return c.PrinterName; }},
        {"CharsPerLine", [=] { return Str(c.CharsPerLine); }},
        {"LinesPerPage", [=] { return Str(c.LinesPerPage); }},
        {"PrintHeader", [=] { return Str(c.PrintHeader); }},
        {"PrintFooter", [=] { return Str(c.PrintFooter); }},
        {"RuleWidth", [=] { return Str(c.RuleWidth); }},
        {"RoundCorners", [=] { return Str(c.RoundCorners); }},
        {"Orientation", [=] { return Str(c.Orientation); }},
        {"CentreMode", [=] { return Str(c.CentreMode); }},
        {"TextWidth", [=] { return Str(c.TextWidth); }},
        {"HeaderName", [=] { return c.HeaderName; }},
        {"FooterName", [=] { return c.FooterName; }},
        {"FontSetName", [=] { return c.FontSetName; }},
        {"DottedRules", [=] { return Str(c.DottedRules); }},
        {"PdfAuthor", [=] { return c.PdfAuthor; }},
        {"PdfFolder", [=] { return c.PdfFolder; }},
        {"PdfFileName", [=] { return c.PdfFileName; }},
        {"PdfOwnerPassword", [=] { return c.PdfOwnerPassword; }},
        {"PdfProtect", [=] { return Str(c.PdfProtect); }},
        {"PdfCompress", [=] { return Str(c.PdfCompress); }},
        {"RefinedLayout", [=] { return Str(c.RefinedLayout); }},
        {"BlackRules", [=] { return Str(c.BlackRules); }},
        {"DoubleRules", [=] { return Str(c.DoubleRules); }},
        {"QrFileName", [=] { return c.QrFileName; }},
    };
}

// The default column as the accessors give it: 0, off/on, empty or a quoted name (UTF-8 in the
// document, code page 1250 in the record).
std::string DefaultValue(const std::string& cell) {
    // The switches are bools in the record and Str prints them as digits, hence 0 and 1 for the
    // words.
    if (cell == "off") return "0";
    if (cell == "on") return "1";
    if (cell == "empty") return "";
    // Numbers and quoted names both come through here; the conversion is needed because the
    // accessors give the record's raw bytes.
    return Utf8ToCp1250(Unquoted(cell));
}

// Heading shared by the tests of the job record, so that they all read the same table.
const char* kJobRecord = "Job configuration record";

TEST(Formats, JobRecordFieldsAreWhereTheReaderReadsThem) {
    const std::vector<Field> fields = Table(kJobRecord);
    // Checks the table against itself before the reader is involved: a field of the wrong size
    // would otherwise show up only as odd values further on.
    ExpectTiles(fields, JobConfig::kSizeFull);
    ExpectEachFieldRead(fields, std::string(JobConfig::kSizeFull, '\0'), [](const std::string& r) {
        return JobConfigFields(DecodeJobConfig(r, Edition::Full));
    });
}

TEST(Formats, JobRecordDefaultsAreWhatAnEmptyFileGives) {
    JobConfig empty = DecodeJobConfig("", Edition::Full);
    // The Default column is compared with the state after both calls, the decoding of no bytes at
    // all and the filling in of names.
    ApplyNameDefaults(empty);
    const Accessors read = JobConfigFields(empty);
    // Under a heading without a table, at() throws and the test fails instead of looping over
    // nothing.
    const std::vector<DocRow> rows = DocTables(kFormats, kJobRecord).at(0);
    for (const DocRow& row : rows) {
        const std::string name = Unquoted(row.at("Field"));
        // Rows without an accessor have no value to compare. A named field the reader lacks is not
        // reported here but by the test above, through ExpectEachFieldRead.
        if (!read.contains(name)) continue;
        EXPECT_EQ(read.at(name)(), DefaultValue(row.at("Default"))) << name;
    }
}

TEST(Formats, ClassicJobRecordEndsWhereTheTableSays) {
    const std::vector<DocRow> rows = DocTables(kFormats, kJobRecord).at(0);
    for (const DocRow& row : rows) {
        const Field f{std::stoul(row.at("Offset")), std::stoul(row.at("Size")),
                      Unquoted(row.at("Field")), row.at("Type")};
        // Full length although it is read as Classic: the bytes past the classic size are there
        // and hold a value, and the reader must pass them over.
        std::string record(JobConfig::kSizeFull, '\0');
        const std::string written = Poke(record, f);
        if (written.empty()) continue;
        const Accessors read = JobConfigFields(DecodeJobConfig(record, Edition::Classic));
        // The two branches draw the boundary together: a field marked "same" must end at or before
        // kSizeClassic and any other must start at or after it, so no field with a value may lie
        // across the end.
        if (row.at("Classic edition") == "same") {
            EXPECT_EQ(read.at(f.name)(), written) << f.name;
            EXPECT_LE(f.offset + f.size, JobConfig::kSizeClassic) << f.name;
        } else {
            EXPECT_EQ(row.at("Classic edition"), "not in the record") << f.name;
            // The value just written must not come through; the decoder by itself has to give the
            // default, as ApplyNameDefaults is not called here.
            EXPECT_EQ(read.at(f.name)(), DefaultValue(row.at("Default"))) << f.name;
            EXPECT_GE(f.offset, JobConfig::kSizeClassic) << f.name;
        }
    }
}

TEST(Formats, QrRecordFieldsAreWhereTheReaderReadsThem) {
    const std::vector<Field> fields = Table("QR list");
    ExpectTiles(fields, QrRecord::kSize);
    ExpectEachFieldRead(fields, std::string(QrRecord::kSize, '\0'), [](const std::string& r) {
        // A local that ends with this lambda, so the accessors below copy it; they are called
        // after the map has been returned.
        const QrRecord q = DecodeQrRecord(r);
        return Accessors{
            {"QrColumn", [=] { return Str(q.column); }},
            {"QrLine", [=] { return Str(q.line); }},
            {"QrLines", [=] { return Str(q.lines); }},
            {"QrPlacement", [=] { return Str(q.placement); }},
            {"QrPage", [=] { return Str(q.page); }},
            {"QrCaption", [=] { return q.caption; }},
            {"QrCaptionStyle", [=] { return Str(static_cast<int>(q.captionStyle)); }},
            {"QrText", [=] { return q.text; }},
        };
    });
}

FontSet SetOf(const std::string& bytes) {
    FontSet set;
    // Copies without a bound: the bytes must not be longer than the set's array. The tests pass
    // exactly FontSet::kSize.
    std::copy(bytes.begin(), bytes.end(), set.bytes.begin());
    return set;
}

TEST(Formats, FontEntryFieldsAreWhereTheReaderReadsThem) {
    const std::vector<Field> fields = Table("Font sets", 0);
    // The same 51 that SizeOfType gives for a FontEntry, which ties this table to the font set
    // table that nests it.
    ExpectTiles(fields, 51);
    // The base is a whole font set, not a lone entry. The entry asked for lies at its start, so
    // the offsets within an entry serve unchanged as offsets in the set.
    ExpectEachFieldRead(fields, std::string(FontSet::kSize, '\0'), [](const std::string& r) {
        const FontEntry e = SetOf(r).Entry(PrintMode::NonCondensed, FontVariant::Normal);
        return Accessors{
            {"Name", [=] { return e.Name; }},
            {"Size", [=] { return Str(e.Size); }},
            {"Color", [=] { return Str(e.Color); }},
            {"Style", [=] { return Str(e.Style); }},
            {"Charset", [=] { return Str(e.Charset); }},
        };
    });
}

TEST(Formats, FontSetEntriesAreWhereTheReaderReadsThem) {
    const std::vector<Field> fields = Table("Font sets", 1);
    ExpectTiles(fields, FontSet::kSize);
    // The entry rows are named by a mode letter, a space and a variant, e.g. "N bold"; these two
    // maps turn the halves into the arguments of Entry.
    const std::map<std::string, PrintMode> modes = {{"N", PrintMode::NonCondensed},
                                                    {"C", PrintMode::Condensed},
                                                    {"M", PrintMode::Mini},
                                                    {"S", PrintMode::Special}};
    const std::map<std::string, FontVariant> variants = {{"normal", FontVariant::Normal},
                                                         {"bold", FontVariant::Bold},
                                                         {"large", FontVariant::Large}};
    for (const Field& f : fields) {
        std::string bytes(FontSet::kSize, '\0');
        if (f.type == "FontEntry") {
            // Each entry gets its own field name as the font's name, so an entry read from
            // another's place cannot match. The name is written at the very start of the entry.
            WritePString(reinterpret_cast<std::uint8_t*>(bytes.data()) + f.offset, 40, f.name);
            // For "N bold" the space is at 1, giving "N" and "bold". A mode or variant the maps do
            // not know throws in at().
            const auto space = f.name.find(' ');
            const FontSet set = SetOf(bytes);
            EXPECT_EQ(
                set.Entry(modes.at(f.name.substr(0, space)), variants.at(f.name.substr(space + 1)))
                    .Name,
                f.name);
            continue;
        }
        const std::string written = Poke(bytes, f);
        if (written.empty()) continue;
        const FontSet set = SetOf(bytes);
        // Capturing by reference is enough here, unlike in the decoders above: the accessors are
        // called within the same pass of the loop, while the set still exists.
        const Accessors read = {
            {"OldHeaderHeight", [&] { return Real(set.OldHeaderHeight()); }},
            {"OldFooterHeight", [&] { return Real(set.OldFooterHeight()); }},
            {"LargeFontsConverted", [&] { return Str(set.LargeFontsConverted()); }},
            {"BoldFontsConverted", [&] { return Str(set.BoldFontsConverted()); }},
        };
        // Fatal, since the at() below would throw for a name the list does not have.
        ASSERT_TRUE(read.contains(f.name)) << f.name;
        EXPECT_EQ(read.at(f.name)(), written) << f.name;
    }
}

// A definition file of a size record and, when given, one object record, loaded at one canvas
// unit a millimetre.
class DefinitionFile {
  public:
    // An empty object record leaves a file of the size record alone. The extension tells the two
    // record formats of the tests apart: .HL2 for the current one and .HLA for the older.
    Accessors Load(const std::string& sizeRecord, const std::string& objectRecord,
                   const char* extension) {
        std::string bytes = sizeRecord + objectRecord;
        EXPECT_TRUE(WriteFileBytes(dir_.path() + "Formats" + extension, bytes));
        // LoadDefinition is given only the bare name, so folder, kind and scale have to be in
        // place before the call. At a scale of 1 the sizes come back as the millimetres written.
        definition_.programDir = dir_.path();
        definition_.kind = DefinitionKind::Header;
        definition_.UnitsPerMm = 1;
        definition_.LoadDefinition("Formats");
        // Removed at once, so that a later Load in the same folder with another extension does not
        // find this file too.
        RemoveFile(dir_.path() + "Formats" + extension);
        // These accessors read definition_ when they are called, so they hold good only until the
        // next Load. ExpectEachFieldRead calls them before it decodes the next field.
        Accessors read = {
            {"DefinitionWidth", [this] { return Real(definition_.DefinitionWidth); }},
            {"DefinitionHeight", [this] { return Real(definition_.DefinitionHeight); }},
        };
        // When the loader keeps no object, the map stops here, and a value written to an object
        // field is then reported as a field the reader does not know.
        if (definition_.objects.empty()) return read;
        // The accessors refer to the object held in definition_.objects, so they stay usable after
        // this function returns, as long as that list is not reloaded.
        const TPaintObj& o = *definition_.objects.front();
        read.insert({
            {"X1", [&o] { return Str(o.X1); }},
            {"Y1", [&o] { return Str(o.Y1); }},
            {"X2", [&o] { return Str(o.X2); }},
            {"Y2", [&o] { return Str(o.Y2); }},
            {"Colour", [&o] { return Str(o.Colour); }},
            {"PenWidth", [&o] { return Str(o.PenWidth); }},
            {"ObjType", [&o] { return Str(o.ObjType); }},
            {"Text", [&o] { return o.Text; }},
            {"FontName", [&o] { return o.FontName; }},
            {"Charset", [&o] { return Str(o.Charset); }},
            {"FontSize", [&o] { return Str(o.FontSize); }},
            {"FontStyle", [&o] { return Str(o.FontStyle); }},
            {"ScalePercent", [&o] { return Str(o.ScalePercent); }},
            {"NativeWidth", [&o] { return Str(o.NativeWidth); }},
            {"NativeHeight", [&o] { return Str(o.NativeHeight); }},
        });
        return read;
    }
    const std::string& dir() const { return dir_.path(); }

  private:
    TestDir dir_;
    // Shared by successive loads. Because Load looks at the front object, the tests rely on
    // LoadDefinition replacing the objects of the previous file.
    GraphicDefinition definition_;
};

// Four tables stand under this heading in the order the tests count them: size record, object
// record, picture fields and the older object record.
const char* kDefinitions = "Graphic definitions";

TEST(Formats, DefinitionRecordsAreWhereTheReaderReadsThem) {
    const std::vector<Field> size = Table(kDefinitions, 0);
    const std::vector<Field> object = Table(kDefinitions, 1);
    ExpectTiles(size, kDefinitionRecordSize);
    ExpectTiles(object, kDefinitionRecordSize);
    DefinitionFile file;
    const std::string none(kDefinitionRecordSize, '\0');
    // Size fields are tried in a file without objects, object fields behind a size record of
    // zeros, so a value can only have come from the record under test.
    ExpectEachFieldRead(size, none, [&](const std::string& r) { return file.Load(r, "", ".HL2"); });
    ExpectEachFieldRead(object, none,
                        [&](const std::string& r) { return file.Load(none, r, ".HL2"); });
}

TEST(Formats, PictureFieldsAreWhereTheReaderReadsThem) {
    const std::vector<Field> object = Table(kDefinitions, 1);
    const std::vector<Field> picture = Table(kDefinitions, 2);
    // Fatal, because front() is used below. The picture table is not put through ExpectTiles: it
    // lists only the fields that differ, which do not start at offset 0.
    ASSERT_EQ(picture.size(), 3u);
    DefinitionFile file;
    const std::string logo = file.dir() + "logo.jpg";
    // The content is no real image; what matters is that a file exists under the path the object
    // names.
    ASSERT_TRUE(WriteFileBytes(logo, "jpeg"));
    // A picture object whose file is there, as the object table places type and path.
    std::string base(kDefinitionRecordSize, '\0');
    // Places type and path by the object table rather than by fixed offsets, so this test follows
    // the document when the record changes.
    for (const Field& f : object) {
        auto* p = reinterpret_cast<std::uint8_t*>(base.data()) + f.offset;
        if (f.name == "ObjType") *p = kPictureObject;
        if (f.name == "Text") WritePString(p, f.size - 1, logo);
    }
    for (const Field& f : object) {
        if (f.name == "FontName") {
            EXPECT_EQ(picture.front().offset, f.offset) << "pictures take the font's place";
        }
    }
    const std::string none(kDefinitionRecordSize, '\0');
    // Type and path stay in the base while one picture field after another is written, so the
    // record remains a picture with an existing file throughout.
    ExpectEachFieldRead(picture, base,
                        [&](const std::string& r) { return file.Load(none, r, ".HL2"); });
}

TEST(Formats, OlderDefinitionRecordsAreWhereTheReaderReadsThem) {
    const std::vector<Field> old = Table(kDefinitions, 3);
    ExpectTiles(old, kOldDefinitionRecordSize);
    DefinitionFile file;
    std::string size(kOldDefinitionRecordSize, '\0');
    // The offset is a literal, just past one real48, because the table covers only the older
    // object record and not this size record.
    WriteReal48(2.5, reinterpret_cast<std::uint8_t*>(size.data()) + 6);
    ExpectEachFieldRead(old, std::string(kOldDefinitionRecordSize, '\0'),
                        [&](const std::string& r) { return file.Load(size, r, ".HLA"); });
}

TEST(Formats, PrinterListRecordsAreWhatTheWriterWrites) {
    const std::vector<Field> fields = Table("Printer list");
    // Two printers with the second one chosen, so the flag has to differ between the records. The
    // bytes E1 and F8 are accented letters in code page 1250.
    const std::string list = EncodePrinterList({"Kancel\xE1\xF8 - LaserJet", "tisk-pdf"}, 1);
    ASSERT_EQ(fields.size(), 2u);
    // The list holds exactly two records, so half its length is the size of one.
    ExpectTiles(fields, list.size() / 2);
    const auto* second = reinterpret_cast<const std::uint8_t*>(list.data()) + list.size() / 2;
    EXPECT_EQ(ReadPString(second + fields[0].offset, fields[0].size - 1), "tisk-pdf");
    EXPECT_EQ(second[fields[1].offset], 1);
    // The first record's flag must stay clear; checking only the second would also accept a writer
    // that sets it everywhere.
    EXPECT_EQ(list[fields[1].offset], 0);
}

// The box characters the document lists are the codes the code draws as box-drawing
// characters, each the character it stands for.
TEST(Formats, BoxCharactersAreTheCodesTable) {
    const auto tables = DocTables(kFormats, "Box characters");
    ASSERT_FALSE(tables.empty());
    // Both sides are joined into one text and compared at once, so order, missing rows and extra
    // rows all count, and a failure shows the two lists whole.
    std::string listed, drawn;
    for (const DocRow& row : tables[0]) listed += row.at("Code") + " " + row.at("Character") + "\n";
    for (const BoxCharacter& c : BoxCharacters())
        drawn += std::to_string(c.code) + " " + std::string(c.character) + "\n";
    EXPECT_EQ(drawn, listed);
}

TEST(Formats, TitleFilesAreNamedAsTheTableSays) {
    const auto rows = DocTables(kFormats, "Title file").at(0);
    ASSERT_FALSE(rows.empty());
    for (const DocRow& row : rows) {
        const std::string pdf = Unquoted(row.at("PDF file"));
        // Both editions are asked about the same PDF name, so a rule that moves from one edition
        // to the other fails in its own column.
        EXPECT_EQ(TitleFilePath(pdf, Edition::Full), Unquoted(row.at("Full edition"))) << pdf;
        EXPECT_EQ(TitleFilePath(pdf, Edition::Classic), Unquoted(row.at("Classic edition"))) << pdf;
    }
}

std::vector<DocRow> SequenceRows() {
    const auto tables = DocTables(kFormats, "Escape sequences");
    // A missing table gives no rows rather than a failure; the next test asserts a minimum number
    // of rows and so reports it.
    return tables.empty() ? std::vector<DocRow>{} : tables[0];
}

// Bytes: a number, or "n + 6" with n the example's data length byte.
std::size_t SequenceLength(const std::string& cell, const std::string& sequence) {
    // Byte 0 is ESC, byte 1 the code and byte 2 the length. The cast keeps lengths above 127
    // positive: a length byte of 200 gives 206.
    if (cell == "n + 6") return static_cast<unsigned char>(sequence[2]) + 6;
    return std::stoul(cell);
}

TEST(Formats, EscapeSequencesAreCutAsTheTableSays) {
    const std::vector<DocRow> rows = SequenceRows();
    ASSERT_GE(rows.size(), 30u);
    for (const DocRow& row : rows) {
        const std::string name = row.at("Sequence");
        const std::string example = StreamBytes(Unquoted(row.at("Example")));
        const std::size_t length = SequenceLength(row.at("Bytes"), example);
        // The example may carry text after the sequence but must hold all of it, or the
        // comparisons below would run on a shortened piece.
        ASSERT_LE(length, example.size()) << name;
        PageBuffer page;
        // The added x guarantees text behind the sequence even where the example ends with it, so
        // there is a last segment whose column and alignment can be checked.
        SegmentLine(page, example + "x", Edition::Full);
        ASSERT_FALSE(page.segments.empty()) << name;

        const std::string& segments = row.at("Segments");
        if (segments == "none") {
            for (const TiskData& s : page.segments)
                EXPECT_NE(s.Text[0], '\x1B') << name << ": no segment of its own";
        } else if (segments == "own") {
            EXPECT_EQ(page.segments[0].Text, example.substr(0, length)) << name;
        } else {
            ASSERT_EQ(segments, "two") << name;
            // The two pieces of the sequence and at least one segment of text after them.
            ASSERT_GE(page.segments.size(), 3u) << name;
            // The second piece opens with two bytes, ESC and w, that do not come from the example
            // and are left out of the count. With pieces of 10 and 8 bytes the sequence is 10 + 6
            // = 16 long.
            const std::size_t link = page.segments[1].Text.size() - 2;
            EXPECT_EQ(page.segments[0].Text + page.segments[1].Text.substr(2),
                      example.substr(0, length))
                << name;
            EXPECT_EQ(page.segments[1].Text.substr(0, 2), "\x1Bw") << name;
            EXPECT_EQ(link + page.segments[0].Text.size(), length) << name;
        }

        // The text after the sequence: its column and its alignment.
        const TiskData& text = page.segments.back();
        ASSERT_EQ(text.Text.back(), 'x') << name;
        // Together with the line below this gives the column of the x. A hidden 2-byte sequence
        // followed by "ab" puts it at 0 + 2 = 2, and the segment "abx" at column 0 agrees: 0 + 3 -
        // 1. A visible sequence adds its own length.
        const std::size_t after = example.size() - length;  // bytes of text before the x
        const std::size_t columns = row.at("Columns") == "visible" ? length : 0;
        EXPECT_EQ(text.Column + static_cast<int>(text.Text.size()) - 1,
                  static_cast<int>(columns + after))
            << name;
        // The Alignment column holds the number of the enum value, not its name.
        EXPECT_EQ(static_cast<int>(text.AlignKind), std::stoi(row.at("Alignment"))) << name;
    }
}

// Where the parts of a sequence lie as the Sequence column writes it: (offset, size) from the
// byte after ESC on, size 0 for data as long as its length byte says. Backquoted bytes are one
// byte each (the code, and a parameter byte the row is for); "(N bytes)", "N digits" and
// "N bytes" take N, "N × M digits" N parts of M, "n data bytes" the data; any other part is
// one byte.
std::vector<std::pair<std::size_t, std::size_t>> LayoutOf(const std::string& cell) {
    // The numbers appear both as digits and as the word "two"; any other word throws.
    const auto count = [](const std::string& word) -> std::size_t {
        return word == "two" ? 2 : std::stoul(word);
    };
    // A cell such as "ESC `a` + 2 × 3 digits" yields (1, 1), (2, 3) and (5, 3).
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t at = 1;
    std::size_t start = 0;
    while (start <= cell.size()) {
        // At the last part find gives npos and min turns it into the cell's end. The start then
        // moves 3 past it, over a separator that is not there, and the loop stops.
        const std::size_t end = std::min(cell.find(" + ", start), cell.size());
        const std::string part = cell.substr(start, end - start);
        start = end + 3;
        std::vector<std::string> words;
        std::istringstream in(part);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<std::size_t> sizes;
        if (part.starts_with("ESC")) {
            const std::size_t tick = part.find('`');
            // The distance between the two backquotes is the number of bytes quoted, and each
            // becomes a part of size 1.
            if (tick != std::string::npos) sizes.assign(part.find('`', tick + 1) - tick - 1, 1);
        } else if (const std::size_t paren = part.find("("); paren != std::string::npos) {
            sizes.push_back(std::stoul(part.substr(paren + 1)));
        } else if (part.find("data bytes") != std::string::npos) {
            // Has to come before the rule for "bytes", which would take the word "data" for a
            // number and throw.
            sizes.push_back(0);
        } else if (words.size() >= 4 && words[1] == "\u00D7") {
            // Also ahead of the plain "digits" rule, which would see one part of 3 in "2 × 3
            // digits" instead of two.
            sizes.assign(std::stoul(words[0]), std::stoul(words[2]));
        } else if (words.size() >= 2 && (words.back() == "digits" || words.back() == "bytes")) {
            sizes.push_back(count(words[words.size() - 2]));
        } else {
            sizes.push_back(1);
        }
        for (std::size_t size : sizes) {
            parts.emplace_back(at, size);
            // Data of size 0 does not move the position on, so a part written after it would get
            // the same offset.
            at += size;
        }
    }
    return parts;
}

// The parts of a layout the row's fields must give: from the first field (the code byte is
// one only for the font size) to the row's end, cut where they cross either.
std::vector<std::pair<std::size_t, std::size_t>> FieldLayout(
    const std::vector<std::pair<std::size_t, std::size_t>>& layout, std::size_t from,
    std::size_t end) {
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (auto [offset, size] : layout) {
        // Kept whatever the bounds are, as there is no stated size to cut.
        if (size == 0) {
            kept.emplace_back(offset, 0);
            continue;
        }
        // Cuts the part to the range from..end and drops it when nothing is left: with 2 and 6 as
        // bounds, (1, 1) goes, (2, 3) stays and (5, 3) becomes (5, 1).
        const std::size_t first = std::max(offset, from), last = std::min(offset + size, end);
        if (first < last) kept.emplace_back(first, last - first);
    }
    return kept;
}

// Every row of the document's table is a row of the code's: the same length in both editions,
// columns, segments, alignment, and fields where the sequence's notation puts them; and every
// row the code cuts by is in the document.
TEST(Formats, EscapeSequenceTableIsTheCodesTable) {
    // Rows are remembered by address, so the results of SequenceToCut must be held by reference; a
    // copy would not be found in the table at the end.
    std::set<const Sequence*> documented;
    for (const DocRow& row : SequenceRows()) {
        const std::string name = row.at("Sequence");
        const std::string example = StreamBytes(Unquoted(row.at("Example")));
        const Sequence& seq = SequenceToCut(example, Edition::Full);
        const Sequence& classic = SequenceToCut(example, Edition::Classic);
        // The editions may cut the same example by different rows, and one document row accounts
        // for both.
        documented.insert(&seq);
        documented.insert(&classic);

        const auto fields = FieldsOf(seq);
        const bool byLengthByte = FieldOf(seq, FieldRole::Length) != nullptr;
        if (row.at("Bytes") == "n + 6") {
            EXPECT_TRUE(byLengthByte) << name;
            // The fixed part only; the n bytes of data come on top through the length byte.
            EXPECT_EQ(seq.length, 6) << name;
        } else {
            EXPECT_FALSE(byLengthByte) << name;
            EXPECT_EQ(seq.length, std::stoul(row.at("Bytes"))) << name;
        }
        // This overload takes the code's row and works out the length for the example's bytes,
        // unlike the one above that reads a table cell.
        EXPECT_EQ(SequenceLength(classic, example), std::stoul(row.at("Classic"))) << name;
        EXPECT_EQ(seq.visible, row.at("Columns") == "visible") << name;
        const std::map<std::string, Cut> cuts = {
            {"own", Cut::Own}, {"none", Cut::NoSegment}, {"two", Cut::TwoSegments}};
        EXPECT_EQ(seq.cut, cuts.at(row.at("Segments"))) << name;
        // A row that sets no alignment counts as Left, which is how the document writes it too.
        EXPECT_EQ(static_cast<int>(seq.align.value_or(SegmentAlign::Left)),
                  std::stoi(row.at("Alignment")))
            << name;

        std::vector<std::pair<std::size_t, std::size_t>> given;
        for (const SequenceField& f : fields) given.emplace_back(f.offset, f.size);
        // The fields normally start after ESC and the code, at 2; only when the code's first field
        // sits at 1 does the code byte belong to the comparison.
        const std::size_t from = !given.empty() && given.front().first == 1 ? 1 : 2;
        // With a length byte the sequence runs past its fixed length, so nothing may be cut off at
        // the end.
        const std::size_t end = byLengthByte ? SIZE_MAX : seq.length;
        EXPECT_EQ(given, FieldLayout(LayoutOf(name), from, end)) << name;
    }
    for (const Sequence& seq : SequenceTable()) {
        // Rows marked Made are not asked of the document.
        if (seq.cut == Cut::Made) continue;
        EXPECT_TRUE(documented.contains(&seq))
            << "a row of code " << int(seq.code) << " is not in the document";
    }
}

TEST(Formats, ClassicEditionCutsSequencesAsTheTableSays) {
    for (const DocRow& row : SequenceRows()) {
        const std::string name = row.at("Sequence");
        const std::string example = StreamBytes(Unquoted(row.at("Example")));
        const std::size_t length = std::stoul(row.at("Classic"));
        PageBuffer page;
        SegmentLine(page, example + "x", Edition::Classic);
        ASSERT_FALSE(page.segments.empty()) << name;
        // Classic may leave a sequence uncut, so the test first looks whether the line opens with
        // a segment starting with ESC.
        const bool ownSegment = page.segments[0].Text[0] == '\x1B';
        if (!ownSegment) {
            // Only rows documented as giving no segment may lack one here.
            EXPECT_EQ(row.at("Segments"), "none") << name;
            continue;
        }
        // The x is added before cutting, because a Classic length one past the example takes in
        // the byte that follows it.
        EXPECT_EQ(page.segments[0].Text, (example + "x").substr(0, length)) << name;
    }
}

}  // namespace
}  // namespace tisk
