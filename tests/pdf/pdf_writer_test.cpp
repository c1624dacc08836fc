/*
 * Writes whole documents through PdfWriter and judges the files with outside tools: qpdf for
 * structure and protection, poppler's tools and mutool for text and positions, Ghostscript for
 * pixels. A test changes settings_, calls Begin for the first page's canvas, draws, takes a new
 * canvas from NewPage for a further page, and calls End before a tool opens the file. One writer
 * serves all documents of a test, so the loops also show that it can begin again after End.
 * Helpers turn a file into something to compare: glyph positions, operator counts, normalized text
 * or a raster.
 */
#include "pdf/pdf_writer.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "fonts/sized_font.h"
#include "page_contents.h"
#include "pdf_fixture.h"
#include "raster.h"
#include "run_tool.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using test::Field;
using test::kCzech;
using test::kCzech1250;
using test::Raster;
using test::ReadRaster;
using test::Resolver;

// A4 upright in points of 1/72 inch. At 600 dpi the page is about 4958 by 7017 device units, which
// bounds the coordinates the tests draw at.
constexpr double kA4W = 595, kA4H = 842;

// Every character mutool reads from a page: its origin in device units and its text.
struct Glyph {
    double x, y;
    std::string c;
};
// Scales mutool's points to device units: x = 36 at 600 dpi becomes 36 * 600 / 72 = 300. The
// characters keep the order and the XML spelling of mutool's output, so one outside ASCII comes
// back as a reference such as "&#x10d;". The tool's status is not looked at; output without
// characters gives an empty list, so callers check the size before they index.
std::vector<Glyph> GlyphsOf(const std::string& pdf, int page, int resolution) {
    const ToolOutput out =
        RunTool("mutool draw -F stext -o - " + ShellQuoted(pdf) + " " + std::to_string(page));
    std::vector<Glyph> glyphs;
    // Relies on quad, x and y standing side by side in this order; whatever attributes follow are
    // skipped up to c within the same tag.
    const std::regex ch(R"re(<char quad="[^"]*" x="([-0-9.]+)" y="([-0-9.]+)"[^>]*c="([^"]*)")re");
    // The iterator keeps a pointer to the regex and iterators into the text, so both must be named
    // objects that outlive the loop.
    for (std::sregex_iterator it(out.text.begin(), out.text.end(), ch), end; it != end; ++it)
        glyphs.push_back({std::stod((*it)[1]) * resolution / 72,
                          std::stod((*it)[2]) * resolution / 72, (*it)[3]});
    return glyphs;
}

class PdfWriterTest : public test::PdfFileTest {
  protected:
    // Starts the document and its first page. EXPECT is used because ASSERT needs a function that
    // returns void; after a failed start the code therefore still goes on to NewPage. settings_ is
    // handed over here, so a test must change it before this call.
    PdfCanvas* Begin() {
        std::string error;
        EXPECT_TRUE(writer_.Begin(settings_, &error)) << error;
        return writer_.NewPage(kA4W, kA4H);
    }
    // A failed ASSERT leaves this function but not the test that called it, so the checks after
    // End still run and report as well.
    void End() {
        std::string error;
        ASSERT_TRUE(writer_.End(&error)) << error;
    }
    // Leaves Arial 12 and a clear brush set on the canvas. Tests lean on that: a TextOut that
    // follows, such as the "Strana" lines, is drawn with this font and without a background.
    static void Czech(Canvas& c, int x, int y) {
        c.font.name = "Arial";
        c.font.SetSize(12);
        c.brush.style = BrushStyle::Clear;
        c.TextOut(x, y, kCzech1250);
    }

    // Gets its fonts from the same Resolver() that the glyph position test gives to SizeFont, so
    // the advances worked out there are those of the fonts in the file.
    PdfWriter writer_{Resolver()};
};

// Three pages, upright, on their side and upright again, show that the size belongs to the page
// and not to the document. The same sentence on all three lets the text be looked for page by
// page.
TEST_F(PdfWriterTest, InformationPagesAndViewerSettings) {
    PdfCanvas* c = Begin();
    ASSERT_NE(c, nullptr);
    Czech(*c, 500, 500);
    c = writer_.NewPage(kA4H, kA4W);
    // The width follows the page begun last: 842 points at 600 dpi are 7016.67 units, which Round
    // makes whole.
    EXPECT_EQ(writer_.PageWidth(), Round(842 * 600 / 72.0));
    Czech(*c, 500, 500);
    c = writer_.NewPage(kA4W, kA4H);
    Czech(*c, 500, 500);
    End();
    EXPECT_FALSE(writer_.Printing());
    // Has to come before ExpectViewerSettings, which puts its own qdf.pdf into the same folder. At
    // this point anything beside the document would be something the writer left behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"F123.PDF"});
    ExpectNewFileMode();

    // With a page range pdfinfo prints one size line per page, "Page    1 size", in place of a
    // single "Page size". The number is padded to four places, so the blanks in the names looked
    // up below matter.
    const ToolOutput info = RunTool("pdfinfo -f 1 -l 3 " + ShellQuoted(settings_.path));
    ASSERT_EQ(info.status, 0) << info.text;
    EXPECT_EQ(Field(info.text, "Title"), settings_.title);
    EXPECT_EQ(Field(info.text, "Author"), settings_.author);
    EXPECT_EQ(Field(info.text, "Producer"), "tisk");
    EXPECT_EQ(Field(info.text, "Creator"), "tisk");
    EXPECT_EQ(Field(info.text, "Pages"), "3");
    EXPECT_NE(Field(info.text, "CreationDate"), "?");
    EXPECT_EQ(Field(info.text, "Page    1 size"), "595 x 842 pts (A4)");
    EXPECT_EQ(Field(info.text, "Page    2 size"), "842 x 595 pts (A4)");
    // ExpectViewerSettings can stop at an ASSERT of its own, which would end just that function;
    // the wrapper makes such a stop end the test too.
    ASSERT_NO_FATAL_FAILURE(ExpectViewerSettings());
    for (int page = 1; page <= 3; ++page) {
        const ToolOutput t =
            RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                    ShellQuoted(settings_.path) + " -");
        EXPECT_NE(t.text.find(kCzech), std::string::npos) << t.text;
    }
}

