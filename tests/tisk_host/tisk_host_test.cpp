// The Python module tisk_host held against the code it talks to: what it writes the readers
// read, what it reads the writers wrote, its frame is the request frame and its sequences are
// the table of docs/formats.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/job_config.h"
#include "config/printer_list.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/real48.h"
#include "core/request_frame.h"
#include "definitions/definition.h"
#include "doc_tables.h"
#include "pdf/title.h"
#include "render/qr.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::DocRow;
using test::DocTables;
using test::StreamBytes;
using test::Unquoted;

// Checks the Python module by running short snippets in a python3 child process and comparing the
// printed text with what the C++ code makes or reads. Binary results travel as hex, one value a
// line, through Python, PythonBytes and FromHex, and are then decoded by the C++ readers or
// compared byte for byte with the C++ writers. In the other direction, files written by C++ are
// read back by the module. Record layouts, escape sequences and box characters are held against
// the C++ layout functions and the tables of docs/formats.md. The tests share no state but the
// source path, and files go to a TestDir.
const std::string kSource = TISK_SOURCE_DIR;

// What a Python snippet with tisk_host imported printed, and whether it ran.
ToolOutput Python(const std::string& code) {
    // PYTHONPATH lets the module be imported from the source tree without installing it. The
    // snippet is quoted as one shell word, so its quotes and newlines reach Python unchanged. The
    // second import line is what lets snippets say records, stream and client without a prefix.
    return RunTool(
        "PYTHONPATH=" + ShellQuoted(kSource + "/python") + " python3 -c " +
        ShellQuoted("import tisk_host\nfrom tisk_host import records, stream, client\n" + code));
}

// Takes two digits at a time, so "e1f8" gives the bytes E1 and F8. A last odd digit is dropped,
// and std::stoi throws when a pair does not start with a hex digit.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Bytes a snippet printed as hex, one value a line.
std::vector<std::string> PythonBytes(const std::string& code) {
    // A failed run is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller therefore goes on, and has to check the number of
    // values before it indexes them. An empty line still counts as a value, of no bytes.
    const ToolOutput out = Python(code);
    EXPECT_EQ(out.status, 0) << out.text;
    std::vector<std::string> values;
    std::istringstream lines(out.text);
    for (std::string line; std::getline(lines, line);) values.push_back(FromHex(line));
    return values;
}

TEST(TiskHost, JobRecordsAreReadAsWritten) {
    const std::string fields =
        "PrinterName='Kancel\\u00e1\\u0159 - LaserJet 4250', CharsPerLine=137, LinesPerPage=72,"
        "PrintHeader=True, PrintFooter=True, RuleWidth=4, RoundCorners=True, Orientation=2,"
        "CentreMode=1, TextWidth=80, HeaderName='Molit hlavi\\u010dka', FooterName='P',"
        "FontSetName='Sada p\\u00edsem - Alfa', DottedRules=True, PdfAuthor='Molit',"
        "PdfFolder='Doklady/2026/', PdfFileName='F2026142.PDF', PdfOwnerPassword='tajne',"
        "PdfProtect=True, PdfCompress=True, RefinedLayout=False, BlackRules=True,"
        "DoubleRules=True, QrFileName='FAKTURA'";
    const std::vector<std::string> records =
        PythonBytes("c = records.JobConfig(" + fields +
                    ")\n"
                    "print(c.encode().hex())\nprint(c.encode(records.EDITION_CLASSIC).hex())");
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].size(), JobConfig::kSizeFull);
    ASSERT_EQ(records[1].size(), JobConfig::kSizeClassic);
    const JobConfig c = DecodeJobConfig(records[0], Edition::Full);
    // The decoded record keeps its text in Windows-1250, where á is E1 and ř is F8, so the
    // expected string is written in those bytes and not in UTF-8.
    EXPECT_EQ(c.PrinterName, "Kancel\xE1\xF8 - LaserJet 4250");
    EXPECT_EQ(c.CharsPerLine, 137);
    EXPECT_EQ(c.LinesPerPage, 72);
    EXPECT_TRUE(c.PrintHeader && c.PrintFooter && c.RoundCorners && c.DottedRules);
    EXPECT_EQ(c.RuleWidth, 4);
    EXPECT_EQ(c.Orientation, 2);
    EXPECT_EQ(c.CentreMode, 1);
    EXPECT_EQ(c.TextWidth, 80);
    EXPECT_EQ(c.HeaderName, "Molit hlavi\xE8ka");
    EXPECT_EQ(c.FooterName, "P");
    EXPECT_EQ(c.FontSetName, "Sada p\xEDsem - Alfa");
    EXPECT_EQ(c.PdfAuthor, "Molit");
    EXPECT_EQ(c.PdfFolder, "Doklady/2026/");
    EXPECT_EQ(c.PdfFileName, "F2026142.PDF");
    EXPECT_EQ(c.PdfOwnerPassword, "tajne");
    EXPECT_TRUE(c.PdfProtect && c.PdfCompress && c.BlackRules && c.DoubleRules);
    EXPECT_FALSE(c.RefinedLayout);
    EXPECT_EQ(c.QrFileName, "FAKTURA");
    // The classic record is checked without reading it field by field: the values decoded from the
    // full record are encoded again as classic and must give the same bytes the module made.
    EXPECT_EQ(EncodeJobConfig(c, Edition::Classic), records[1]);
}

