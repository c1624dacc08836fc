// The demo's jobs printed into PDFs as the job driver prints them, held against what the job
// asked the canvas for and against the PDFs the earlier, Qt-based PDF path wrote for the same
// jobs (tests/app/data/demo_reference, with the jobs and definitions as they were then in its
// samples/): glyph origins, extracted text, pixels, the mended faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/session.h"
#include "app/startup.h"
#include "canvas/recording_canvas.h"
#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "fonts/sized_font.h"
#include "job/job_renderer.h"
#include "job/job_text.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_output.h"
#include "pdf/pdf_page_device.h"
#include "pictures/pictures.h"
#include "platform/notifiers.h"
#include "print/job_files.h"
#include "print/job_record.h"
#include "qt_app.h"
#include "raster.h"
#include "run_tool.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using test::Raster;
using test::ReadRaster;

// The resolution of the printer the reference was printed with.
constexpr int kResolution = 1200;
constexpr int kRenderDpi = 150;

// Draws on a PDF page and records every call as the job made it, text as glyphs at the device
// units asked for. A group the PDF keeps from an earlier page is recorded all the same: the
// canvas draws it again for the recording only.
class TeeCanvas : public Canvas {
  public:
    explicit TeeCanvas(Canvas& pdf) : pdf_(pdf) {
        pen = pdf.pen;
        brush = pdf.brush;
        font = pdf.font;
    }
    RecordingCanvas record;

    void Line(int x1, int y1, int x2, int y2) override {
        Sync();
        record.Line(x1, y1, x2, y2);
        if (!placed_) pdf_.Line(x1, y1, x2, y2);
    }
    void Rectangle(int x1, int y1, int x2, int y2) override {
        Sync();
        record.Rectangle(x1, y1, x2, y2);
        if (!placed_) pdf_.Rectangle(x1, y1, x2, y2);
    }
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h) override {
        Sync();
        record.RoundRect(x1, y1, x2, y2, w, h);
        if (!placed_) pdf_.RoundRect(x1, y1, x2, y2, w, h);
    }
    void Ellipse(int x1, int y1, int x2, int y2) override {
        Sync();
        record.Ellipse(x1, y1, x2, y2);
        if (!placed_) pdf_.Ellipse(x1, y1, x2, y2);
    }
    void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye) override {
        Sync();
        record.Arc(x1, y1, x2, y2, xs, ys, xe, ye);
        if (!placed_) pdf_.Arc(x1, y1, x2, y2, xs, ys, xe, ye);
    }
    void TextOut(int x, int y, std::string_view text) override {
        Sync();
        std::vector<int> xs;
        for (std::size_t i = 0; i < text.size(); ++i)
            xs.push_back(x + pdf_.TextWidth(text.substr(0, i)));
        record.TextOutGlyphs(y, text, xs);
        if (!placed_) pdf_.TextOut(x, y, text);
    }
    void TextOutGlyphs(int y, std::string_view text, const std::vector<int>& xs) override {
        Sync();
        record.TextOutGlyphs(y, text, xs);
        if (!placed_) pdf_.TextOutGlyphs(y, text, xs);
    }
    int TextWidth(std::string_view text) override {
        Sync();
        return pdf_.TextWidth(text);
    }
    int TextHeight(std::string_view text) override {
        Sync();
        return pdf_.TextHeight(text);
    }
    int TextAscent() override {
        Sync();
        return pdf_.TextAscent();
    }
    void DrawPicture(const Rect& target, const PicturePtr& picture) override {
        Sync();
        record.DrawPicture(target, picture);
        if (!placed_) pdf_.DrawPicture(target, picture);
    }
    void DrawPath(const Path& path, FillRule rule) override {
        Sync();
        record.DrawPath(path, rule);
        if (!placed_) pdf_.DrawPath(path, rule);
    }
    void PushClip(const Path& path, FillRule rule) override {
        Sync();
        record.PushClip(path, rule);
        if (!placed_) pdf_.PushClip(path, rule);
    }
    void PopClip() override {
        record.PopClip();
        if (!placed_) pdf_.PopClip();
    }
    void SetWindowOrigin(int x, int y) override {
        record.SetWindowOrigin(x, y);
        pdf_.SetWindowOrigin(x, y);
    }
    void AddLink(double left, double top, double right, double bottom,
                 std::string_view url) override {
        record.AddLink(left, top, right, bottom, url);
        pdf_.AddLink(left, top, right, bottom, url);
    }
    bool BeginGroup(std::string_view key) override {
        Sync();
        placed_ = pdf_.BeginGroup(key);
        ++groups;
        return false;
    }
    void EndGroup() override {
        if (!placed_) pdf_.EndGroup();
        placed_ = false;
    }
    int groups = 0;

  private:
    void Sync() {
        pdf_.pen = record.pen = pen;
        pdf_.brush = record.brush = brush;
        pdf_.font = record.font = font;
    }
    Canvas& pdf_;
    bool placed_ = false;
};