// Plain, uncompressed and protected files are all clean for qpdf, and keep their text.
TEST_F(PdfWriterTest, QpdfChecksEveryKindOfFile) {
    // The four combinations of the two switches. They are crossed because compression and
    // encryption both act on the same streams, and a fault in their order would show in the
    // combined case alone.
    struct Case {
        const char* name;
        bool compress, protect;
    };
    for (const Case& k : {Case{"plain", true, false}, Case{"uncompressed", false, false},
                          Case{"protected", true, true}, Case{"protected plain", false, true}}) {
        SCOPED_TRACE(k.name);
        settings_.compress = k.compress;
        settings_.protect = k.protect;
        // Set for the unprotected cases too, where it must have no effect on the file; the search
        // for its first letters at the end of the loop runs in all four cases.
        settings_.ownerPassword = "Vlastn\xC3\xADk42";
        PdfCanvas* c = Begin();
        Czech(*c, 300, 300);
        c->pen.width = 5;
        c->Line(100, 100, 900, 100);
        auto pic = std::make_shared<Picture>();
        pic->width = pic->height = 4;
        // Sixteen opaque pixels of one colour and no JPEG bytes, so this picture has to be stored
        // from its pixels. The logo below brings the bytes of a file along and has the file's
        // size, so one document holds both kinds.
        pic->argb.assign(16, 0xFF336699);
        pic->id = 1;
        c->DrawPicture({100, 1000, 500, 1400}, pic);
        auto logo = std::make_shared<Picture>();
        logo->width = 500;
        logo->height = 250;
        // The pixels are plain black and do not show the logo. They are there to give the picture
        // the number of pixels its width and height call for.
        logo->argb.assign(500 * 250, 0xFF000000);
        logo->jpeg =
            ReadFileBytes(std::string(TISK_SOURCE_DIR) + "/samples/program/logo.jpg").value_or("");
        logo->id = 2;
        c->DrawPicture({600, 1000, 1600, 1500}, logo);
        c->AddLink(1, 2, 100, 50, "https://example.cz/");
        // Turned text on an opaque background.
        c->font.escapement = 900;
        c->brush = {Hex(0xE5E5E5), BrushStyle::Solid};
        c->TextOut(3000, 3000, "Raz\xEDtko");
        c->font.escapement = 0;
        End();
        const ToolOutput check = RunTool("qpdf --check " + ShellQuoted(settings_.path));
        EXPECT_EQ(check.status, 0) << check.text;
        EXPECT_EQ(check.text.find("WARNING"), std::string::npos) << check.text;
        const ToolOutput t = RunTool("pdftotext " + ShellQuoted(settings_.path) + " -");
        EXPECT_NE(t.text.find(kCzech), std::string::npos) << t.text;
        const std::string raw = ReadFileBytes(settings_.path).value_or("");
        // An equality of two truths: the filter's name must be there when compressing and absent
        // when not. It can be searched for in protected files as well, since encryption covers
        // strings and streams but leaves stream dictionaries readable.
        EXPECT_EQ(raw.find("/FlateDecode") != std::string::npos, k.compress);
        // The font operator can be found in the raw bytes just when the content is neither
        // compressed nor encrypted, so the other three cases have nothing to look for.
        if (!k.compress && !k.protect) {
            EXPECT_NE(raw.find(" Tf"), std::string::npos);
        }
        // Looks for the part of the password before its accented letter, which has the same bytes
        // in UTF-8 and in PDFDocEncoding, so one search covers both spellings.
        EXPECT_EQ(raw.find("Vlastn"), std::string::npos);
    }
}

// The calling thread kept to its first `cpus` CPUs while it lives, as taskset keeps a process.
class OnCpus {
  public:
    // Takes CPUs from the mask the thread already has, in rising order: with CPUs 2, 3 and 5
    // allowed and cpus = 2 it keeps 2 and 3. Asking for more than there are keeps them all.
    // Process id 0 means the calling thread, and threads it starts later inherit the narrowed
    // mask, so the writer must begin while this object lives.
    explicit OnCpus(int cpus) {
        ::sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < cpus; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &set);
                ++kept;
            }
        ::sched_setaffinity(0, sizeof set, &set);
    }
    // Gives the saved mask back on every way out of the scope, a failed ASSERT included, so later
    // tests run on the CPUs they would have had.
    ~OnCpus() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
    // A copy would put the saved mask back a second time, at the end of its own life, perhaps
    // while another object still narrows it.
    OnCpus(const OnCpus&) = delete;
    OnCpus& operator=(const OnCpus&) = delete;

  private:
    cpu_set_t saved_;
};

// On one CPU the drawing thread writes and compresses itself, on two a worker writes, on more
// packers compress the pages: each way gives a whole file with every page and its text, plain
// and protected.
TEST_F(PdfWriterTest, EveryNumberOfCpusWritesTheWholeFile) {
    // 64 stands for all the CPUs the machine allows. Where it allows one or two, some of the three
    // counts come to the same mask and the cases repeat each other.
    for (bool protect : {false, true})
        for (int cpus : {1, 2, 64}) {
            SCOPED_TRACE(std::to_string(cpus) + (protect ? " CPUs, protected" : " CPUs"));
            settings_.protect = protect;
            settings_.ownerPassword = "Vlastnik42";
            {
                // The inner braces end this object right after End. The pages are then drawn,
                // packed and written under the narrowed mask, while the tools, which would inherit
                // it as child processes, run without it.
                const OnCpus kept(cpus);
                PdfCanvas* c = Begin();
                for (int page = 1; page <= 30; ++page) {
                    if (page > 1) c = writer_.NewPage(kA4W, kA4H);
                    c->pen.width = 4;
                    // Twenty separate rules from y = 600 to y = 1740, so that each page has some
                    // content to compress and not just two lines of text.
                    for (int i = 0; i < 20; ++i) c->Line(300, 600 + 60 * i, 4000, 600 + 60 * i);
                    Czech(*c, 300, 300);
                    c->TextOut(300, 2000, "Strana " + std::to_string(page));
                }
                End();
            }
            const ToolOutput check = RunTool("qpdf --check " + ShellQuoted(settings_.path));
            EXPECT_EQ(check.status, 0) << check.text;
            EXPECT_EQ(Field(RunTool("pdfinfo " + ShellQuoted(settings_.path)).text, "Pages"), "30");
            // The number drawn on the page is compared with its place in the file. If pages were
            // put in the order in which they were finished, "Strana 30" could stand on another
            // page than the thirtieth.
            const ToolOutput last =
                RunTool("pdftotext -f 30 -l 30 " + ShellQuoted(settings_.path) + " -");
            EXPECT_NE(last.text.find(kCzech), std::string::npos) << last.text;
            EXPECT_NE(last.text.find("Strana 30"), std::string::npos) << last.text;
            // Without this, a pass that wrote nothing would be judged by the file of the pass
            // before and would seem to succeed.
            std::filesystem::remove(settings_.path);
        }
}

// The document as qpdf writes it out plainly, without what differs from run to run (dates, the
// file's identity, the numbers the objects had).
std::string Normalized(const std::string& pdf) {
    const std::string qdf = pdf + ".qdf";
    RunTool("qpdf --qdf --object-streams=disable --static-id " + ShellQuoted(pdf) + " " +
            ShellQuoted(qdf));
    std::istringstream in(ReadFileBytes(qdf).value_or(""));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("%% Original object ID") && line.find("Date") == std::string::npos &&
            line.find("/ID [") == std::string::npos)
            out += line + "\n";
    return out;
}