TEST(TiskHost, AnEmptyJobRecordIsTheReadersDefault) {
    const std::vector<std::string> records =
        PythonBytes("print(records.JobConfig().encode().hex())");
    ASSERT_EQ(records.size(), 1u);
    // Decoding no bytes yields the reader's defaults. Both sides are compared as encoded bytes, so
    // a field added later with a different default on one side fails here without a line of its
    // own.
    EXPECT_EQ(records[0], EncodeJobConfig(DecodeJobConfig("", Edition::Full), Edition::Full));
}

// A field as the module's descriptions write it: name, offset, kind, capacity.
std::string PythonField(const RecordField& f) {
    std::string kind;
    // Stays 0 for the number and flag kinds, whose kind already fixes their size. The module's
    // tables must then hold 0 in that place too.
    std::size_t capacity = 0;
    switch (f.type) {
        case FieldType::String:
            kind = "s";
            // One byte of a String field is not room for characters, so a field of 31 bytes is
            // expected with capacity 30. A Text field below counts its whole size.
            capacity = f.size - 1;
            break;
        case FieldType::Text:
            kind = "text";
            capacity = f.size;
            break;
        case FieldType::U8:
            kind = "u8";
            break;
        case FieldType::Bool:
            kind = "bool";
            break;
        case FieldType::U16:
            kind = "u16";
            break;
        case FieldType::I16:
            kind = "i16";
            break;
        case FieldType::I32:
            kind = "i32";
            break;
        case FieldType::Real48:
            kind = "real48";
            break;
        default:
            // A field type without a case of its own is printed with a question mark beside its
            // name and offset, so the failed comparison points at the field.
            kind = "?";
            break;
    }
    // Must match what Python's print(*f) gives for a tuple of four: the values parted by single
    // spaces and ended by a newline.
    return std::string(f.name) + " " + std::to_string(f.offset) + " " + kind + " " +
           std::to_string(capacity) + "\n";
}

// The module writes and reads each record by a description of its own: field for field the
// code's, every named field at the same offset, of the same kind and room.
TEST(TiskHost, RecordsAreTheCodesDescriptions) {
    const struct {
        const char* table;
        std::vector<RecordField> description;
    } records[] = {
        {"JOB_CONFIG_FIELDS", JobRecordLayout()},
        {"QR_RECORD_FIELDS", QrRecordLayout()},
        {"DEFINITION_SIZE_FIELDS", SizeRecordLayout()},
        {"DEFINITION_OBJECT_FIELDS", ObjectRecordLayout()},
        {"DEFINITION_PICTURE_FIELDS", PictureFieldsLayout()},
        {"PRINTER_RECORD_FIELDS", PrinterRecordLayout()},
    };
    for (const auto& r : records) {
        std::string expected;
        // Fields without a name are left out, as the module does not list them. A wrong size for
        // such a gap still shows, because the offset of the next named field would differ.
        for (const RecordField& f : r.description)
            if (!f.name.empty()) expected += PythonField(f);
        const ToolOutput out =
            Python("for f in records." + std::string(r.table) + ":\n    print(*f)");
        EXPECT_EQ(out.status, 0) << out.text;
        // The whole listing is compared at once, so a missing field, an extra one or a different
        // order fails as well as a wrong value.
        EXPECT_EQ(out.text, expected) << r.table;
    }
}

