// docs/formats.md on the page read back: the kept blanks against the stream reader, the pages
// and the grid against the PDF document and the page metrics, and where a PDF reader finds text
// that tisk-render drew at a column and a line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "config/job_config.h"
#include "core/files.h"
#include "doc_tables.h"
#include "job/job_renderer.h"
#include "pdf/pdf_document.h"
#include "render/metrics.h"
#include "render/qr.h"
#include "render_setup.h"
#include "run_tool.h"
#include "stream/tokenizer.h"
#include "test_dir.h"

namespace tisk {
namespace {

using test::DocRow;
using test::DocTables;
using test::StreamBytes;
using test::Unquoted;

// Checks the tables of the formats document against the program, taking the expected values from
// the document itself. TableOf fetches a table through DocTables, small helpers turn its cells
// into numbers, and each test feeds a row to the code concerned and compares the results. The page
// table, read by Pages, is shared: rows of the grid table refer to its pages by name. Some tests
// go further and let pdfinfo or pdftotext read a finished PDF. Headings and column titles are
// looked up by their exact wording, so renaming one in the document means changing it here.
const std::string kFormats = std::string(TISK_SOURCE_DIR) + "/docs/formats.md";

// The index chooses among several tables under one heading: under "Page geometry", 0 is the table
// of pages and 1 the grid. A missing table is reported as a failure and given back as no rows, so
// that the caller's loop ends quietly and does not crash.
std::vector<DocRow> TableOf(const std::string& heading, std::size_t index = 0) {
    const auto tables = DocTables(kFormats, heading);
    if (index >= tables.size()) {
        ADD_FAILURE() << "no table " << index << " under " << heading;
        return {};
    }
    return tables[index];
}

// "a × b" as two numbers.
std::pair<double, double> Pair(const std::string& cell, const char* between) {
    // The separator includes its blanks, and its length is counted in bytes: in UTF-8 the sign ×
    // takes two, so " × " takes four. In "210 × 297" the separator is found at 3 and the second
    // number is read from byte 7. A part that does not begin with a number makes std::stod throw.
    const std::size_t at = cell.find(between);
    if (at == std::string::npos) {
        ADD_FAILURE() << "not a pair: " << cell;
        return {0, 0};
    }
    return {std::stod(cell.substr(0, at)),
            std::stod(cell.substr(at + std::string(between).size()))};
}

std::vector<double> Numbers(const std::string& cell) {
    std::vector<double> numbers;
    std::istringstream in(cell);
    // std::stod skips leading blanks, so "5, 6, 7, 8" needs no trimming and gives four numbers. An
    // empty cell gives none, while an empty item between two commas throws.
    for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stod(item));
    return numbers;
}

TEST(Formats, TextFieldsEndAtTheirFirstZeroByteOrFillTheirRoom) {
    for (const DocRow& row : TableOf("QR list")) {
        const std::string type = row.at("Type");
        if (!type.starts_with("text[")) continue;
        // Skips the five characters of "text[" and lets std::stoul stop at the bracket: "text[20]"
        // gives 20.
        const std::size_t room = std::stoul(type.substr(5));
        const std::size_t offset = std::stoul(row.at("Offset"));
        EXPECT_EQ(std::stoul(row.at("Size")), room);
        // The whole record is filled, beyond the field too, so a decoder that ran past the field's
        // room would return more than that many letters.
        std::string record(QrRecord::kSize, 'Q');
        EXPECT_EQ(DecodeQrRecord(record).text, std::string(room, 'Q')) << "no byte 0";
        // A zero byte three places into the field leaves three letters, although the rest of the
        // field is still filled.
        record[offset + 3] = '\0';
        EXPECT_EQ(DecodeQrRecord(record).text, "QQQ");
    }
}

// The pieces the stream reader cuts the line "p q" into, after the lines `before`.
std::vector<TiskData> SecondLine(const std::vector<std::string>& before, Edition edition) {
    // One page buffer takes all the lines, because the state of kept blanks is held in it and has
    // to reach the last line.
    PageBuffer page;
    for (const std::string& line : before) {
        SegmentLine(page, line, edition);
        // SegmentLine files its pieces under the current line index, which it leaves to the caller
        // to advance.
        ++page.pageLineIndex;
    }
    const int line = page.pageLineIndex;
    SegmentLine(page, "p q", edition);
    std::vector<TiskData> pieces;
    for (const TiskData& s : page.segments)
        if (s.Line == line) pieces.push_back(s);
    return pieces;
}

TEST(Formats, KeptBlanksLastAsTheTableSays) {
    const std::vector<DocRow> rows = TableOf("Kept blanks");
    ASSERT_GE(rows.size(), 10u);
    for (const DocRow& row : rows) {
        // The example cell is written readably in the document; StreamBytes turns it into the
        // bytes that a stream would contain.
        const std::string sequence = StreamBytes(Unquoted(row.at("Example")));
        for (const auto& [edition, column] :
             {std::pair{Edition::Full, "Full edition"}, {Edition::Classic, "Classic edition"}}) {
            const std::string effect = row.at(column);
            // Both starting states are needed to tell "unchanged" from the other effects: starting
            // without kept blanks it looks like "off", and starting with them it looks like "on".
            for (const bool keptBefore : {false, true}) {
                SCOPED_TRACE(row.at("Sequence") + ", " + column + (keptBefore ? ", kept" : ""));
                std::vector<std::string> before;
                // This sequence switches kept blanks on, so the row's own sequence meets a page
                // that already keeps them.
                if (keptBefore) before.push_back("\x1BX");
                before.push_back(sequence + "text");
                before.push_back("");  // a line between: the state is the page's
                const std::vector<TiskData> pieces = SecondLine(before, edition);
                // With "unchanged" the outcome is the starting state; "on" and "off" override it.
                // So "off" after a kept start gives false, and "unchanged" after the same start
                // gives true.
                const bool kept = effect == "on" || (effect == "unchanged" && keptBefore);
                // Without this a misspelt word in the table would be taken for "off".
                ASSERT_TRUE(effect == "on" || effect == "off" || effect == "unchanged") << effect;
                if (kept) {
                    // Kept blanks hold the line together as one piece with the blank inside.
                    // Otherwise the blank separates two pieces, the first of them "p".
                    ASSERT_EQ(pieces.size(), 1u);
                    EXPECT_EQ(pieces[0].Text, "p q");
                    EXPECT_TRUE(pieces[0].InBlock);
                } else {
                    ASSERT_EQ(pieces.size(), 2u);
                    EXPECT_EQ(pieces[0].Text, "p");
                    EXPECT_FALSE(pieces[0].InBlock);
                }
                // Every line begins with alignment 0.
                for (const TiskData& piece : pieces) EXPECT_EQ(piece.AlignKind, SegmentAlign::Left);
            }
        }
    }
}

// The settings of a row of the table of pages.
struct Page {
    PdfSettings settings;
    // Each pair is width and height, except the origin, which is left and top.
    std::pair<double, double> points, origin, units, millimetres;
};

std::map<std::string, Page> Pages() {
    std::map<std::string, Page> pages;
    for (const DocRow& row : TableOf("Page geometry", 0)) {
        Page page;
        page.settings.resolution = std::stoi(row.at("Resolution"));
        page.settings.orientation =
            row.at("Orientation") == "landscape" ? Orientation::Landscape : Orientation::Portrait;
        // Only printer rows get a sheet. For PDF rows it stays unset, and the tests below use that
        // to tell the two outputs apart.
        if (row.at("Output") == "printer") {
            const auto [width, height] = Pair(row.at("Sheet (mm)"), " × ");
            const std::vector<double> m = Numbers(row.at("Margins left, top, right, bottom (mm)"));
            // A fatal assertion cannot be used in a function that returns a value, so the count is
            // tested a second time before the four margins are read.
            EXPECT_EQ(m.size(), 4u);
            if (m.size() == 4)
                page.settings.sheet = PaperSheet{width, height, m[0], m[1], m[2], m[3]};
        } else {
            EXPECT_EQ(row.at("Output"), "PDF");
        }
        page.points = Pair(row.at("Page (pt)"), " × ");
        page.origin = Pair(row.at("Origin (pt)"), ", ");
        page.units = Pair(row.at("Device units"), " × ");
        page.millimetres = Pair(row.at("Millimetres"), " × ");
        // The name without its backticks is the key. The grid table's page names are stripped in
        // the same way, so that the two tables meet.
        pages[Unquoted(row.at("Page"))] = page;
    }
    return pages;
}

TEST(Formats, PagesAreLaidOutAsTheTableSays) {
    const std::map<std::string, Page> pages = Pages();
    ASSERT_GE(pages.size(), 5u);
    TestDir dir;
    for (const auto& [name, page] : pages) {
        SCOPED_TRACE(name);
        const PdfPageLayout layout =
            PdfPageLayoutFor(page.settings.sheet, page.settings.orientation);
        EXPECT_EQ(layout.width, page.points.first);
        EXPECT_EQ(layout.height, page.points.second);
        // The page size is compared exactly, the origin with a tolerance that leaves room for a
        // value rounded in the table.
        EXPECT_NEAR(layout.area.left, page.origin.first, 0.0001);
        EXPECT_NEAR(layout.area.top, page.origin.second, 0.0001);

        // The table's settings are constant and have no path, so a copy receives the output file.
        // Each page overwrites the one before.
        PdfSettings settings = page.settings;
        settings.path = dir.path() + "page.pdf";
        PdfDocument document;
        ASSERT_TRUE(document.Begin(settings));
        EXPECT_EQ(document.PageWidth(), page.units.first);
        EXPECT_EQ(document.PageHeight(), page.units.second);
        EXPECT_EQ(document.PageWidthMm(), page.millimetres.first);
        EXPECT_EQ(document.PageHeightMm(), page.millimetres.second);
        // The document has to be ended before pdfinfo opens the file.
        ASSERT_TRUE(document.End());
        // The page as a PDF reader sees it.
        const std::string info = RunTool("pdfinfo " + ShellQuoted(settings.path)).text;
        std::ostringstream size;
        // The stream writes at most six significant digits and no trailing zeros, so 595.0 becomes
        // "595". The run of blanks after the label must match the tool's output exactly, since the
        // text is searched for as a whole.
        size << "Page size:       " << page.points.first << " x " << page.points.second << " pts";
        EXPECT_NE(info.find(size.str()), std::string::npos) << info;
    }
}

// Headings keep their Markdown backticks, which is why callers pass some column names with them
// and others without.
int Cell(const DocRow& row, const char* column) {
    return std::stoi(row.at(column));
}

TEST(Formats, TheGridFallsWhereTheTableSays) {
    const std::map<std::string, Page> pages = Pages();
    const std::vector<DocRow> rows = TableOf("Page geometry", 1);
    ASSERT_GE(rows.size(), 5u);
    for (const DocRow& row : rows) {
        const std::string name = Unquoted(row.at("Page"));
        SCOPED_TRACE(name + ", " + row.at("`CharsPerLine`") + " columns");
        // Tested first so that an unknown page name ends in a readable failure; at() would throw.
        ASSERT_TRUE(pages.contains(name));
        const Page& page = pages.at(name);
        test::RenderSetup r;
        r.Output(static_cast<int>(page.units.first), static_cast<int>(page.units.second))
            .PageMm(static_cast<int>(page.millimetres.first),
                    static_cast<int>(page.millimetres.second))
            .Header(Cell(row, "`HeaderHeight`"))
            .Footer(Cell(row, "`FooterHeight`"))
            .Pdf(!page.settings.sheet);
        r.ctx.job.CharsPerLine = static_cast<std::uint16_t>(Cell(row, "`CharsPerLine`"));
        r.ctx.job.LinesPerPage = static_cast<std::uint16_t>(Cell(row, "`LinesPerPage`"));
        r.ctx.job.TextWidth = static_cast<std::uint16_t>(Cell(row, "`TextWidth`"));
        r.ctx.job.CentreMode = static_cast<std::uint8_t>(Cell(row, "`CentreMode`"));
        // The metrics must be computed before the indent, which takes them as an argument, and
        // before the position of a line is asked for.
        ComputePageMetrics(r.ctx);
        const int indent = ComputeLeftIndent(r.ctx.job, r.ctx.metrics, r.ctx.pdf);
        EXPECT_EQ(indent, Cell(row, "`LeftIndent`"));
        EXPECT_EQ(r.ctx.metrics.CellWidth, Cell(row, "`CellWidth`"));
        EXPECT_EQ(r.ctx.metrics.LineHeight, Cell(row, "`LineHeight`"));
        // The indent counts whole cells, so the first column begins at indent times cell width:
        // with an indent of 5 and cells of 60 units that is 300.
        EXPECT_EQ(indent * r.ctx.metrics.CellWidth, Cell(row, "Column 0 (x)"));
        EXPECT_EQ(LineTop(r.ctx, 0), Cell(row, "Line 0 (y)"));
    }
}

// Where pdftotext finds each one-letter word of a PDF's first page, in points.
struct Box {
    double xMin, yMin, xMax, yMax;
};
std::map<std::string, Box> WordBoxes(const std::string& pdf) {
    const std::string html = RunTool("pdftotext -bbox -f 1 -l 1 " + ShellQuoted(pdf) + " -").text;
    std::map<std::string, Box> boxes;
    // The pattern contains a parenthesis followed by a quote, which would end a plain raw string;
    // the delimiter re prevents that. The fifth group is the single letter, and longer words do
    // not match. If a letter occurred twice, its last box would win, so the drawn text uses each
    // letter once.
    const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">(\w)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        boxes[(*it)[5]] = {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                           std::stod((*it)[4])};
    return boxes;
}

// The rows of a PDF job of tisk-render's resolution without a header or a footer, drawn: a letter
// at the first column of line 0 and one at the last column of the last line lie in those cells.
TEST(Formats, APdfReaderFindsTextInTheCellsOfItsColumnAndLine) {
    const std::map<std::string, Page> pages = Pages();
    TestDir dir;
    int drawn = 0;
    for (const DocRow& row : TableOf("Page geometry", 1)) {
        const Page& page = pages.at(Unquoted(row.at("Page")));
        // Keeps the rows for PDF output at 600 units per inch, without a header or a footer; the
        // others are skipped and not counted.
        if (page.settings.sheet || page.settings.resolution != 600 ||
            Cell(row, "`HeaderHeight`") != 0 || Cell(row, "`FooterHeight`") != 0)
            continue;
        SCOPED_TRACE(row.at("Page") + ", " + row.at("`CharsPerLine`") + " columns");
        JobConfig job;
        job.CharsPerLine = static_cast<std::uint16_t>(Cell(row, "`CharsPerLine`"));
        job.LinesPerPage = static_cast<std::uint16_t>(Cell(row, "`LinesPerPage`"));
        job.TextWidth = static_cast<std::uint16_t>(Cell(row, "`TextWidth`"));
        job.CentreMode = static_cast<std::uint8_t>(Cell(row, "`CentreMode`"));
        job.Orientation = page.settings.orientation == Orientation::Landscape ? 2 : 1;
        // Settings and text share the base name GRID, which is what the tool is given on its
        // command line.
        ASSERT_TRUE(WriteFileBytes(dir.path() + "GRID.CFG", EncodeJobConfig(job, Edition::Full)));
        // The indent takes its cells out of the line, so with 80 columns and an indent of 5 the
        // last usable column is 74, counted from 0.
        const int lastColumn = job.CharsPerLine - Cell(row, "`LeftIndent`") - 1;
        std::string text = "A\r\n";
        for (int line = 1; line + 1 < job.LinesPerPage; ++line) text += "\r\n";
        text += std::string(static_cast<std::size_t>(lastColumn), ' ') + "Z\r\n\x1BP1\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.path() + "GRID.TXT", text));
        const ToolOutput out =
            RunTool(ShellQuoted(std::string(TISK_BINARY_DIR) + "/tisk-render") + " " +
                    ShellQuoted(dir.path() + "GRID") + " -o " + ShellQuoted(dir.path() + "g.pdf") +
                    " --program " + ShellQuoted(dir.path()));
        ASSERT_EQ(out.status, 0) << out.text;

        const std::map<std::string, Box> boxes = WordBoxes(dir.path() + "g.pdf");
        ASSERT_TRUE(boxes.contains("A") && boxes.contains("Z"));
        // Points per device unit: 72 / 600 is 0.12, so a cell of 60 units is 7.2 points wide. All
        // the table's positions are converted this way, because pdftotext reports points.
        const double pt = 72.0 / page.settings.resolution;
        const double cell = Cell(row, "`CellWidth`") * pt, line = Cell(row, "`LineHeight`") * pt;
        const double left = Cell(row, "Column 0 (x)") * pt, top = Cell(row, "Line 0 (y)") * pt;
        for (const auto& [letter, column, lineIndex] :
             {std::tuple{"A", 0, 0}, {"Z", lastColumn, job.LinesPerPage - 1}}) {
            SCOPED_TRACE(letter);
            const Box& b = boxes.at(letter);
            // A letter may be wider than its cell; its middle stays in the cell.
            const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
            // Column and line indices are multiplied by the cell size and added to the grid's
            // origin, giving the edges of the one cell in which the letter's middle has to lie.
            EXPECT_GE(x, left + column * cell);
            EXPECT_LE(x, left + (column + 1) * cell);
            EXPECT_GE(y, top + lineIndex * line);
            EXPECT_LE(y, top + (lineIndex + 1) * line);
        }
        ++drawn;
    }
    // Guards the filter above: if the document changed so that hardly any row passed it, the loop
    // would otherwise succeed without drawing anything.
    EXPECT_GE(drawn, 2);
}

// The tables of the document that have a column of meanings give every row one.
TEST(Formats, EveryFieldSaysWhatItMeans) {
    // The headings are gathered first, because DocTables opens and reads the file anew for each
    // one.
    std::ifstream in(kFormats);
    std::vector<std::string> headings;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("## ") || line.starts_with("### ")) headings.push_back(line);
    for (const std::string& heading : headings) {
        for (const std::vector<DocRow>& table :
             DocTables(kFormats, heading.substr(heading.find(' ') + 1))) {
            for (const DocRow& row : table) {
                // Both columns are required, since the message names the field and at() would
                // throw without it. Tables that lack either one are passed over.
                if (row.contains("Meaning") && row.contains("Field")) {
                    EXPECT_NE(row.at("Meaning"), "") << heading << ": " << row.at("Field");
                }
            }
        }
    }
}

}  // namespace
}  // namespace tisk