// The pages of a PDF document, each drawn through a TeeCanvas.
class TeeDevice : public PageDevice {
  public:
    TeeDevice(PdfDocument& document, Canvas* first, Orientation orientation)
        : pdf_(document, first, orientation) {}
    PageGeometry Geometry() const override { return pdf_.Geometry(); }
    Canvas* NewPage() override {
        Canvas* page = pdf_.NewPage();
        if (!page) return nullptr;
        pages.push_back(std::make_unique<TeeCanvas>(*page));
        if (pages.size() > 1) {
            TeeCanvas& before = *pages[pages.size() - 2];
            pages.back()->pen = before.pen;
            pages.back()->brush = before.brush;
            pages.back()->font = before.font;
        }
        return pages.back().get();
    }
    std::vector<std::unique_ptr<TeeCanvas>> pages;

  private:
    PdfPageDevice pdf_;
};

// The page rendered by Ghostscript without its text (PGM), at kRenderDpi.
Raster RenderWithoutText(const std::string& pdf, int page, const std::string& out) {
    RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -dFILTERTEXT -sDEVICE=pgmraw -r" +
            std::to_string(kRenderDpi) + " -dFirstPage=" + std::to_string(page) + " -dLastPage=" +
            std::to_string(page) + " -o " + ShellQuoted(out) + " " + ShellQuoted(pdf));
    return ReadRaster(out);
}

// Every character of a page as pdfminer reads it: its glyph's origin in device units and its
// character. (mutool keeps the widths of a font as whole thousandths of its size, so its
// origins drift by a little at most sizes.)
struct ReadGlyph {
    long x, y;
    char32_t c;
};
std::vector<ReadGlyph> GlyphsOf(const std::string& pdf, int page) {
    const ToolOutput out = RunTool(
        "/usr/bin/python3 " TISK_SOURCE_DIR "/tests/support/pdf_chars.py " + ShellQuoted(pdf));
    std::vector<ReadGlyph> glyphs;
    std::istringstream lines(out.text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int p = 0;
        double x = 0, y = 0;
        std::string code;
        if (!(fields >> p >> x >> y >> code) || p != page) continue;
        glyphs.push_back({std::lround(x * kResolution / 72), std::lround(y * kResolution / 72),
                          static_cast<char32_t>(std::stoul(code, nullptr, 16))});
    }
    return glyphs;
}

std::string WithoutBlanks(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
    return text;
}

class DemoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        EnsureQtApp();
        dir_ = new TestDir;
        fs::create_directories(dir_->path() + "work");
        fs::create_directories(dir_->path() + "program");
        fs::create_directories(dir_->path() + "pdf");
        // The jobs and definitions as they were when the reference was printed.
        const std::string prepare =
            std::string(TISK_SOURCE_DIR) + "/scripts/prepare_samples.sh " +
            ShellQuoted(dir_->path() + "work") + " " + ShellQuoted(dir_->path() + "program") + " " +
            ShellQuoted(dir_->path() + "pdf/") + " " +
            ShellQuoted(std::string(TISK_SOURCE_DIR) + "/tests/app/data/demo_reference/samples");
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        const std::string renders = std::string(TISK_BINARY_DIR) + "/demo-renders/";
        fs::create_directories(renders);
        for (const char* job : {"FAKTURA", "DODACI"}) {
            printed_[job] = Print(job);
            std::error_code ec;
            fs::copy_file(printed_[job].pdf,
                          renders + fs::path(printed_[job].pdf).filename().string(),
                          fs::copy_options::overwrite_existing, ec);
        }
    }
    static void TearDownTestSuite() {
        printed_.clear();
        delete dir_;
    }

    struct Printed {
        std::string pdf, reference;
        std::vector<std::unique_ptr<TeeCanvas>> pages;
    };

    // Prints a job as the job driver does, at the reference's resolution.
    static Printed Print(const std::string& job) {
        Session session;
        session.edition = Edition::Full;
        session.workDir = dir_->path() + "work/";
        session.programDir = dir_->path() + "program/";
        session.notifier = MakeNotifier();
        session.pictures = MakePictureLoader();
        // The program's start writes the default font sets the jobs name.
        PrepareStartupFiles(session, false);
        RenderContext ctx;
        ctx.edition = session.edition;
        ctx.workDir = session.workDir;
        ctx.programDir = session.programDir;
        ctx.notifier = session.notifier.get();
        ctx.pictures = session.pictures.get();
        ctx.fonts = &session.fontSet.fonts;
        ctx.pdf = true;
        ctx.state.FontCheckPending = true;
        const std::string text = JobFilePath(session.workDir, job, ".TXT");
        (void)ReadJobRecord({session.edition, session.programDir, session.notifier.get(), nullptr},
                            ReadFileBytes(JobFilePath(session.workDir, job, ".CFG")).value_or(""),
                            true, ctx.job);
        LoadFontSet(session.fontSet, session.programDir, ctx.job.FontSetName);
        PdfSettings settings = MakePdfSettings(ctx.job, text, Orientation::Portrait);
        settings.resolution = kResolution;
        Printed printed;
        printed.pdf = settings.path;
        printed.reference = std::string(TISK_SOURCE_DIR) + "/tests/app/data/demo_reference/" +
                            fs::path(settings.path).filename().string();
        PdfDocument document;
        const Result<Canvas*> first = document.Begin(settings);
        EXPECT_TRUE(first) << first.message();
        if (!first) return printed;
        TeeDevice device(document, *first, settings.orientation);
        {
            JobRenderer renderer(ctx, device);
            std::ifstream in(text, std::ios::binary);
            std::string line;
            while (in && ReadJobLine(in, line)) renderer.FeedLine(std::move(line));
        }
        const Status ended = document.End();
        EXPECT_TRUE(ended) << ended.message();
        printed.pages = std::move(device.pages);
        return printed;
    }

    static TestDir* dir_;
    static std::map<std::string, Printed> printed_;
};
TestDir* DemoTest::dir_ = nullptr;
std::map<std::string, DemoTest::Printed> DemoTest::printed_;

// A sized font for each font of the recording, as the PDF canvas sizes it.
const SizedFont& Sized(const Font& font) {
    static std::map<std::tuple<std::string, int, std::uint8_t, int, int>,
                    std::unique_ptr<SizedFont>>
        fonts;
    auto& slot = fonts[{font.name, font.height, font.style, font.escapement, font.averageWidth}];
    if (!slot) slot = SizeFont(font, kResolution, FontResolver::Shared());
    return *slot;
}

// Every glyph lands on the device unit the job asked for, on every page.
TEST_F(DemoTest, EveryGlyphSitsWhereTheJobPutIt) {
    for (const auto& [job, printed] : printed_) {
        SCOPED_TRACE(job);
        ASSERT_EQ(RunTool("qpdf --check " + ShellQuoted(printed.pdf)).status, 0);
        for (std::size_t page = 0; page < printed.pages.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            std::multiset<std::tuple<char32_t, long, long>> read;
            for (const ReadGlyph& g : GlyphsOf(printed.pdf, static_cast<int>(page) + 1))
                read.insert({g.c, g.x, g.y});
            int asked = 0;
            for (const RecordingCanvas::Glyph& g : printed.pages[page]->record.Glyphs()) {
                if (g.ch == ' ' || g.font.escapement != 0) continue;
                const SizedFont& f = Sized(g.font);
                const char32_t c = Cp1250ToUnicode(g.ch);
                const auto it = read.find({c, g.x, g.y + f.ascent});
                EXPECT_NE(it, read.end()) << Cp1250ToUtf8(std::string(1, static_cast<char>(g.ch)))
                                          << " at " << g.x << "," << g.y + f.ascent;
                if (it != read.end()) read.erase(it);
                ++asked;
            }
            EXPECT_GT(asked, 100);
        }
    }
}