// Pages drawn on a thread of their own come out as the caller's own thread draws them, on one
// CPU and on many: text, rules, shapes, paths, clips, pictures, links, groups placed again and
// a group left open at its page's end.
TEST_F(PdfWriterTest, TheDrawingThreadDrawsEveryPageAsTheCallersThreadDoes) {
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 4;
    picture->argb.assign(16, 0xFF336699);
    picture->id = 7;
    // Keyed by whether a drawing thread was used and by the number of CPUs. All four documents are
    // kept until the end and then compared with the one drawn on the caller's thread with one CPU.
    std::map<std::pair<bool, int>, std::string> documents;
    for (int cpus : {1, 64})
        for (bool thread : {false, true}) {
            const OnCpus kept(cpus);
            settings_.drawingThread = thread;
            // A name of its own for each run, such as "drawn-1-64.pdf", keeps the four documents
            // and the ".qdf" files that Normalized writes beside them apart.
            settings_.path =
                (dir_ / ("drawn-" + std::to_string(thread) + "-" + std::to_string(cpus) + ".pdf"))
                    .string();
            PdfCanvas* c = Begin();
            for (int page = 0; page < 40; ++page) {
                if (page > 0) c = writer_.NewPage(kA4W, kA4H);
                // BeginGroup answers true when the group is already known and has been placed, and
                // the drawing is then skipped. On false the caller draws the content and closes it
                // with EndGroup.
                if (!c->BeginGroup("head")) {
                    c->TextOut(300, 100, "Hlavi\xE8ka");
                    c->Line(300, 200, 4000, 200);
                    c->EndGroup();
                }
                // True on pages 3, 10, 17, 24, 31 and 38. The page number in the name makes each
                // of these a new group, so its content is drawn, and with no EndGroup the rest of
                // the page is drawn while the group is still open.
                if (page % 7 == 3 && !c->BeginGroup("left open " + std::to_string(page)))
                    c->TextOut(300, 150,
                               "nedokon\xE8"
                               "en\xE1 skupina");
                // The height changes with the page, as do the pen width and the rectangle below.
                // No two pages are alike, so pages or drawing calls that changed places would show
                // in the comparison.
                Czech(*c, 300, 300 + page);
                c->brush = {kWhite, BrushStyle::Solid};
                c->TextOutGlyphs(600, "s\xED\x9D", {300, 360, 420});
                c->pen.width = 1 + page % 3;
                // Lengths run from 0 to 2900 units, so the first rule has the same start and end
                // and must come out alike in all runs too.
                for (int i = 0; i < 30; ++i)
                    c->Line(300, 700 + 40 * i, 300 + 100 * i, 700 + 40 * i);
                c->brush = {Hex(0xDDDDDD), BrushStyle::Solid};
                c->Rectangle(2000, 700, 3000, 900 + page);
                c->RoundRect(2000, 1000, 3000, 1200, 60, 60);
                c->Ellipse(2000, 1300, 2400, 1500);
                c->Arc(2500, 1300, 2900, 1500, 2900, 1400, 2500, 1400);
                Path path;
                path.MoveTo({300, 2500});
                path.LineTo({900, 2500});
                path.LineTo({600, 2900});
                path.Close();
                // The path serves first as the clip for the picture and then, after PopClip, as a
                // shape drawn by itself. The clip has to end before DrawPath, or the outer half of
                // the outline would be cut away.
                c->PushClip(path, FillRule::Winding);
                c->DrawPicture({300, 2500, 900, 2900}, picture);
                c->PopClip();
                c->DrawPath(path, FillRule::Alternate);
                // The origin is subtracted from what is drawn, so the text at 300, 3000 lands at
                // 400, 3100. It is set back to 0, 0 before the page is left.
                c->SetWindowOrigin(-100, -100);
                c->TextOut(300, 3000, "Strana " + std::to_string(page + 1));
                c->SetWindowOrigin(0, 0);
                c->AddLink(10, 10 + page, 100, 30, "https://example.cz/" + std::to_string(page));
            }
            End();
            documents[{thread, cpus}] = Normalized(settings_.path);
        }
    const std::string& plain = documents[std::pair{false, 1}];
    // Two empty strings would compare as equal, so a run in which qpdf produced nothing has to
    // stop here.
    ASSERT_FALSE(plain.empty());
    for (const auto& [how, document] : documents) {
        // Where the two first differ, if they do.
        const auto [a, b] =
            std::mismatch(plain.begin(), plain.end(), document.begin(), document.end());
        // Both ends must be reached. std::mismatch stops at the end of the shorter text, so a
        // document that merely breaks off early would meet one of the two conditions but not the
        // other. The excerpts below stay valid there, as substr at the very end gives an empty
        // string.
        EXPECT_TRUE(a == plain.end() && b == document.end())
            << (how.first ? "drawing thread, " : "caller's thread, ") << how.second
            << " CPUs, from byte " << (a - plain.begin()) << ": "
            << plain.substr(a - plain.begin(), 200)
            << "\n  against: " << document.substr(b - document.begin(), 200);
    }
}

TEST_F(PdfWriterTest, ProtectionAllowsPrintingAndCopyingOnly) {
    settings_.protect = true;
    settings_.ownerPassword = "Vlastnik42";
    PdfCanvas* c = Begin();
    Czech(*c, 300, 300);
    End();
    // The fixture's check opens the file twice, without a password and with the owner's, because
    // the permissions bind the first way of opening and the second has to be recognized as the
    // owner.
    ExpectPrintingAndCopyingOnly();
}

// Owner passwords are taken in PDFDocEncoding, as readers take them: accented letters too.
TEST_F(PdfWriterTest, OwnerPasswordsWithAccentsOpenAsOwner) {
    // The third password has 42 bytes. The standard security handler of revision 4 uses the first
    // 32 bytes of a password, so writer and reader must cut it at the same place. Every pass
    // writes to the same path, so End also has to replace a file that is already there.
    for (const char* password : {"Vlastn\xC3\xADk42", "tajn\xC3\xA9",
                                 "a very long owner "
                                 "password beyond 32 bytes"}) {
        SCOPED_TRACE(password);
        settings_.protect = true;
        settings_.ownerPassword = password;
        PdfCanvas* c = Begin();
        Czech(*c, 300, 300);
        End();
        const ToolOutput owner =
            RunTool("qpdf --show-encryption --password=" + ShellQuoted(password) + " " +
                    ShellQuoted(settings_.path));
        EXPECT_NE(owner.text.find("Supplied password is owner password"), std::string::npos)
            << owner.text;
    }
}

// Glyphs land on the device unit asked for, whatever the gaps: natural advances, a word spread
// onto the grid, words of several sizes on a line, on two resolutions.
TEST_F(PdfWriterTest, GlyphOriginsAreTheDeviceUnitsAskedFor) {
    for (int resolution : {600, 300}) {
        SCOPED_TRACE(resolution);
        settings_.resolution = resolution;
        PdfCanvas* c = Begin();
        c->brush.style = BrushStyle::Clear;
        // Positions are given in units of 600 dpi and scaled where they are used, so one table
        // serves both resolutions.
        struct Word {
            const char* face;
            int size;
            std::uint8_t style;
            int y;
            std::vector<int> xs;  // empty: TextOut at x
            int x;
            std::string text;
        };
        // The first three words share a line but not a size or style. The fourth has even cells of
        // 51 units. The fifth steps back from 340 to 333 and later jumps from 420 to 1500, so gaps
        // smaller and larger than the natural advance are both covered.
        std::vector<Word> words = {
            {"Arial", 12, 0, 400, {}, 300, "Faktura"},
            {"Arial", 12, 0, 400, {}, 1100, "\xE8\xEDslo"},
            {"Arial", 8, kBold, 400, {}, 1700, "2024/17"},
            {"Tahoma", 10, 0, 600, {300, 351, 402, 453, 504, 555, 606}, 0, "s\xED\x9D d\xF9m"},
            {"Courier New",
             9,
             kItalic,
             800,
             {300, 340, 333, 420, 1500},
             0,
             "a\x8A"
             "bcd"},
            {"Times New Roman", 30, 0, 1200, {}, 300, "\xA7 \xAB\xBB \x96\x97 \x80"},
            // Bytes a string of the content must escape: "(", ")", "\\" and the 0x0D of "č".
            {"Arial", 12, 0, 1400, {}, 300, "(\xE8. 5) C:\\x"},
        };
        for (const Word& w : words) {
            c->font.name = w.face;
            c->font.SetSize(w.size);
            c->font.style = w.style;
            if (w.xs.empty())
                c->TextOut(w.x * resolution / 600, w.y * resolution / 600, w.text);
            else {
                std::vector<int> xs;
                // Whole-number division, the same as in the expected values below: at 300 dpi, 351
                // becomes 175 on both sides and not 175.5.
                for (int x : w.xs) xs.push_back(x * resolution / 600);
                c->TextOutGlyphs(w.y * resolution / 600, w.text, xs);
            }
        }
        End();
        const std::vector<Glyph> read = GlyphsOf(settings_.path, 1, resolution);
        // Walks through all glyphs of the page once, across the words. It works because the words
        // are compared in the order in which they were drawn.
        std::size_t k = 0;
        for (const Word& w : words) {
            // The page was finished by End, so the canvas must not be used from here on; a slip
            // would now hit a null pointer.
            c = nullptr;
            Font f;
            f.name = w.face;
            f.pixelsPerInch = resolution;
            f.SetSize(w.size);
            f.style = w.style;
            // The expected places are worked out without the writer, from the advances and the
            // ascent of the same font at the same size and resolution.
            auto sized = SizeFont(f, resolution, Resolver());
            int x = w.x * resolution / 600;
            for (std::size_t i = 0; i < w.text.size(); ++i) {
                const int expected = w.xs.empty() ? x : w.xs[i] * resolution / 600;
                // The advance is added before blanks are skipped, because a blank moves the next
                // letter although its own glyph is not compared. With given positions x is not
                // used at all.
                x += sized->advance[static_cast<unsigned char>(w.text[i])];
                // Blanks are left out on both sides, since mutool may report one where there is
                // just a wide gap. Comparing them would shift every later glyph by one.
                if (w.text[i] == ' ') continue;
                while (k < read.size() && read[k].c == " ") ++k;
                ASSERT_LT(k, read.size()) << w.text;
                // Rounding alone would accept an error of almost half a unit, which could tip over
                // when values add up. The tighter check after it keeps the origin within 0.15
                // units of the one asked for.
                EXPECT_EQ(Round(read[k].x), expected)
                    << w.text << " glyph " << i << " " << read[k].c;
                EXPECT_NEAR(read[k].x, expected, 0.15) << w.text << " glyph " << i;
                // mutool gives the baseline, while the canvas is told the top of the line, so the
                // ascent lies between the two.
                EXPECT_NEAR(read[k].y, w.y * resolution / 600 + sized->ascent, 0.15) << w.text;
                // As mupdf writes it: ASCII as is, the others as character references.
                const char32_t u = PrintedCharacter(static_cast<unsigned char>(w.text[i]));
                // For the byte 0xE8, "č" in code page 1250, the character is U+010D and the
                // expected text "&#x10d;", with small hexadecimal letters as std::hex writes them.
                std::ostringstream character;
                if (u < 0x80)
                    character << static_cast<char>(u);
                else
                    character << "&#x" << std::hex << static_cast<unsigned>(u) << ';';
                EXPECT_EQ(read[k].c, character.str()) << w.text << " glyph " << i;
                ++k;
            }
        }
    }
}