TEST(TiskHost, QrListsAreReadAsWritten) {
    const std::vector<std::string> lists = PythonBytes(
        "print(records.encode_qr_list([\n"
        "  records.QrCode(66, 27, 8, 2, 2, 'SPD*1.0*AM:85537.50\\nX', 'QR Platba', 1),\n"
        "  records.QrCode(3, 4, 5, 0, -1, 'x' * 600, 'P\\u0159\\u00edkaz', 2)]).hex())");
    ASSERT_EQ(lists.size(), 1u);
    // The list has no header and no separators: two codes make exactly two records, and the second
    // begins at kSize.
    ASSERT_EQ(lists[0].size(), 2 * QrRecord::kSize);
    const QrRecord a = DecodeQrRecord(lists[0].substr(0, QrRecord::kSize));
    EXPECT_EQ(a.column, 66);
    EXPECT_EQ(a.line, 27);
    EXPECT_EQ(a.lines, 8);
    EXPECT_EQ(a.placement, 2);
    EXPECT_EQ(a.page, 2);
    EXPECT_EQ(a.text, "SPD*1.0*AM:85537.50\nX");
    EXPECT_EQ(a.caption, "QR Platba");
    EXPECT_EQ(a.captionStyle, QrCaptionStyle::Below);
    const QrRecord b = DecodeQrRecord(lists[0].substr(QrRecord::kSize));
    // A negative page must survive the trip, so the module has to write the field as signed.
    EXPECT_EQ(b.page, -1);
    EXPECT_EQ(b.caption, "P\xF8\xEDkaz");
    // The 600 characters given are cut to 500 rather than refused or allowed to run into the next
    // field.
    EXPECT_EQ(b.text, std::string(500, 'x')) << "the text keeps room for its end";
}

TEST(TiskHost, DefinitionsAreLoadedAsDescribed) {
    TestDir dir;
    // The file holds four letters and no image, so the picture sizes expected below can come from
    // the description alone.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "logo.jpg", "jpeg"));
    const std::string description =
        "Width = 6.5\nHeight = 2.8\n"
        "picture 12 5 50 40 20 \"" +
        dir.path() +
        "logo.jpg\"\n"
        "text 58 7 124 14 #1A3F8C 16 1 \"Arial\" \"Molit\" right\n"
        "rect 10 20 30 25 none 3\n";
    ASSERT_TRUE(WriteFileBytes(dir.path() + "def.txt", description));
    const ToolOutput out =
        RunTool("python3 " + ShellQuoted(kSource + "/scripts/make_job.py") + " definition " +
                ShellQuoted(dir.path() + "def.txt") + " " + ShellQuoted(dir.path() + "Logo.GP2"));
    ASSERT_EQ(out.status, 0) << out.text;
    GraphicDefinition def;
    def.programDir = dir.path();
    def.kind = DefinitionKind::GraphicElement;
    // Ten units a millimetre put the loaded coordinates in tenths: the picture's x of 12 becomes
    // 120, its width of 40 a NativeWidth of 400, and the rectangle's lower edge of 25 a Y2 of 250.
    def.UnitsPerMm = 10;
    ASSERT_TRUE(def.LoadDefinition("Logo"));
    // The sizes went through the file's six byte reals, so the expected values are rounded the
    // same way. 6.5 is exact in binary, but 2.8 is not and would differ from the plain double.
    EXPECT_EQ(def.DefinitionWidth, RoundToReal48(6.5));
    EXPECT_EQ(def.DefinitionHeight, RoundToReal48(2.8));
    ASSERT_EQ(def.objects.size(), 3u);
    const TPaintObj& picture = *def.objects[0];
    EXPECT_EQ(picture.ObjType, kPictureObject);
    EXPECT_EQ(picture.X1, 120);
    EXPECT_EQ(picture.X2, 120 + 200);  // 40 mm at 50 percent
    EXPECT_EQ(picture.ScalePercent, 50);
    EXPECT_EQ(picture.NativeWidth, 400);
    const TPaintObj& text = *def.objects[1];
    EXPECT_EQ(text.ObjType, kTextObject);
    // Alignment has no field of its own here: the word "right" of the description arrives as a
    // mark appended to the text.
    EXPECT_EQ(text.Text, std::string("Molit") + kRightMark);
    // The description writes red first, the record keeps red in the lowest byte, so #1A3F8C is
    // read back as 0x8C3F1A.
    EXPECT_EQ(text.Colour, 0x8C3F1A);
    EXPECT_EQ(text.FontName, "Arial");
    EXPECT_EQ(text.FontSize, 16);
    EXPECT_EQ(text.FontStyle, 1);
    const TPaintObj& rect = *def.objects[2];
    EXPECT_EQ(rect.ObjType, kRectangleObject);
    // The word "none" in place of a colour is stored as -1, which no colour of three bytes can
    // equal.
    EXPECT_EQ(rect.Colour, -1);
    EXPECT_EQ(rect.PenWidth, 3);
    EXPECT_EQ(rect.Y2, 250);
}