// The text reads back as the earlier PDFs' text, but letter-spaced words come back whole.
TEST_F(DemoTest, TextReadsBackAsBeforeWithLetterSpacedWordsWhole) {
    for (const auto& [job, printed] : printed_) {
        SCOPED_TRACE(job);
        const std::string now = RunTool("pdftotext " + ShellQuoted(printed.pdf) + " -").text;
        const std::string before =
            RunTool("pdftotext " + ShellQuoted(printed.reference) + " -").text;
        ASSERT_FALSE(before.empty());
        // In the order of the content the text is the same; laid out, lines that overlap (a
        // stamp over a line of text) may come in another order, as the text moved within its
        // line.
        EXPECT_EQ(
            WithoutBlanks(RunTool("pdftotext -raw " + ShellQuoted(printed.pdf) + " -").text),
            WithoutBlanks(RunTool("pdftotext -raw " + ShellQuoted(printed.reference) + " -").text));
        std::string sortedNow = WithoutBlanks(now), sortedBefore = WithoutBlanks(before);
        std::sort(sortedNow.begin(), sortedNow.end());
        std::sort(sortedBefore.begin(), sortedBefore.end());
        EXPECT_EQ(sortedNow, sortedBefore);
        // Runs of three or more single letters before are the words letter-spacing split.
        std::istringstream words(before);
        std::vector<std::string> run;
        int whole = 0;
        // Each comes back with no blank between its first letters.
        auto check = [&] {
            if (run.size() >= 3) {
                const std::string spaced = run[0] + " " + run[1] + " " + run[2];
                EXPECT_EQ(now.find(spaced), std::string::npos) << spaced;
                ++whole;
            }
            run.clear();
        };
        for (std::string w; words >> w;) {
            // Letters: digits drawn one by one (the figures under a bar code) are no word.
            const auto first = static_cast<unsigned char>(w[0]);
            const bool letter = (w.size() == 1 && std::isalpha(first)) ||
                                (first >= 0xC0 && w.size() == (first >= 0xE0 ? 3u : 2u));
            if (letter)
                run.push_back(w);
            else
                check();
        }
        check();
        EXPECT_GT(whole, 3);
    }
}

// Where the pages may differ: the cells of each text call at the cell height of the face as
// the earlier path set it (the file's own) and as it is set now, where the backgrounds were
// mended; and the pictures.
std::vector<Rect> TextAreas(const RecordingCanvas& page) {
    std::vector<Rect> areas;
    for (const RecordingCanvas::Call& call : page.calls) {
        if (call.op != RecordingCanvas::Op::Glyphs || call.text.empty()) continue;
        const SizedFont& f = Sized(call.font);
        Font own = call.font;
        own.name = Utf8ToCp1250(f.face.family);
        const int height = std::max(f.TextHeight(), Sized(own).TextHeight());
        int left = call.args[1], right = call.args[1];
        for (std::size_t i = 0; i < call.text.size(); ++i) {
            left = std::min(left, call.args[i + 1]);
            right = std::max(
                right, call.args[i + 1] + f.advance[static_cast<unsigned char>(call.text[i])]);
        }
        areas.push_back({left, call.args[0], right, call.args[0] + height});
    }
    // Dotted underlines lie at the height of "A" of the print font below their line's top,
    // which its cell gives: moved with the mended cell, by the difference of the two cells.
    for (const RecordingCanvas::Call& call : page.Of(RecordingCanvas::Op::Line))
        if (ResolveColor(call.pen.color) == Hex(0x595959))
            areas.push_back({std::min(call.args[0], call.args[2]) - 8, call.args[1] - 8,
                             std::max(call.args[0], call.args[2]) + 8, call.args[1] + 48});
    // Pictures: the logo is its JPEG file now, where before it was Qt's new encoding of it.
    for (const RecordingCanvas::Call& call : page.Of(RecordingCanvas::Op::Picture))
        areas.push_back({std::min(call.args[0], call.args[2]), std::min(call.args[1], call.args[3]),
                         std::max(call.args[0], call.args[2]),
                         std::max(call.args[1], call.args[3])});
    return areas;
}

