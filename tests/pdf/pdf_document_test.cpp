/*
 * Writes small PDF files through PdfDocument and reads them back with pdfinfo, pdftotext and qpdf,
 * or by searching the raw bytes. The base fixture supplies a fresh folder and the settings for one
 * file, which a test adjusts before Begin, since they are handed over there. Begin opens the first
 * page and returns its canvas, NewPage returns the canvas of each further page, and End finishes
 * the file, while Abort drops it. One document object can go through this cycle several times. The
 * failing cases check that the document is no longer printing and that the folder holds nothing
 * new.
 */
#include "pdf/pdf_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/files.h"
#include "pdf_fixture.h"
#include "run_tool.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using test::Field;
using test::kCzech;
using test::kCzech1250;
using test::Resolver;

// Write covers the plain cycle from Begin to End; tests that need other drawing, an abort or a
// look at the open document drive doc_ themselves. gtest builds a new fixture for each test, so
// neither settings nor files carry over.
class PdfDocumentTest : public test::PdfFileTest {
  protected:
    // The Czech sentence in code page 1250, as the job text carries it.
    static void DrawText(Canvas& canvas) {
        canvas.font.name = "DejaVu Sans";
        // In device units: at the fixture's 600 dpi, 100 units are 100 x 72 / 600 = 12 points.
        canvas.font.height = -100;
        canvas.brush.style = BrushStyle::Clear;
        canvas.TextOut(300, 500, kCzech1250);
    }

    // A document of pages in the given orientations, each with the Czech line.
    Status Write(const std::vector<Orientation>& pages) {
        // The first page takes its orientation from the settings and the later ones from NewPage.
        // The list must not be empty, as front() needs an element.
        settings_.orientation = pages.front();
        const Result<Canvas*> begun = doc_.Begin(settings_);
        if (!begun) return begun.status();
        Canvas* canvas = *begun;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Begin has already opened page one, so NewPage is called from the second round on.
            // The assignment inside the condition moves drawing to the new page and catches a null
            // canvas at once.
            if (i > 0 && !(canvas = doc_.NewPage(pages[i]))) return Status::Error("no new page");
            DrawText(*canvas);
        }
        // The file is finished only here, so the status of End is passed on; a failure to put the
        // file in its place shows up in it.
        return doc_.End();
    }

    PdfDocument doc_{Resolver()};
};

TEST_F(PdfDocumentTest, InformationAndPagesReadBackByPdfinfo) {
    const Status written =
        Write({Orientation::Portrait, Orientation::Landscape, Orientation::Portrait});
    ASSERT_TRUE(written) << written.message();
    EXPECT_FALSE(doc_.Printing());
    // Nothing but the document itself is left in the folder, readable as any new file.
    EXPECT_EQ(Files(), std::vector<std::string>{"F123.PDF"});
    // With a umask of 022, for example, this expects 0666 less 022, which is 0644.
    ExpectNewFileMode();

    // The page range makes pdfinfo print a size line for each page, as "Page 2 size", instead of a
    // single "Page size" line.
    const ToolOutput info = RunTool("pdfinfo -f 1 -l 3 " + ShellQuoted(settings_.path));
    ASSERT_EQ(info.status, 0) << info.text;
    EXPECT_EQ(Field(info.text, "Title"), settings_.title);
    EXPECT_EQ(Field(info.text, "Author"), settings_.author);
    EXPECT_EQ(Field(info.text, "Producer"), "tisk");
    EXPECT_EQ(Field(info.text, "Pages"), "3");
    EXPECT_EQ(Field(info.text, "Encrypted"), "no");

    const std::regex size(R"(Page +(\d) size: +([\d.]+) x ([\d.]+) pts \(A4\))");
    int pages = 0;
    for (std::sregex_iterator it(info.text.begin(), info.text.end(), size), end; it != end; ++it) {
        const double w = std::stod((*it)[2]), h = std::stod((*it)[3]);
        // Only the second page was written as landscape. Its sides are swapped in the checks
        // below: it reads 842 x 595, so h is the one compared with 595.
        const bool landscape = (*it)[1] == "2";
        SCOPED_TRACE((*it)[0].str());
        EXPECT_EQ(landscape ? h : w, 595);
        EXPECT_EQ(landscape ? w : h, 842);
        ++pages;
    }
    // Without this count the test would pass even if the pattern matched no line and the loop
    // never ran.
    EXPECT_EQ(pages, 3) << info.text;

    const ToolOutput check = RunTool("qpdf --check " + ShellQuoted(settings_.path));
    EXPECT_EQ(check.status, 0) << check.text;
}