TEST(TiskHost, RequestsAreTheRequestFrame) {
    // The second call gives the code alone, which must yield a frame with zero for the number and
    // an empty text, the same as spelling them out in C++.
    const std::vector<std::string> frames = PythonBytes(
        "print(client.encode_request(client.RequestCode.PRINT_TO_PDF, 'Faktura \\u010d. 5*',"
        " 0x400001).hex())\nprint(client.encode_request(3).hex())");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], *EncodeRequest({6, 0x400001, "Faktura \xE8. 5*"}));
    EXPECT_EQ(frames[1], *EncodeRequest({3, 0, ""}));
    // A text of 65537 characters must make the snippet end with an error, not yield a shortened
    // frame.
    const ToolOutput tooLong = Python("client.encode_request(6, 'x' * 65537)");
    EXPECT_NE(tooLong.status, 0);
}

TEST(TiskHost, ReadsThePrinterListAndTitleFilesTiskWrites) {
    TestDir dir;
    // The second argument counts from 0: 1 picks the second name, which is the one the module must
    // report with True. The name goes in as Windows-1250 and has to come out of Python as UTF-8.
    ASSERT_TRUE(WriteFileBytes(dir.path() + "MOL-WIN.OPT",
                               EncodePrinterList({"tisk-pdf", "Kancel\xE1\xF8"}, 1)));
    ASSERT_TRUE(WriteTitleFile(dir.path() + "F1.PDF", "Faktura c. 25", Edition::Full));
    ASSERT_TRUE(WriteTitleFile(dir.path() + "F2.PDF", "Dodaci list", Edition::Classic));
    const ToolOutput out =
        Python("d = '" + dir.path() +
               "'\nprint(records.read_printer_list(d + 'MOL-WIN.OPT'))\n"
               "print(records.read_title_file(d + 'F1.PDF'))\n"
               "print(records.read_title_file(d + 'F2.PDF', records.EDITION_CLASSIC))");
    EXPECT_EQ(out.text,
              "[('tisk-pdf', False), ('Kancel\xC3\xA1\xC5\x99', True)]\n"
              "Faktura c. 25\nDodaci list\n");
}

TEST(TiskHost, WithoutATiskTheClientSaysSoInOneLine) {
    TestDir dir;
    // The work directory is new and empty, so there is no socket to connect to. The module is run
    // with -m here, as from a shell, and not through a snippet.
    const ToolOutput out = RunTool("TISK_WORK_DIR=" + ShellQuoted(dir.path()) +
                                   " PYTHONPATH=" + ShellQuoted(kSource + "/python") +
                                   " python3 -m tisk_host send pdf FAKTURA --wait");
    EXPECT_NE(out.status, 0);
    EXPECT_EQ(out.text.find("tisk_host: no print manager at " + dir.path() + "TMolForm.sock"), 0u)
        << out.text;
    // Together with the check that the message starts the output, a single newline rules out a
    // Python traceback around it.
    EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1);
}