// Without their text, the pages render as the earlier PDFs do but within the text's cells,
// where the mended backgrounds differ: pixels that differ from both their neighbours' in the
// other render outside those cells are counted, and there are none. The two renders with their
// text stay in the build tree for a person to look at.
TEST_F(DemoTest, PagesRenderAsBeforeButWhereTheFaultsWereMended) {
    const std::string renders = std::string(TISK_BINARY_DIR) + "/demo-renders/";
    fs::create_directories(renders);
    for (const auto& [job, printed] : printed_) {
        SCOPED_TRACE(job);
        const std::string name = fs::path(printed.pdf).stem().string();
        RunTool("pdftoppm -r " + std::to_string(kRenderDpi) + " -png " + ShellQuoted(printed.pdf) +
                " " + ShellQuoted(renders + name + "-now"));
        RunTool("pdftoppm -r " + std::to_string(kRenderDpi) + " -png " +
                ShellQuoted(printed.reference) + " " + ShellQuoted(renders + name + "-before"));
        for (std::size_t page = 0; page < printed.pages.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const int p = static_cast<int>(page) + 1;
            const Raster now = RenderWithoutText(printed.pdf, p, renders + name + "-now.pgm");
            const Raster before =
                RenderWithoutText(printed.reference, p, renders + name + "-before.pgm");
            ASSERT_GT(now.width, 0);
            ASSERT_EQ(now.width, before.width);
            ASSERT_EQ(now.height, before.height);
            // The text's cells in render pixels, a pixel more around them for smoothing.
            std::vector<bool> mended(static_cast<std::size_t>(now.width) * now.height, false);
            const double scale = static_cast<double>(kRenderDpi) / kResolution;
            for (const Rect& r : TextAreas(printed.pages[page]->record)) {
                const int x0 = std::max(0, static_cast<int>(std::floor(r.left * scale)) - 1);
                const int y0 = std::max(0, static_cast<int>(std::floor(r.top * scale)) - 1);
                const int x1 =
                    std::min(now.width, static_cast<int>(std::ceil(r.right * scale)) + 1);
                const int y1 =
                    std::min(now.height, static_cast<int>(std::ceil(r.bottom * scale)) + 1);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        mended[static_cast<std::size_t>(y) * now.width + x] = true;
            }
            // A pixel matches when a pixel of the other render within one pixel of it is close.
            const auto matches = [](const Raster& a, const Raster& b, int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int u = x + dx, v = y + dy;
                        if (u < 0 || v < 0 || u >= b.width || v >= b.height) continue;
                        if (std::abs(a.Gray(x, y) - b.Gray(u, v)) <= 48) return true;
                    }
                return false;
            };
            int differing = 0, inMended = 0, shown = 0;
            for (int y = 0; y < now.height; ++y)
                for (int x = 0; x < now.width; ++x) {
                    if (std::abs(now.Gray(x, y) - before.Gray(x, y)) <= 48) continue;
                    if (matches(now, before, x, y) && matches(before, now, x, y)) continue;
                    if (mended[static_cast<std::size_t>(y) * now.width + x]) {
                        ++inMended;
                        continue;
                    }
                    ++differing;
                    if (shown++ < 10)
                        ADD_FAILURE() << "differs at " << x << "," << y << ": " << now.Gray(x, y)
                                      << " now, " << before.Gray(x, y) << " before";
                }
            EXPECT_EQ(differing, 0);
            RecordProperty(name + "-" + std::to_string(p) + "-mended-pixels", inMended);
        }
    }
}