// Every embedded font file says how long it is once decoded, as qpdf decodes it, in a plain
// and in a compressed file, and is a TrueType font.
TEST_F(PdfWriterTest, FontFilesGiveTheirDecodedLength) {
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        settings_.compress = compress;
        PdfCanvas* c = Begin();
        Czech(*c, 300, 300);
        c->font.name = "Times New Roman";
        c->TextOut(300, 600, "Faktura");
        End();
        const ToolOutput json =
            RunTool("qpdf --json=2 --json-key=qpdf " + ShellQuoted(settings_.path));
        ASSERT_EQ(json.status, 0) << json.text;
        // Finds streams whose dictionary has a Length1 and captures the object number and the
        // stated length. Stopping at the first closing brace keeps the match from running into the
        // next object's dictionary.
        const std::regex fontFile(
            R"re("obj:(\d+) 0 R": \{\s*"stream": \{\s*"dict": \{[^}]*"/Length1": (\d+))re");
        int files = 0;
        for (std::sregex_iterator it(json.text.begin(), json.text.end(), fontFile), end; it != end;
             ++it, ++files) {
            const std::string data = settings_.path + ".font";
            // Sent to a file by the shell and read back as bytes, so that the size compared is
            // that of the decoded stream alone.
            ASSERT_EQ(RunTool("qpdf --show-object=" + (*it)[1].str() + " --filtered-stream-data " +
                              ShellQuoted(settings_.path) + " > " + ShellQuoted(data))
                          .status,
                      0);
            const std::string font = ReadFileBytes(data).value_or("");
            EXPECT_EQ(std::to_string(font.size()), (*it)[2].str()) << "object " << (*it)[1];
            // The length 4 must be given: the literal begins with a zero byte, and without a
            // length the string would end there and be empty.
            EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4)) << "object " << (*it)[1];
        }
        // One file for Arial and one for Times New Roman. The count also makes sure the loop ran,
        // since a pattern that matched nothing would leave no check to fail.
        EXPECT_EQ(files, 2);
        std::filesystem::remove(settings_.path);
    }
}

// A reader guesses blanks from gaps. The spread letters must not be torn apart by one, while the
// step from the cell at 420 to the next word at 520 must still read as a blank.
TEST_F(PdfWriterTest, LetterSpacedWordsExtractWhole) {
    PdfCanvas* c = Begin();
    c->font.name = "Arial";
    c->font.SetSize(10);
    c->brush.style = BrushStyle::Clear;
    // "síť" spread over three cells of 60 units, "dům" at its natural spacing.
    c->TextOutGlyphs(500, "s\xED\x9D", {300, 360, 420});
    c->TextOut(520, 500, "d\xF9m");
    // The blank is one of the five characters and has a cell of its own at 480, so it must come
    // through as text and not as a mere gap.
    c->TextOutGlyphs(700, "k\xF9\xF2 a", {300, 360, 420, 480, 540});
    End();
    const ToolOutput t = RunTool("pdftotext " + ShellQuoted(settings_.path) + " -");
    EXPECT_NE(t.text.find("s\xC3\xAD\xC5\xA5 d\xC5\xAFm"), std::string::npos) << t.text;
    EXPECT_NE(t.text.find("k\xC5\xAF\xC5\x88 a"), std::string::npos) << t.text;
}

// Words at ever new letter spacings share a bounded set of fonts; each word still sits where
// it was asked and reads back whole.
TEST_F(PdfWriterTest, ManyLetterSpacingsShareABoundedSetOfFonts) {
    PdfCanvas* c = Begin();
    c->font.name = "Arial";
    c->font.SetSize(8);
    c->brush.style = BrushStyle::Clear;
    constexpr int kWords = 200;
    // Word 0 has steps of 40 units and word 199 steps of 239, so its letters stand at 300, 539 and
    // 778. The same function gives the positions to draw and those to expect.
    const auto xs = [](int word) {
        const int step = 40 + word;
        return std::vector<int>{300, 300 + step, 300 + 2 * step};
    };
    for (int i = 0; i < kWords; ++i) c->TextOutGlyphs(100 + 34 * i, "abc", xs(i));
    End();
    const ToolOutput fonts = RunTool("pdffonts " + ShellQuoted(settings_.path));
    ASSERT_EQ(fonts.status, 0);
    // pdffonts prints two heading lines and then one line per font, so fewer than 100 lines means
    // at most 97 fonts for the 200 spacings.
    EXPECT_LT(std::count(fonts.text.begin(), fonts.text.end(), '\n'), kWords / 2) << fonts.text;
    std::vector<Glyph> read;  // mutool adds blanks where glyphs stand apart
    for (const Glyph& g : GlyphsOf(settings_.path, 1, 600))
        if (g.c != " ") read.push_back(g);
    // Guards the index 3 * i + k below; with a glyph missing, the loop would read past the end or
    // compare the wrong words.
    ASSERT_EQ(read.size(), 3u * kWords);
    for (int i = 0; i < kWords; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Round(read[3 * i + k].x), xs(i)[k]) << "word " << i << " glyph " << k;
    const ToolOutput text = RunTool("pdftotext " + ShellQuoted(settings_.path) + " -");
    int whole = 0;
    // Counts a word just when its three letters are extracted side by side; a blank within it or a
    // lost letter makes the total fall short.
    for (std::size_t at = text.text.find("abc"); at != std::string::npos;
         at = text.text.find("abc", at + 1))
        ++whole;
    EXPECT_EQ(whole, kWords) << text.text;
}