TEST_F(PdfDocumentTest, ViewerSettingsStandInTheCatalog) {
    const Status written = Write({Orientation::Portrait});
    ASSERT_TRUE(written) << written.message();
    ExpectViewerSettings();
}

TEST_F(PdfDocumentTest, PageSizesInDeviceUnitsAndMillimetres) {
    // A point is 1/72 inch, so 720 dpi gives a whole 10 units a point and sizes that need no
    // rounding.
    settings_.resolution = 720;
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    EXPECT_DOUBLE_EQ(doc_.UnitsPerPoint(), 10.0);
    // A4 is 595 x 842 points: ten units a point.
    EXPECT_EQ(doc_.PageWidth(), 5950);
    EXPECT_EQ(doc_.PageHeight(), 8420);
    // The page is 595 points wide, which is 209.9 mm, and comes back as the rounded 210.
    EXPECT_EQ(doc_.PageWidthMm(), 210);
    EXPECT_EQ(doc_.PageHeightMm(), 297);
    // The size methods describe the current page, so width and height change places as soon as the
    // landscape page is open.
    ASSERT_NE(doc_.NewPage(Orientation::Landscape), nullptr);
    EXPECT_EQ(doc_.PageWidth(), 8420);
    EXPECT_EQ(doc_.PageHeight(), 5950);
    EXPECT_EQ(doc_.PageWidthMm(), 297);
    EXPECT_EQ(doc_.PageHeightMm(), 210);
    // Ends the open document so that the same object can begin again below with another
    // resolution.
    doc_.Abort();

    settings_.resolution = 600;
    const Result<Canvas*> again = doc_.Begin(settings_);
    ASSERT_TRUE(again) << again.message();
    // 595 x 600 / 72 = 4958.3 and 842 x 600 / 72 = 7016.7, rounded.
    EXPECT_EQ(doc_.PageWidth(), 4958);
    EXPECT_EQ(doc_.PageHeight(), 7017);
    doc_.Abort();
}

// A printer's sheet: Letter, a quarter inch at the sides and 4.2 mm at the top and bottom.
TEST_F(PdfDocumentTest, PrinterSheetPagesAreDrawnFromTheTopLeftOfThePrintableArea) {
    settings_.resolution = 720;
    // The positioning operators are searched for in the raw bytes at the end, which needs
    // uncompressed page content.
    settings_.compress = false;
    // In millimetres, the sheet first and its margins after: 6.35 mm is 18 points and 4.2 mm is
    // 11.9055.
    settings_.sheet = PaperSheet{215.9, 279.4, 6.35, 4.2, 6.35, 4.2};
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    // 612 x 792 points less 18 points a side and 11.91 at the top and bottom.
    EXPECT_EQ(doc_.PageWidth(), 5760);
    // 792 - 2 x 11.9055 = 768.189 points, at ten units a point 7682 after rounding. In millimetres
    // the area is 215.9 - 12.7 = 203.2 by 279.4 - 8.4 = 271.
    EXPECT_EQ(doc_.PageHeight(), 7682);
    EXPECT_EQ(doc_.PageWidthMm(), 203);
    EXPECT_EQ(doc_.PageHeightMm(), 271);
    DrawText(**begun);
    // Turned, the sheet's bottom margin is on the left and its left one at the top.
    Canvas* turned = doc_.NewPage(Orientation::Landscape);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(doc_.PageWidth(), 7682);
    EXPECT_EQ(doc_.PageHeight(), 5760);
    EXPECT_EQ(doc_.PageWidthMm(), 271);
    EXPECT_EQ(doc_.PageHeightMm(), 203);
    DrawText(*turned);
    const Status ended = doc_.End();
    ASSERT_TRUE(ended) << ended.message();

    const ToolOutput info = RunTool("pdfinfo -f 1 -l 2 " + ShellQuoted(settings_.path));
    ASSERT_EQ(info.status, 0) << info.text;
    // The page in the file is the whole Letter sheet; the margins narrow only the area that
    // PageWidth and PageHeight report.
    EXPECT_EQ(Field(info.text, "Page +1 size"), "612 x 792 pts (letter)");
    EXPECT_EQ(Field(info.text, "Page +2 size"), "792 x 612 pts (letter)");
    // Each page's device units start at the corner of its printable area.
    const std::optional<std::string> bytes = ReadFileBytes(settings_.path);
    ASSERT_TRUE(bytes);
    // PDF counts y from the bottom, so the top left corner of the area lies at 792 - 11.9055 =
    // 780.0945. On the turned page the sheet is 612 points high and the top margin 18, which gives
    // 594.
    EXPECT_TRUE(std::regex_search(*bytes, std::regex(" 18 780\\.0945 cm\n")));
    EXPECT_TRUE(std::regex_search(*bytes, std::regex(" 11\\.9055 594 cm\n")));
}