// Each sequence function of tisk_host.stream, called as a host calls it, for the row of the
// sequence table whose example it must give.
struct SequenceCall {
    // Has to equal the Sequence cell of the table character for character, backticks included,
    // since it is used as the lookup key.
    const char* row;
    const char* call;
};
constexpr SequenceCall kSequenceCalls[] = {
    {"ESC `AC`", "stream.centre_on_page()"},
    {"ESC `AR`", "stream.right_on_page()"},
    {"ESC `l`", "stream.keep_left()"},
    {"ESC `r`", "stream.right_to_own_column()"},
    {"ESC `b`", "stream.after_previous()"},
    {"ESC `c` + n", "stream.centre_in_field(10)"},
    {"ESC `X`", "stream.keep_spaces()"},
    {"ESC `x`", "stream.keep_spaces(False)"},
    {"ESC `V1`", "stream.large()"},
    {"ESC `V0`", "stream.large(False)"},
    {"ESC `B` + f", "stream.bold()"},
    {"ESC `C` + f", "stream.condensed()"},
    {"ESC `M` + f", "stream.mini()"},
    {"ESC `S` + f", "stream.special()"},
    {"ESC `t` + f", "stream.bold_only()"},
    {"ESC `K` + f", "stream.italic()"},
    {"ESC + two digits", "stream.font_size(12)"},
    {"ESC `F` + s + name (45 bytes)", "stream.font(10, 'Arial')"},
    {"ESC `k` + 2 digits", "stream.fixed_pitch(25)"},
    {"ESC `W` + 3 digits", "stream.chars_per_line(120)"},
    {"ESC `I` + 3 digits", "stream.shading(74)"},
    {"ESC `U1`", "stream.underline_start()"},
    {"ESC `U` + other byte", "stream.underline_end()"},
    {"ESC + byte 19 + n", "stream.rule(10)"},
    {"ESC + byte 12 + n", "stream.double_rule(10)"},
    {"ESC `E` + w + h + 13 digits", "stream.ean13(12, 2, '8594001234561')"},
    {"ESC `D` + n + w + h + any + n data bytes", "stream.barcode('PL-2026-0142-BRNO', 30, 2)"},
    {"ESC `G` + c + name (30 bytes)", "stream.graphic_element('Molit raz\\u00edtko', True)"},
    {"ESC `m` + 2 bytes + name (30 bytes) + link (158 bytes)",
     "stream.banner('Molit akce', 'https://www.molit-software.cz/akce')"},
    {"ESC `f` + 4 × 3 digits + flag + caption (30 bytes)",
     "stream.labelled_box(1, 31, 66, 34, 'Pozn\\u00e1mka k dod\\u00e1vce')"},
    {"ESC `R` + x (3 digits) + y (3 digits)", "stream.shift_origin(10, 5)"},
    {"ESC `P1`", "stream.page_end()"},
};

TEST(TiskHost, SequencesAreTheTablesExamples) {
    std::map<std::string, std::string> examples;
    const auto tables = DocTables(kSource + "/docs/formats.md", "Escape sequences");
    ASSERT_FALSE(tables.empty());
    for (const DocRow& row : tables[0])
        examples[row.at("Sequence")] = StreamBytes(Unquoted(row.at("Example")));
    // The calls are gathered into one script so that Python starts once. Each prints one line, and
    // the line's position is what ties a result to its call.
    std::string code;
    for (const SequenceCall& c : kSequenceCalls)
        code += "print(" + std::string(c.call) + ".hex())\n";
    const std::vector<std::string> made = PythonBytes(code);
    ASSERT_EQ(made.size(), std::size(kSequenceCalls));
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Looked up with find, so a row renamed in the document fails by name instead of being
        // compared with an empty example.
        const auto it = examples.find(kSequenceCalls[i].row);
        ASSERT_NE(it, examples.end()) << kSequenceCalls[i].row;
        EXPECT_EQ(made[i], it->second) << kSequenceCalls[i].call;
    }
}

TEST(TiskHost, BoxCharactersAreTheTables) {
    const auto tables = DocTables(kSource + "/docs/formats.md", "Box characters");
    ASSERT_FALSE(tables.empty());
    std::string expected;
    for (const DocRow& row : tables[0])
        expected += row.at("Character") + " " + row.at("Code") + "\n";
    // The module's characters are sorted by code before printing, while the expected text follows
    // the table's rows. The document's table therefore has to stay in ascending order of code.
    const ToolOutput out = Python(
        "for c, code in sorted(stream.BOX_CHARACTERS.items(), key=lambda i: i[1]):\n"
        "    print(c, code)");
    EXPECT_EQ(out.text, expected);
}

}  // namespace
}  // namespace tisk