TEST_F(PdfWriterTest, PictureIsStoredOnceAcrossPagesAndBitmapsAsOneBit) {
    auto pic = std::make_shared<Picture>();
    pic->width = pic->height = 8;
    pic->argb.assign(64, 0xFF336699);
    pic->id = 42;
    // A QR-like symbol of 2 x 2 modules, 4 pixels each.
    auto qr = std::make_shared<Picture>();
    // Modules whose two indexes are equal are black and the others white, so the 8 x 8 pixels hold
    // no more than a 2 x 2 pattern. The test expects the writer to notice this and store the small
    // one.
    qr->width = qr->height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            qr->argb.push_back(((x / 4) ^ (y / 4)) ? 0xFFFFFFFF : 0xFF000000);
    qr->id = 43;
    PdfCanvas* c = Begin();
    for (int page = 0; page < 3; ++page) {
        if (page > 0) c = writer_.NewPage(kA4W, kA4H);
        c->DrawPicture({600, 2000, 1200, 2600}, pic);
        c->DrawPicture({600, 3000, 1000, 3400}, qr);
    }
    End();
    // tail drops the two heading lines of the list, leaving one row for each placement of a
    // picture.
    const ToolOutput images =
        RunTool("pdfimages -list " + ShellQuoted(settings_.path) + " | tail -n +3");
    std::map<std::string, std::set<std::string>> objects;  // by width: object numbers
    std::map<std::string, std::string> bits;
    std::istringstream rows(images.text);
    int lines = 0;
    for (std::string line; std::getline(rows, line); ++lines) {
        std::istringstream row(line);
        std::string col[12];
        for (auto& v : col) row >> v;
        // Counted from 0, column 3 is the width, 7 the bits per component and 10 the object
        // number. The width tells the two pictures apart: 8 for the coloured one and 2 for the
        // symbol after its reduction.
        objects[col[3]].insert(col[10]);
        bits[col[3]] = col[7];
    }
    // Two pictures on three pages give six rows, though just two objects stand behind them.
    EXPECT_EQ(lines, 6) << images.text;
    // The set gathers the object numbers of all rows with this width. Size 1 means that the pages
    // share one object; a width that does not occur gives an empty set and fails as well.
    EXPECT_EQ(objects["8"].size(), 1u) << images.text;
    EXPECT_EQ(objects["2"].size(), 1u) << images.text;
    EXPECT_EQ(bits["2"], "1") << images.text;
}

// A picture decoded from a JPEG file goes in as the file's own bytes; one with transparency, or
// whose file does not match it, as its pixels.
TEST_F(PdfWriterTest, JpegFilesAreStoredAsTheyAre) {
    const std::string jpeg =
        ReadFileBytes(std::string(TISK_SOURCE_DIR) + "/samples/program/logo.jpg").value_or("");
    ASSERT_FALSE(jpeg.empty());
    // Gives all pictures the same file bytes and one flat colour that need not match the file's
    // image. The cases differ in size, transparency and id, so the choice of encoding has to come
    // from the size and the transparency.
    const auto picture = [&jpeg](int width, int height, bool alpha, std::uint64_t id) {
        auto p = std::make_shared<Picture>();
        p->width = width;
        p->height = height;
        // The width is widened before the multiplication, so the product is formed in std::size_t
        // and not in int.
        p->argb.assign(static_cast<std::size_t>(width) * height, 0xFF204080);
        p->hasAlpha = alpha;
        p->jpeg = jpeg;
        p->id = id;
        return p;
    };
    struct Case {
        const char* name;
        PicturePtr picture;
        const char* encoding;  // as pdfimages lists it
    };
    const Case cases[] = {
        {"as decoded", picture(500, 250, false, 1), "jpeg"},
        {"with transparency", picture(500, 250, true, 2), "image"},
        {"another size than the file's", picture(250, 125, false, 3), "image"},
    };
    for (bool compress : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (compress ? "" : ", uncompressed"));
            settings_.compress = compress;
            PdfCanvas* c = Begin();
            c->DrawPicture({100, 100, 2100, 1100}, k.picture);
            End();
            const ToolOutput list =
                RunTool("pdfimages -list " + ShellQuoted(settings_.path) + " | tail -n +3");
            std::istringstream row(list.text);
            std::string col[9];
            for (auto& v : col) row >> v;
            // Each document has a single picture, so the first row is the whole list; column 8
            // names its encoding.
            EXPECT_EQ(col[8], k.encoding) << list.text;
            if (std::string(k.encoding) == "jpeg") {
                const std::string prefix = (dir_ / "image").string();
                RunTool("pdfimages -j " + ShellQuoted(settings_.path) + " " + ShellQuoted(prefix));
                // With -j, pdfimages copies the JPEG data out as it is stored. Equal bytes
                // therefore show that the picture was not decoded and compressed anew, with the
                // loss that would bring.
                EXPECT_EQ(ReadFileBytes(prefix + "-000.jpg").value_or(""), jpeg);
            }
            EXPECT_EQ(RunTool("qpdf --check " + ShellQuoted(settings_.path)).status, 0);
        }
    }
}

TEST_F(PdfWriterTest, LinksBecomeUriAnnotations) {
    PdfCanvas* c = Begin();
    c->AddLink(1, 100, 594, 130, "https://www.example.cz/faktura?id=25");
    c = writer_.NewPage(kA4H, kA4W);
    // Parentheses and the backslash have a meaning of their own inside a PDF string and must be
    // escaped there. The address ends in one backslash, which unescaped would swallow the closing
    // parenthesis of the string.
    c->AddLink(10, 20, 30, 40, "http://example.cz/(1)\\");
    End();
    const ToolOutput urls = RunTool("pdfinfo -url " + ShellQuoted(settings_.path));
    EXPECT_TRUE(std::regex_search(
        urls.text, std::regex(R"(\n +1 +Annotation +https://www\.example\.cz/faktura\?id=25\n)")))
        << urls.text;
    EXPECT_TRUE(std::regex_search(urls.text,
                                  std::regex(R"(\n +2 +Annotation +http://example\.cz/\(1\)\\\n)")))
        << urls.text;
}

// A group drawn on every page is stored once and placed on each, also under a shifted origin.
TEST_F(PdfWriterTest, GroupsAreStoredOnceAndPlacedOnEveryPage) {
    PdfCanvas* c = Begin();
    for (int page = 0; page < 3; ++page) {
        if (page > 0) c = writer_.NewPage(kA4W, kA4H);
        // The group was recorded on the first page at origin 0, 0. Placing it here must add the
        // shift to the whole group, as its content is not drawn again.
        if (page == 2) c->SetWindowOrigin(-600, 0);
        if (!c->BeginGroup("header")) {
            c->font.name = "Arial";
            c->font.SetSize(20);
            c->brush.style = BrushStyle::Clear;
            c->TextOut(300, 300, "Z\xE1hlav\xED");
            c->pen.width = 4;
            c->Line(300, 600, 3000, 600);
            c->EndGroup();
        }
    }
    End();
    const std::string qdf = (dir_ / "qdf.pdf").string();
    RunTool("qpdf --qdf --object-streams=disable " + ShellQuoted(settings_.path) + " " +
            ShellQuoted(qdf));
    const std::string text = ReadFileBytes(qdf).value_or("");
    // Counts plain text in the qdf form, where content streams are not compressed: one form object
    // holds the header and three "Do" operators place it.
    const auto count = [&text](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    EXPECT_EQ(count("/Subtype /Form"), 1u);
    EXPECT_EQ(count("Do"), 3u);
    const std::vector<Glyph> first = GlyphsOf(settings_.path, 1, 600);
    const std::vector<Glyph> third = GlyphsOf(settings_.path, 3, 600);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), third.size());
    EXPECT_NEAR(first[0].x, 300, 0.15);
    // The letter at 300 in the group, seen under the origin -600, has to stand at 300 + 600 = 900.
    EXPECT_NEAR(third[0].x, 900, 0.15);
}