// Margins wider than the sheet leave it without any.
TEST_F(PdfDocumentTest, PrinterSheetMarginsItCannotHoldAreDropped) {
    settings_.resolution = 720;
    // The side margins add up to 300 mm on a sheet 210 mm wide. The full width of 595 points, 5950
    // units, is expected instead of a negative one.
    settings_.sheet = PaperSheet{210, 297, 150, 0, 150, 0};
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    EXPECT_EQ(doc_.PageWidth(), 5950);
    EXPECT_EQ(doc_.PageWidthMm(), 210);
    doc_.Abort();
}

TEST_F(PdfDocumentTest, CzechTextStaysTextWithAndWithoutCompression) {
    // Both rounds write to the same path with the same object, so the second also replaces the
    // first round's file.
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress);
        settings_.compress = compress;
        const Status written = Write({Orientation::Portrait});
        ASSERT_TRUE(written) << written.message();
        const ToolOutput text = RunTool("pdftotext " + ShellQuoted(settings_.path) + " -");
        EXPECT_NE(text.text.find(kCzech), std::string::npos) << text.text;

        // The content stream of the page, and whether any stream is compressed.
        const ToolOutput pages = RunTool("qpdf --show-pages " + ShellQuoted(settings_.path));
        // The match keeps iterators into pages.text, so that string has to live as long as m[1] is
        // used.
        std::smatch m;
        ASSERT_TRUE(std::regex_search(pages.text, m, std::regex(R"(content:\s+(\d+) 0 R)")))
            << pages.text;
        // For a stream object qpdf shows the dictionary, not the data, so a filter found here
        // belongs to the page's own content stream.
        const ToolOutput content =
            RunTool("qpdf --show-object=" + m[1].str() + " " + ShellQuoted(settings_.path));
        const std::string raw = ReadFileBytes(settings_.path).value_or("");
        if (compress) {
            EXPECT_NE(content.text.find("/FlateDecode"), std::string::npos) << content.text;
        } else {
            EXPECT_EQ(content.text.find("/Filter"), std::string::npos) << content.text;
            // Looks through the whole file, so other streams, such as embedded fonts, must be
            // uncompressed as well.
            EXPECT_EQ(raw.find("/FlateDecode"), std::string::npos);
            // The drawing operators stand in the file as they are.
            EXPECT_NE(raw.find(" Tf"), std::string::npos);
        }
        EXPECT_EQ(RunTool("qpdf --check " + ShellQuoted(settings_.path)).status, 0);
    }
}

TEST_F(PdfDocumentTest, TextDrawnThroughThePageCanvasStaysText) {
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    Canvas* canvas = *begun;
    // Takes another face than DrawText and sets it by size instead of height; the text must still
    // come back as characters.
    canvas->font.name = "Arial";
    canvas->font.SetSize(12);
    // The same sentence in code page 1250, as the job text carries it.
    canvas->TextOut(500, 500, kCzech1250);
    const Status ended = doc_.End();
    ASSERT_TRUE(ended) << ended.message();
    const ToolOutput text = RunTool("pdftotext " + ShellQuoted(settings_.path) + " -");
    EXPECT_NE(text.text.find(kCzech), std::string::npos) << text.text;
}

TEST_F(PdfDocumentTest, ProtectionAllowsPrintingAndCopyingOnly) {
    settings_.protect = true;
    settings_.ownerPassword = "Vlastnik42";
    const Status written = Write({Orientation::Portrait});
    ASSERT_TRUE(written) << written.message();

    // An ASSERT inside the helper returns from the helper alone; this wrapper ends the test as
    // well when that happens.
    ASSERT_NO_FATAL_FAILURE(ExpectPrintingAndCopyingOnly());
    const ToolOutput wrong =
        RunTool("qpdf --show-encryption --password=Jine " + ShellQuoted(settings_.path));
    // The counterpart to the owner check in the helper: it shows that qpdf's message depends on
    // the right password and does not appear for just any.
    EXPECT_EQ(wrong.text.find("Supplied password is owner password"), std::string::npos);
    // No password is given here, so the text is extracted with the rights of an ordinary reader.
    EXPECT_NE(RunTool("pdftotext " + ShellQuoted(settings_.path) + " -").text.find(kCzech),
              std::string::npos);
    EXPECT_EQ(RunTool("qpdf --check " + ShellQuoted(settings_.path)).status, 0);
    EXPECT_EQ(ReadFileBytes(settings_.path).value_or("").find("Vlastnik42"), std::string::npos);
}