// No glyph of a shaded table row is covered by the background of the row after it: the rows'
// cells, of the face's em, fit the line height they were made for.
TEST_F(DemoTest, NoGlyphOfAShadedRowIsCoveredByTheNextRowsBackground) {
    const Printed& invoice = printed_.at("FAKTURA");
    int shadedRows = 0;
    for (const auto& page : invoice.pages) {
        const std::vector<RecordingCanvas::Call>& calls = page->record.calls;
        // The bands' colours: text on a band is drawn on its grey.
        std::set<Color> bands;
        for (const RecordingCanvas::Call& call : calls)
            if (call.op == RecordingCanvas::Op::RoundRect && call.brush.style == BrushStyle::Solid)
                bands.insert(ResolveColor(call.brush.color));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const RecordingCanvas::Call& row = calls[i];
            if (row.op != RecordingCanvas::Op::Glyphs || row.brush.style != BrushStyle::Solid ||
                !bands.count(ResolveColor(row.brush.color)))
                continue;
            const SizedFont& f = Sized(row.font);
            const int y = row.args[0];
            std::vector<Rect> ink;
            for (std::size_t k = 0; k < row.text.size(); ++k) {
                const FontProgram::Box& g = f.ink[static_cast<unsigned char>(row.text[k])];
                if (g.Empty()) continue;
                const int x = row.args[k + 1];
                ink.push_back(
                    {x + g.xMin, y + f.ascent + g.yMin, x + g.xMax, y + f.ascent + g.yMax});
            }
            ++shadedRows;
            // Every opaque background drawn later on a line below this one.
            for (std::size_t j = i + 1; j < calls.size(); ++j) {
                const RecordingCanvas::Call& next = calls[j];
                std::vector<Rect> backgrounds;
                if (next.op == RecordingCanvas::Op::Glyphs &&
                    next.brush.style == BrushStyle::Solid && next.args[0] > y) {
                    const SizedFont& nf = Sized(next.font);
                    for (const SizedFont::Span& cell :
                         nf.Cells(next.text, next.args.data() + 1, next.text.size()))
                        backgrounds.push_back(
                            {cell.left, next.args[0], cell.right, next.args[0] + nf.TextHeight()});
                } else if (next.op == RecordingCanvas::Op::RoundRect &&
                           next.brush.style == BrushStyle::Solid && next.args[1] > y) {
                    backgrounds.push_back({next.args[0], next.args[1], next.args[2], next.args[3]});
                }
                for (const Rect& b : backgrounds)
                    for (const Rect& g : ink)
                        EXPECT_FALSE(g.left < b.right && b.left < g.right && g.top < b.bottom &&
                                     b.top < g.bottom)
                            << "glyph of \"" << Cp1250ToUtf8(row.text) << "\" at " << g.left << ","
                            << g.top << " under a background from " << b.top;
            }
        }
    }
    EXPECT_GT(shadedRows, 4);
}

// Headers and footers are kept once in the document and placed on every page; the logo of the
// header is its JPEG file, stored once.
TEST_F(DemoTest, DefinitionsAreStoredOnceAndTheLogoIsItsFile) {
    const Printed& invoice = printed_.at("FAKTURA");
    ASSERT_EQ(invoice.pages.size(), 2u);
    EXPECT_GT(invoice.pages[0]->groups, 1);
    const std::string qdf = invoice.pdf + ".qdf";
    RunTool("qpdf --qdf --object-streams=disable " + ShellQuoted(invoice.pdf) + " " +
            ShellQuoted(qdf));
    const std::string text = ReadFileBytes(qdf).value_or("");
    std::size_t forms = 0;
    for (std::size_t at = 0; (at = text.find("/Subtype /Form", at)) != std::string::npos; ++at)
        ++forms;
    // The header and the footer of page 1 are placed again on page 2.
    const auto groups =
        static_cast<std::size_t>(invoice.pages[0]->groups + invoice.pages[1]->groups);
    EXPECT_GE(forms, 2u);
    EXPECT_LE(forms + 2, groups);
    const std::string images = RunTool("pdfimages -list " + ShellQuoted(invoice.pdf)).text;
    std::set<std::string> jpegObjects;
    std::istringstream rows(images);
    for (std::string line; std::getline(rows, line);) {
        std::istringstream row(line);
        std::vector<std::string> col{std::istream_iterator<std::string>(row), {}};
        if (col.size() >= 12 && col[8] == "jpeg") jpegObjects.insert(col[10]);
    }
    EXPECT_EQ(jpegObjects.size(), 1u) << images;
    const std::string prefix = dir_->path() + "logo";
    RunTool("pdfimages -j -f 1 -l 1 " + ShellQuoted(invoice.pdf) + " " + ShellQuoted(prefix));
    EXPECT_EQ(ReadFileBytes(prefix + "-000.jpg").value_or("x"),
              ReadFileBytes(dir_->path() + "program/logo.jpg").value_or(""));
}

}  // namespace
}  // namespace tisk