// The operators of each page's content.
struct Operators {
    int moves = 0, boxes = 0, texts = 0, fills = 0;
};
// A line counts at most once for each operator, since regex_search answers just yes or no and that
// is added as 1 or 0.
std::vector<Operators> OperatorsPerPage(const std::string& pdf) {
    std::vector<Operators> pages;
    // The operator must stand between blanks or the ends of the line, so the "m" of "cm" is not
    // taken for a move.
    const std::regex move(R"((^| )m( |$))"), box(R"( re( |$))"), fill(R"(( |^)f\*?( |$))");
    for (const std::vector<std::string>& content : test::PageContents(pdf)) {
        Operators& page = pages.emplace_back();
        for (const std::string& line : content) {
            page.moves += std::regex_search(line, move);
            page.boxes += std::regex_search(line, box);
            page.fills += std::regex_search(line, fill);
            page.texts += line == "BT";
        }
    }
    return pages;
}

// A rule of 76 cells, a double rule drawn cell by cell and a bar code of one box per module are
// one path each; words of one font on opaque backgrounds are one text object, their boxes drawn
// before it.
TEST_F(PdfWriterTest, RulesJoinAndOpaqueWordsShareATextObject) {
    PdfCanvas* c = Begin();
    c->pen.width = 4;
    // Each cell starts where the last one ended, at 360, 420 and so on, which is what allows the
    // 76 calls to become one line with a single move.
    for (int i = 0; i < 76; ++i) c->Line(300 + 60 * i, 600, 360 + 60 * i, 600);
    for (int i = 0; i < 76; ++i) {
        // The two rules of the pair are drawn in turn, so the call that continues a rule is not
        // the one right after it. Joining has to keep more than one rule open at a time.
        c->Line(300 + 60 * i, 900, 360 + 60 * i, 900);
        c->Line(300 + 60 * i, 913, 360 + 60 * i, 913);
    }
    c->pen.width = 0;
    c->brush = {kBlack, BrushStyle::Solid};
    // Module 3 is missing, so the boxes touch in two runs, 600 to 618 and 624 to 642, each module
    // being 6 units wide.
    for (int i : {0, 1, 2, 4, 5, 6}) c->Rectangle(600 + 6 * i, 1200, 606 + 6 * i, 1800);
    c->font.name = "Arial";
    c->font.SetSize(10);
    c->brush = {Hex(0xE5E5E5), BrushStyle::Solid};
    // The step includes the width of a blank that is not drawn itself; the gap it leaves is what
    // pdftotext reads as the blank in "slovo slovo".
    for (int i = 0, x = 300; i < 10; ++i, x += c->TextWidth("slovo ")) c->TextOut(x, 2000, "slovo");
    c = writer_.NewPage(kA4W, kA4H);
    c->pen.width = 4;
    // Lies at the height of the first page's long rule and starts at the same point, so a rule
    // carried over from that page would show in the count.
    c->Line(300, 600, 400, 600);
    End();
    const std::vector<Operators> pages = OperatorsPerPage(settings_.path);
    ASSERT_EQ(pages.size(), 2u);
    // One move for the long rule and two for the double one.
    EXPECT_EQ(pages[0].moves, 3);
    // Two boxes for the runs of the bar code and ten for the backgrounds of the words.
    EXPECT_EQ(pages[0].boxes, 2 + 10);
    EXPECT_EQ(pages[0].texts, 1);
    EXPECT_EQ(pages[1].moves, 1);
    const ToolOutput t = RunTool("pdftotext -f 1 -l 1 " + ShellQuoted(settings_.path) + " -");
    EXPECT_NE(t.text.find("slovo slovo"), std::string::npos) << t.text;
}

// A page rendered by Ghostscript without smoothing: at the document's resolution one pixel is
// one device unit.
Raster Render(const std::string& pdf, int dpi) {
    const std::string ppm = pdf + ".ppm";
    RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -dFirstPage=1 -dLastPage=1 -r" +
            std::to_string(dpi) + " -o " + ShellQuoted(ppm) + " " + ShellQuoted(pdf));
    return ReadRaster(ppm);
}

constexpr std::uint32_t kRed = 0xFF0000, kWhitePixel = 0xFFFFFF, kBlackPixel = 0;

// What is drawn later lies over what was drawn before, whatever the writer moves about to write
// less: shapes put before an open text object, rules held back to be joined, fills left out over
// paper that already shows their colour. Pixels at points where the order shows.
TEST_F(PdfWriterTest, LaterDrawingLiesOverEarlierDrawing) {
    // At 72 dpi a device unit, a point and a pixel are the same size, so the probes use the
    // coordinates of the drawing.
    settings_.resolution = 72;
    const Pen red{Hex(0xFF0000), 3, PenStyle::Solid};
    // Draws a word with a clear brush when the background is kNoColor and with an opaque one in
    // that colour otherwise.
    const auto word = [](Canvas& c, Color background, int x, int y, const std::string& text) {
        c.font.name = "Arial";
        c.font.height = -40;
        c.brush = {background, background == kNoColor ? BrushStyle::Clear : BrushStyle::Solid};
        c.TextOut(x, y, text);
    };
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"a rule after a word lies over it",
         [&](Canvas& c) {
             word(c, kNoColor, 20, 20, "HHHHHH");
             c.pen = red;
             c.Line(0, 40, 300, 40);
         },
         {{25, 40, kRed}, {60, 40, kRed}, {100, 40, kRed}}},
        {"a word after a rule lies over it",
         [&](Canvas& c) {
             c.pen = red;
             c.Line(0, 40, 300, 40);
             word(c, kNoColor, 20, 20, "HHHHHH");
         },
         // The stem of an "H" covers the rule.
         {{10, 40, kRed}, {23, 40, kBlackPixel}}},
        {"an opaque word hides a word under it",
         [&](Canvas& c) {
             word(c, kNoColor, 20, 20, "MMMMMM");
             // Six blanks have no ink, so just their white background can hide the letters. The
             // probes stop at x = 60 because blanks are narrower than the letters below them.
             word(c, kWhite, 20, 20, "      ");
         },
         {{22, 40, kWhitePixel}, {40, 30, kWhitePixel}, {60, 50, kWhitePixel}}},
        {"a box after a held rule hides it",
         [&](Canvas& c) {
             c.pen = red;
             // The two rules meet at x = 100 and can be joined, and the box from 50 to 150 lies
             // over that joint. The held rule has to be written before the box, or it would show
             // at 120.
             c.Line(0, 40, 100, 40);
             c.Line(100, 40, 300, 40);
             c.pen.style = PenStyle::Clear;
             c.brush = {kWhite, BrushStyle::Solid};
             c.Rectangle(50, 30, 150, 50);
         },
         {{40, 40, kRed}, {120, 40, kWhitePixel}, {200, 40, kRed}}},
        {"a rule drawn between the words of one text object",
         [&](Canvas& c) {
             word(c, kNoColor, 20, 20, "HHH");
             c.pen = red;
             c.Line(0, 140, 300, 140);  // clear of the first word
             // The rule touches neither letter nor background of the first word, so it may be put
             // ahead of the open text. This second word crosses it and still has to come out on
             // top.
             word(c, kNoColor, 20, 120, "HHH");
         },
         {{10, 140, kRed}, {23, 140, kBlackPixel}, {23, 40, kBlackPixel}}},
        {"a picture after a word covers it",
         [&](Canvas& c) {
             word(c, kNoColor, 20, 20, "HHHHHH");
             auto pic = std::make_shared<Picture>();
             pic->width = pic->height = 2;
             pic->argb.assign(4, 0xFF0000FF);
             c.DrawPicture({0, 0, 300, 100}, pic);
         },
         {{23, 40, 0x0000FF}}},
        {"a white word on a grey band shows the band in its gaps and white in its cells",
         [&](Canvas& c) {
             c.pen.style = PenStyle::Clear;
             c.brush = {Hex(0xC0C0C0), BrushStyle::Solid};
             c.RoundRect(0, 0, 400, 100, 20, 20);
             c.font.name = "Arial";
             c.font.height = -40;
             c.brush = {kWhite, BrushStyle::Solid};
             // The white backgrounds lie on a grey band and not on bare paper, so they must not be
             // left out as already white. The probe at 100 lies between the two cells and shows
             // that the background is not one box across the whole word.
             c.TextOutGlyphs(20, "..", {50, 150});
         },
         {{100, 40, 0xC0C0C0}, {52, 30, kWhitePixel}, {152, 30, kWhitePixel}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PdfCanvas* c = Begin();
        k.draw(*c);
        End();
        const Raster r = Render(settings_.path, 72);
        // Stops before the probes when there is no rendering, since their coordinates count on a
        // page 595 pixels wide.
        ASSERT_EQ(r.width, 595);
        for (const Probe& p : k.probes) EXPECT_EQ(r.Rgb(p.x, p.y), p.color) << p.x << "," << p.y;
    }
}