// Every link annotation of the file: its rectangle and target, read from qpdf's JSON.
struct FoundLink {
    // The numbers in the order they stand in the file: left, bottom, right, top. Stays empty when
    // no /Rect was matched, so check the size before indexing.
    std::vector<double> rect;
    std::string uri;
    bool borderless = false;
};

// Has qpdf write an expanded copy beside the original and searches it as text. The copy stays in
// the folder, so a test that lists Files() after this call would see it too.
std::vector<FoundLink> LinksOf(const std::string& path) {
    const std::string qdf = path + ".qdf";
    // With object streams disabled each object is written out on its own and closed by endobj,
    // which the search below relies on.
    RunTool("qpdf --qdf --object-streams=disable " + ShellQuoted(path) + " " + ShellQuoted(qdf));
    const std::string text = ReadFileBytes(qdf).value_or("");
    std::vector<FoundLink> links;
    // qpdf writes each dictionary key on a line of its own.
    const std::regex annot(R"(/Subtype /Link\b)");
    for (std::sregex_iterator it(text.begin(), text.end(), annot), end; it != end; ++it) {
        // Cuts from the nearest opening bracket pair before the match to the end of the object. If
        // that pair opens a nested dictionary, the slice still runs on through the keys that
        // follow it.
        const std::size_t open = text.rfind("<<", static_cast<std::size_t>(it->position()));
        const std::size_t close = text.find("endobj", static_cast<std::size_t>(it->position()));
        const std::string dict = text.substr(open, close - open);
        FoundLink link;
        std::smatch m;
        if (std::regex_search(
                dict, m,
                std::regex(R"(/Rect \[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])")))
            for (int k = 1; k <= 4; ++k) link.rect.push_back(std::stod(m[k]));
        // The greedy match ends at a closing bracket that is followed by a line break, so brackets
        // inside the address do not cut it short.
        if (std::regex_search(dict, m, std::regex(R"(/URI \((.*)\)\n)"))) link.uri = m[1];
        link.borderless = std::regex_search(dict, std::regex(R"(/Border \[\s*0\s+0\s+0\s*\])"));
        links.push_back(link);
    }
    return links;
}

TEST_F(PdfDocumentTest, LinksBecomeUriAnnotationsInPageCoordinates) {
    settings_.orientation = Orientation::Portrait;
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    Canvas* canvas = *begun;
    // Link corners are given in points from the top left, not in device units: at 600 dpi the y
    // values 100 and 130 still become 842 - 100 = 742 and 842 - 130 = 712 in the file.
    canvas->AddLink(1, 100, 594, 130, "https://www.example.cz/faktura?id=25");
    canvas = doc_.NewPage(Orientation::Landscape);
    ASSERT_NE(canvas, nullptr);
    canvas->AddLink(10, 20, 30, 40, "http://example.cz/");
    const Status ended = doc_.End();
    ASSERT_TRUE(ended) << ended.message();

    const ToolOutput urls = RunTool("pdfinfo -url " + ShellQuoted(settings_.path));
    EXPECT_TRUE(std::regex_search(
        urls.text, std::regex(R"(\n +1 +Annotation +https://www\.example\.cz/faktura\?id=25\n)")))
        << urls.text;
    EXPECT_TRUE(
        std::regex_search(urls.text, std::regex(R"(\n +2 +Annotation +http://example\.cz/\n)")));

    std::vector<FoundLink> links = LinksOf(settings_.path);
    ASSERT_EQ(links.size(), 2u);
    // The order of the annotations in the file is not relied on. Sorted downwards by address, the
    // https link comes first, because 's' sorts after ':'.
    std::sort(links.begin(), links.end(),
              [](const FoundLink& a, const FoundLink& b) { return a.uri > b.uri; });
    // Portrait page 842 points high, landscape 595: y counts from the bottom.
    EXPECT_EQ(links[0].uri, "https://www.example.cz/faktura?id=25");
    ASSERT_EQ(links[0].rect.size(), 4u);
    EXPECT_NEAR(links[0].rect[0], 1, 0.01);
    EXPECT_NEAR(links[0].rect[1], 842 - 130, 0.01);
    EXPECT_NEAR(links[0].rect[2], 594, 0.01);
    EXPECT_NEAR(links[0].rect[3], 842 - 100, 0.01);
    EXPECT_TRUE(links[0].borderless);
    EXPECT_EQ(links[1].uri, "http://example.cz/");
    ASSERT_EQ(links[1].rect.size(), 4u);
    // Measured from the height of the link's own page: 595 - 40 = 555 and 595 - 20 = 575, not from
    // the 842 of the first page.
    EXPECT_NEAR(links[1].rect[1], 595 - 40, 0.01);
    EXPECT_NEAR(links[1].rect[3], 595 - 20, 0.01);
    EXPECT_EQ(RunTool("qpdf --check " + ShellQuoted(settings_.path)).status, 0);
}