// The control codes print as the characters they stand for in the host's PC character set:
// 21 as "§", the box codes as box-drawing characters, a tab and the others as a blank; they
// read back so, and nothing below U+0020 is in a ToUnicode map.
TEST_F(PdfWriterTest, ControlCodesPrintAsTheirCharactersAndNoneReachesTheTextLayer) {
    settings_.compress = false;
    PdfCanvas* c = Begin();
    c->font.name = "DejaVu Sans";
    c->font.SetSize(14);
    c->brush.style = BrushStyle::Clear;
    c->TextOut(300, 300, "Odst. \x15 5");
    // A frame in fixed pitch, glyph by glyph: ┌─┐ │ │ └─┘.
    c->TextOutGlyphs(600, "\x12\x13\x04", {300, 400, 500});
    c->TextOutGlyphs(700, "\x01 \x01", {300, 400, 500});
    c->TextOutGlyphs(800, "\x05\x13\x11", {300, 400, 500});
    // The length 9 is needed because of the zero byte within. The literal is cut after each code,
    // as a following b, c, d or e would otherwise be read as a further hexadecimal digit.
    c->TextOut(300, 1000,
               std::string("a\x09"
                           "b\x00"
                           "c\x1F"
                           "d\x7F"
                           "e",
                           9));
    End();
    const ToolOutput text = RunTool("pdftotext -layout " + ShellQuoted(settings_.path) + " -");
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.text.find("Odst. \xC2\xA7 5"), std::string::npos) << text.text;
    for (const char* line : {"\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", "\xE2\x94\x82",
                             "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x98"})
        EXPECT_NE(text.text.find(line), std::string::npos) << line << "\n" << text.text;
    // The blanks as mupdf reads the characters of the last line.
    std::string blanks;
    // Picks the last line by its baseline: its top is at 1000, so its baseline lies below that,
    // while those of the lines above do not reach it.
    for (const Glyph& g : GlyphsOf(settings_.path, 1, 600))
        if (g.y > 1000) blanks += g.c;
    EXPECT_EQ(blanks, "a b c d e");
    const std::string qdf = settings_.path + ".qdf";
    ASSERT_EQ(RunTool("qpdf --qdf " + ShellQuoted(settings_.path) + " " + ShellQuoted(qdf)).status,
              0);
    const std::string file = ReadFileBytes(qdf).value_or("");
    // Matches a pair of four-digit codes as a ToUnicode map lists them, the glyph's code first and
    // the character second; the second one is checked.
    const std::regex pair(R"(<([0-9A-F]{4})><([0-9A-F]{4})>)");
    int pairs = 0;
    for (std::sregex_iterator it(file.begin(), file.end(), pair), end; it != end; ++it) {
        ++pairs;
        EXPECT_GE(std::stoi((*it)[2], nullptr, 16), 0x20) << (*it)[0];
    }
    // The check in the loop would pass without a single match, so a least number of pairs is asked
    // for.
    EXPECT_GT(pairs, 10);
    // "§" and the box characters have ink.
    const Raster r = Render(settings_.path, 150);
    ASSERT_GT(r.width, 0);
    int dark = 0;
    // The frame drawn between units 280 and 560 across and 580 and 880 down becomes pixels 70 to
    // 140 and 145 to 220 at 150 dpi.
    for (int y = 150 * 580 / 600; y < 150 * 880 / 600; ++y)
        for (int x = 150 * 280 / 600; x < 150 * 560 / 600; ++x) dark += r.Rgb(x, y) != 0xFFFFFF;
    EXPECT_GT(dark, 50);
}