TEST_F(PdfDocumentTest, ReplacesAnEarlierFileOfTheSameName) {
    ASSERT_TRUE(WriteFileBytes(settings_.path, "old"));
    const Status written = Write({Orientation::Portrait});
    ASSERT_TRUE(written) << written.message();
    EXPECT_EQ(ReadFileBytes(settings_.path).value_or("").substr(0, 5), "%PDF-");
    // The listing also shows that no temporary file and no copy of the old one stays behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"F123.PDF"});
}

TEST_F(PdfDocumentTest, AbortLeavesNothing) {
    const Result<Canvas*> begun = doc_.Begin(settings_);
    ASSERT_TRUE(begun) << begun.message();
    DrawText(**begun);
    EXPECT_TRUE(doc_.Printing());
    doc_.Abort();
    EXPECT_FALSE(doc_.Printing());
    EXPECT_TRUE(Files().empty());
    // With no document open, End reports a failure instead of writing a file.
    EXPECT_FALSE(doc_.End());
}

TEST_F(PdfDocumentTest, FolderThatCannotTakeTheFileFailsNamingThePath) {
    settings_.protect = true;
    settings_.ownerPassword = "Vlastnik42";
    struct Case {
        std::string path;
        std::string named;  // what the error must mention
    };
    // The paths are plain strings here, so "soubor" need not exist until the loop starts.
    const Case cases[] = {
        {(dir_ / "chybi" / "F123.PDF").string(), (dir_ / "chybi").string()},
        // A file where the folder should be.
        {(dir_ / "soubor" / "F123.PDF").string(), (dir_ / "soubor").string()},
        // A folder that exists but takes no files, even for root.
        {"/proc/F123.PDF", "/proc/F123.PDF"},
    };
    ASSERT_TRUE(WriteFileBytes((dir_ / "soubor").string(), "x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        settings_.path = c.path;
        const Result<Canvas*> begun = doc_.Begin(settings_);
        // The error has to come from Begin, before anything is drawn. The same object is used for
        // the next case, so a failed Begin must leave it ready for another.
        EXPECT_FALSE(begun);
        EXPECT_FALSE(doc_.Printing());
        EXPECT_NE(begun.message().find(c.named), std::string::npos) << begun.message();
        // The message may quote the path but must not carry the owner password.
        EXPECT_EQ(begun.message().find("Vlastnik42"), std::string::npos);
        EXPECT_FALSE(fs::exists(c.path));
    }
    // The one file the test made itself is left, so none of the attempts added a temporary file or
    // created the missing folder.
    EXPECT_EQ(Files(), std::vector<std::string>{"soubor"});
}

TEST_F(PdfDocumentTest, FailureAtTheEndLeavesNoTemporaryFile) {
    // The target name is taken by a folder, so the finished file cannot be moved there.
    fs::create_directories(dir_ / "F123.PDF" / "obsah");
    const Status written = Write({Orientation::Portrait});
    ASSERT_FALSE(written);
    EXPECT_NE(written.message().find(settings_.path), std::string::npos) << written.message();
    EXPECT_FALSE(doc_.Printing());
    // This single name is the folder made above, so a leftover temporary file would show as a
    // second entry.
    EXPECT_EQ(Files(), std::vector<std::string>{"F123.PDF"});
    // The folder in the way must keep its contents; it may not be removed to make room for the
    // file.
    EXPECT_TRUE(fs::is_directory(dir_ / "F123.PDF" / "obsah"));
}

}  // namespace
}  // namespace tisk