// Paths are filled by their rule and outlined by the pen; a clip shows only what lies inside it,
// and what was drawn before it (a rule still held back) or after its end is not clipped.
TEST_F(PdfWriterTest, PathsFillByTheirRuleAndClipsHoldOnlyTheirInside) {
    settings_.resolution = 72;
    settings_.compress = false;
    constexpr std::uint32_t kBlue = 0x0000FF;
    // Two squares, the second inside the first and drawn the same way round.
    Path squares;
    // Both squares run from the top left corner by way of the top right. Inside the inner one the
    // winding number is 2, so the winding rule fills it, while the alternate rule counts two
    // crossings, an even number, and leaves it out.
    for (const auto& [l, t, r, b] : {std::array{20, 20, 220, 220}, std::array{70, 70, 170, 170}}) {
        squares.MoveTo({l, t});
        squares.LineTo({r, t});
        squares.LineTo({r, b});
        squares.LineTo({l, b});
        squares.Close();
    }
    Path lens;  // two Bézier arcs between (300, 100) and (500, 100)
    lens.MoveTo({300, 100});
    // Halfway along, the curve is at x = 400 and y = (100 + 3 * 20 + 3 * 20 + 100) / 8 = 40. A
    // probe there meets the outline, and one at y = 20, the height of the control points, meets
    // paper.
    lens.BezierTo({350, 20}, {450, 20}, {500, 100});
    lens.BezierTo({450, 180}, {350, 180}, {300, 100});
    const auto blue = [](Canvas& c) {
        c.pen.style = PenStyle::Clear;
        c.brush = {Hex(kBlue), BrushStyle::Solid};
    };
    struct Probe {
        int x, y;
        std::uint32_t color;
    };
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        std::vector<Probe> probes;
        // Looked up as plain text in lines that end with a newline, so "f\n" finds the winding
        // fill and does not match "f*".
        const char* op;  // in the page's content
    };
    const Case cases[] = {
        {"alternate leaves the inner square out",
         [&](Canvas& c) {
             blue(c);
             c.DrawPath(squares, FillRule::Alternate);
         },
         {{40, 40, kBlue}, {120, 120, kWhitePixel}, {250, 120, kWhitePixel}},
         "f*"},
        {"winding fills it",
         [&](Canvas& c) {
             blue(c);
             c.DrawPath(squares, FillRule::Winding);
         },
         {{40, 40, kBlue}, {120, 120, kBlue}},
         "f\n"},
        {"curves filled and outlined",
         [&](Canvas& c) {
             c.pen = {Hex(0xFF0000), 6, PenStyle::Solid};
             c.brush = {Hex(kBlue), BrushStyle::Solid};
             c.DrawPath(lens, FillRule::Alternate);
         },
         {{400, 100, kBlue}, {400, 40, kRed}, {400, 20, kWhitePixel}, {300, 140, kWhitePixel}},
         " c\n"},
        {"an outline alone",
         [&](Canvas& c) {
             c.pen = {Hex(0xFF0000), 4, PenStyle::Solid};
             c.brush.style = BrushStyle::Clear;
             // The clear brush leaves the area at 40, 40 white, while the edges of both squares,
             // at x = 20 and x = 70, are drawn.
             c.DrawPath(squares, FillRule::Alternate);
         },
         {{20, 120, kRed}, {40, 40, kWhitePixel}, {70, 120, kRed}},
         "S"},
        {"a clip shows its inside only, until it ends",
         [&](Canvas& c) {
             c.pen = {Hex(0xFF0000), 3, PenStyle::Solid};
             c.Line(0, 300, 100, 300);  // held back, and drawn before the clip
             c.PushClip(lens, FillRule::Winding);
             blue(c);
             c.Rectangle(0, 0, 595, 400);
             c.PopClip();
             // Drawn with the brush set inside the clip: PopClip ends the clip but does not take
             // back the canvas's pen and brush.
             c.Rectangle(0, 500, 50, 550);
         },
         {{400, 100, kBlue},
          {400, 20, kWhitePixel},
          {100, 100, kWhitePixel},
          {50, 300, kRed},
          {25, 525, kBlue}},
         "W n"},
        {"clips within clips hold where both do",
         [&](Canvas& c) {
             c.PushClip(squares, FillRule::Winding);
             // The squares end at x = 220 and the lens begins at 300, so they share no point and
             // nothing may be painted. If the inner clip replaced the outer one, 400, 100 would
             // turn blue.
             c.PushClip(lens, FillRule::Winding);
             blue(c);
             c.Rectangle(0, 0, 595, 400);
             c.PopClip();
             c.PopClip();
         },
         {{400, 100, kWhitePixel}, {120, 120, kWhitePixel}},
         "W n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PdfCanvas* c = Begin();
        k.draw(*c);
        End();
        const Raster r = Render(settings_.path, 72);
        ASSERT_EQ(r.width, 595);
        for (const Probe& p : k.probes) EXPECT_EQ(r.Rgb(p.x, p.y), p.color) << p.x << "," << p.y;
        const std::vector<std::vector<std::string>> pages = test::PageContents(settings_.path);
        ASSERT_EQ(pages.size(), 1u);
        std::string content;
        // None of the cases draws text, so the letters q and Q counted below stand for the
        // operators that save and restore the state.
        for (const std::string& line : pages[0]) content += line + "\n";
        EXPECT_NE(content.find(k.op), std::string::npos) << content;
        // Every clip's state is saved and given back.
        EXPECT_EQ(std::count(content.begin(), content.end(), 'q'),
                  std::count(content.begin(), content.end(), 'Q'));
    }
}

// Opaque text covers the cells of its glyphs as separate text-outs of them do, so a rule under
// the gap of a letter-spaced opaque word stays visible; under a glyph's cell it is hidden.
TEST_F(PdfWriterTest, ARuleUnderTheGapOfALetterSpacedOpaqueWordStaysVisible) {
    settings_.resolution = 72;
    PdfCanvas* c = Begin();
    // A rule through the upper part of the line, where a hyphen has no ink.
    c->pen = {kBlack, 2, PenStyle::Solid};
    // A pen of width 2 at y = 25 covers the rows 24 and 25, and the probes read row 24. The word
    // starts at y = 20, so its background reaches over the rule.
    c->Line(0, 25, 500, 25);
    c->font.name = "Molit Font - Sigma";
    c->font.height = -40;
    c->brush = {kWhite, BrushStyle::Solid};
    // Three hyphens spread over cells of 100 units.
    const int hyphen = c->TextWidth("-");
    c->TextOutGlyphs(20, "---", {50, 150, 250});
    End();
    const Raster r = Render(settings_.path, 72);
    ASSERT_EQ(r.width, 595);
    // Takes a point before the word, one 10 pixels beyond each hyphen's cell, and one after the
    // word. The points in the gaps lie before the next cell as long as a hyphen is narrower than
    // 90 units.
    for (int x : {10, 50 + hyphen + 10, 150 + hyphen + 10, 250 + hyphen + 10, 400})
        EXPECT_EQ(r.Rgb(x, 24), kBlackPixel) << "gap at " << x;
    // The middle of each cell, where the rule is hidden by the white background and not by ink.
    for (int x : {50, 150, 250})
        EXPECT_EQ(r.Rgb(x + hyphen / 2, 24), kWhitePixel) << "cell at " << x;
}

// Words far off the page and fonts at the ends of their ranges still give a file qpdf accepts.
TEST_F(PdfWriterTest, ExtremePositionsAndFontValuesGiveACleanFile) {
    PdfCanvas* c = Begin();
    ASSERT_NE(c, nullptr);
    // The first four set one number to an end of the int range and leave the other fields at their
    // defaults; the last has a name of 300 bytes and all bits of the style set.
    const Font extremes[] = {
        {.height = std::numeric_limits<int>::min()},
        {.height = std::numeric_limits<int>::max()},
        {.escapement = std::numeric_limits<int>::min()},
        {.averageWidth = std::numeric_limits<int>::max()},
        {.name = std::string(300, '\xFF'), .style = 0xFF},
    };
    for (const Font& f : extremes) {
        c->font = f;
        // Starts 10 units below the largest int, so adding the letters' widths in plain int would
        // overflow within the word.
        c->TextOut(std::numeric_limits<int>::max() - 10, 0, "WWW");
        c->TextOut(std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), "WWW");
        c->TextOutGlyphs(10, "\x01\xFF", {0, 1, 2});
    }
    End();
    const ToolOutput check = RunTool("qpdf --check " + ShellQuoted(settings_.path));
    EXPECT_EQ(check.status, 0) << check.text;
}

TEST_F(PdfWriterTest, AbortAndFailuresLeaveNothing) {
    PdfCanvas* c = Begin();
    Czech(*c, 100, 100);
    EXPECT_TRUE(writer_.Printing());
    writer_.Abort();
    EXPECT_FALSE(writer_.Printing());
    EXPECT_TRUE(Files().empty());
    std::string error;
    // After Abort no document is open, so End has to report failure and not finish the one given
    // up.
    EXPECT_FALSE(writer_.End(&error));

    // A folder that does not exist is noticed by Begin already, and the message has to name that
    // folder.
    settings_.path = (dir_ / "chybi" / "F.PDF").string();
    EXPECT_FALSE(writer_.Begin(settings_, &error));
    EXPECT_NE(error.find((dir_ / "chybi").string()), std::string::npos) << error;
    // The target name is taken by a folder.
    settings_.path = (dir_ / "F123.PDF").string();
    // The folder inside keeps the target from being empty, so it cannot be cleared away like an
    // empty folder to make room for the document.
    fs::create_directories(dir_ / "F123.PDF" / "obsah");
    // Begin succeeds here although the name is taken; the clash comes to light in End, when the
    // document should get its final name.
    ASSERT_TRUE(writer_.Begin(settings_, &error)) << error;
    writer_.NewPage(kA4W, kA4H);
    EXPECT_FALSE(writer_.End(&error));
    EXPECT_NE(error.find(settings_.path), std::string::npos) << error;
    // The folder that was there before is the one entry left, so the failed End has removed what
    // it had written so far.
    EXPECT_EQ(Files(), std::vector<std::string>{"F123.PDF"});
}

}  // namespace
}  // namespace tisk
