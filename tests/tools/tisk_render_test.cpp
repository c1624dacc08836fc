// tisk-render run as a host developer runs it: on the bundled sample jobs, against what the
// resident program prints from the same files, and with what goes wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/version.h"
#include "cups_environment.h"
#include "run_tool.h"
#include "shell.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using test::CupsEnvironment;
using test::RunShell;
using test::Shell;

// Runs tisk-render as a child process and judges it by exit code, messages, files left behind and
// the PDF as poppler's tools read it. PrepareSamples lays out a work and a program folder, Render
// builds the command, and Words and Info reduce a PDF to text that can be compared. Two outputs
// count as alike when their words, positions and document information agree, not their bytes. The
// later part is a table of command lines, each run in a fresh folder. The CUPS environment is
// registered here, before main runs, and gtest owns it from then on.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

const std::string kBuild = TISK_BINARY_DIR;
const std::string kSource = TISK_SOURCE_DIR;
const std::string kRender = kBuild + "/tisk-render";

struct SampleJob {
    const char* job;
    const char* residentPdf;  // the file the job's record names
};
constexpr SampleJob kSamples[] = {{"FAKTURA", "F2026142.PDF"}, {"DODACI", "DL26088.PDF"}};

// The sample jobs and definitions, as the demo writes them, in `root`.
void PrepareSamples(const std::string& root) {
    // The root is joined to names without a slash, so it has to end in one. An ASSERT that fails
    // in here leaves this helper alone, and the calling test goes on.
    fs::create_directories(root + "work");
    fs::create_directories(root + "program");
    ASSERT_EQ(RunShell(ShellQuoted(kSource + "/scripts/prepare_samples.sh") + " " +
                       ShellQuoted(root + "work") + " " + ShellQuoted(root + "program") + " pdf/")
                  .status,
              0);
}

// Every word of every page with its box, as pdftotext -bbox reads them.
std::string Words(const std::string& pdf) {
    // Errors of pdftotext are thrown away, so a PDF that is missing or unreadable gives an empty
    // string. Two such files would compare as equal, which is why tests that compare Words first
    // check that one side is not empty.
    std::istringstream html(Shell("pdftotext -bbox " + ShellQuoted(pdf) + " - 2>/dev/null"));
    std::string words;
    for (std::string line; std::getline(html, line);)
        if (line.find("<word") != std::string::npos || line.find("<page") != std::string::npos)
            words += line + "\n";
    return words;
}

// Returns the whole line with pdfinfo's padding, or nothing if the key is absent. The colon added
// to the key keeps a short key from matching a longer one, such as Page against Pages.
std::string Info(const std::string& pdf, const std::string& key) {
    std::istringstream info(Shell("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(info, line);)
        if (line.starts_with(key + ":")) return line;
    return {};
}

// The environment settings stand directly before the program's name, so the shell applies them to
// that one command, even after a "cd ... &&" put in front.
std::string Render(const std::string& args, const std::string& env = "") {
    return env + " " + ShellQuoted(kRender) + " " + args;
}

TEST(TiskRender, SampleJobsComeOutAsTheResidentProgramPrintsThem) {
    if (!FileExists(kBuild + "/tisk")) GTEST_SKIP() << "a build without the resident program";
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TestDir root;
    // The resident program, driven by the demo as a host would drive it.
    const ToolOutput demo = RunTool(ShellQuoted(kSource + "/scripts/demo.sh") + " " +
                                    ShellQuoted(kBuild) + " " + ShellQuoted(root.path() + "demo"));
    ASSERT_EQ(demo.status, 0) << demo.text;
    // The renderer gets its own copy of the samples and not the demo's folder, so files used up or
    // written by the resident program cannot affect its result.
    const std::string samples = root.path() + "render/";
    PrepareSamples(samples);

    for (const SampleJob& s : kSamples) {
        const std::string resident = root.path() + "demo/pdf/" + s.residentPdf;
        const std::string rendered = root.path() + s.job + ".pdf";
        const ToolOutput out =
            RunTool(Render(ShellQuoted(samples + "work/" + s.job) + " -o " + ShellQuoted(rendered) +
                           " --program " + ShellQuoted(samples + "program")));
        ASSERT_EQ(out.status, 0) << out.text;
        // Silence is part of the result: a warning about a font, a definition or the record would
        // show here even if the page came out right.
        EXPECT_EQ(out.text, "") << s.job;
        ASSERT_NE(Words(resident), "") << s.job;
        EXPECT_EQ(Words(rendered), Words(resident)) << s.job;
        for (const char* key : {"Title", "Author", "Pages", "Page size"})
            EXPECT_EQ(Info(rendered, key), Info(resident, key)) << s.job << " " << key;
        // The job's files are read, not consumed.
        for (const char* ext : {".TXT", ".CFG"})
            EXPECT_TRUE(FileExists(samples + "work/" + s.job + ext)) << s.job << ext;
    }
    // Checked apart from the loop because it is the invoice's own QR list; like the text and the
    // record, it must still be there after rendering.
    EXPECT_TRUE(FileExists(samples + "work/FAKTURA.QR"));
}

// A build without Qt draws the sample jobs as the build with it does: the same words in the
// same places, the same document information.
TEST(TiskRender, TheSampleJobsAreDrawnAsTheOtherBuildDrawsThem) {
#ifdef TISK_COMPARE_RENDER
    const std::string other = TISK_COMPARE_RENDER;
#else
    const std::string other;
#endif
    // The comparison needs a second build named at compile time. Without the macro the path is
    // empty, and a path to a program not yet built is treated the same way: the test is skipped,
    // not failed.
    if (other.empty() || !FileExists(other)) GTEST_SKIP() << "no other build's tisk-render";
    TestDir root;
    PrepareSamples(root.path());
    for (const SampleJob& s : kSamples) {
        SCOPED_TRACE(s.job);
        const std::string job = ShellQuoted(root.path() + "work/" + s.job);
        const std::string program = " --program " + ShellQuoted(root.path() + "program");
        const std::string ours = root.path() + s.job + "-ours.pdf";
        const std::string theirs = root.path() + s.job + "-theirs.pdf";
        ASSERT_EQ(RunTool(Render(job + " -o " + ShellQuoted(ours) + program)).status, 0);
        ASSERT_EQ(
            RunTool(ShellQuoted(other) + " " + job + " -o " + ShellQuoted(theirs) + program).status,
            0);
        // Guards the next comparison, which two unreadable files would pass.
        ASSERT_NE(Words(ours), "");
        EXPECT_EQ(Words(ours), Words(theirs));
        for (const char* key : {"Title", "Author", "Pages", "Page size"})
            EXPECT_EQ(Info(ours, key), Info(theirs, key)) << key;
    }
}

// --pdfa writes the archive's form: PDF/A-2b as an independent reader checks it, unprotected
// even for a protected record, with the words where the job's own PDF has them.
TEST(TiskRender, ThePdfaFormHoldsWhatPdfaAsksAndTheSameWords) {
    TestDir root;
    PrepareSamples(root.path());
    const std::string job = ShellQuoted(root.path() + "work/FAKTURA");
    const std::string program = " --program " + ShellQuoted(root.path() + "program");
    const std::string pdfa = root.path() + "a.pdf", plain = root.path() + "p.pdf";
    // A zone east of UTC: the dates carry their offset, in both of their forms.
    ASSERT_EQ(RunTool(Render(job + " --pdfa -o " + ShellQuoted(pdfa) + program, "TZ=Europe/Prague"))
                  .status,
              0);
    ASSERT_EQ(RunTool(Render(job + " -o " + ShellQuoted(plain) + program)).status, 0);
    const ToolOutput checked =
        RunTool("/usr/bin/python3 " + ShellQuoted(kSource + "/tests/support/pdfa_check.py") + " " +
                ShellQuoted(pdfa));
    EXPECT_EQ(checked.status, 0) << checked.text;
    // The job's own file is not of that form: the checks see it.
    EXPECT_NE(RunTool("/usr/bin/python3 " + ShellQuoted(kSource + "/tests/support/pdfa_check.py") +
                      " " + ShellQuoted(plain))
                  .status,
              0);
    // Each word says the same and begins where it does in the job's own file, to a fraction of
    // a device unit: the form places its glyphs by adjustments where the other has its widths.
    struct Word {
        double x, y;
        std::string text;
    };
    const auto words = [](const std::string& pdf) {
        std::vector<Word> out;
        // Captures where a word starts and what it says. The right and lower edges are matched but
        // not kept, since the two forms are only expected to agree on the start. The pattern is
        // static, so it is compiled once for both files.
        static const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)<)re");
        // The regex iterator keeps pointers into the string, so the text needs a name that
        // outlives the loop; passing the result of Words directly would leave the iterator on
        // freed memory.
        const std::string all = Words(pdf);
        for (std::sregex_iterator it(all.begin(), all.end(), word), end; it != end; ++it)
            out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
        return out;
    };
    const std::vector<Word> a = words(pdfa), b = words(plain);
    // Both checks stop the test: the loop below indexes b by the size of a, and a page with few or
    // no words would prove little.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    // 72 points an inch over 600 units an inch gives 0.12 points, the largest shift allowed for
    // the start of a word in either direction.
    constexpr double kDeviceUnit = 72.0 / 600;  // points
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << i;
        EXPECT_NEAR(a[i].x, b[i].x, kDeviceUnit) << a[i].text;
        EXPECT_NEAR(a[i].y, b[i].y, kDeviceUnit) << a[i].text;
    }
    EXPECT_EQ(Info(pdfa, "Pages"), Info(plain, "Pages"));
}

TEST(TiskRender, NeedsNoPrinter) {
    TestDir root;
    PrepareSamples(root.path());
    const std::string pdf = root.path() + "f.pdf";
    // CUPS_SERVER points at a socket that does not exist, so a render that depended on a print
    // server would fail here even on a machine that has one.
    const ToolOutput out =
        RunTool(Render(ShellQuoted(root.path() + "work/FAKTURA") + " -o " + ShellQuoted(pdf) +
                           " --program " + ShellQuoted(root.path() + "program"),
                       "CUPS_SERVER=" + ShellQuoted(root.path() + "no.sock")));
    ASSERT_EQ(out.status, 0) << out.text;
    EXPECT_EQ(Info(pdf, "Pages"), "Pages:           2");
    EXPECT_NE(Words(pdf).find(">FAKTURA<"), std::string::npos);
}

// The width and height of a PNG file from its header.
std::pair<int, int> PngSize(const std::string& path) {
    // The first 24 bytes are enough: an 8 byte signature, the length and type of the first chunk
    // in 4 bytes each, then width at 16 and height at 20. A missing, short or foreign file gives 0
    // by 0, which fails the comparison instead of reading past the end.
    const std::string png = ReadFileBytes(path, 24).value_or("");
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        // PNG numbers have their highest byte first: 00 00 02 53 gives 2 * 256 + 83 = 595. The
        // cast is needed because a plain char may be negative, and its sign bits would overwrite
        // the bytes already gathered.
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

TEST(TiskRender, PngPagesArePicturesOfThePages) {
    TestDir root;
    PrepareSamples(root.path());
    const std::string pages = root.path() + "pages/";
    const ToolOutput out = RunTool("cd " + ShellQuoted(root.path()) + " && " +
                                   Render("work/FAKTURA --png pages --dpi 72 --program program"));
    ASSERT_EQ(out.status, 0) << out.text;
    // At 72 dots an inch a pixel is one point, and an A4 page of 210 by 297 mm measures 595.3 by
    // 841.9 points.
    for (const char* page : {"FAKTURA-1.png", "FAKTURA-2.png"})
        EXPECT_EQ(PngSize(pages + page), std::make_pair(595, 842)) << page;
    // The job has two pages, so a third picture would mean a page too many.
    EXPECT_FALSE(fs::exists(pages + "FAKTURA-3.png"));
    EXPECT_FALSE(fs::exists(root.path() + "FAKTURA.pdf")) << "--png alone keeps no PDF";
}

TEST(TiskRender, ClassicEditionReadsNoQrList) {
    TestDir root;
    PrepareSamples(root.path());
    // Both calls write the same out.pdf, so the words are read before the next run replaces the
    // file.
    auto words = [&](const std::string& edition) {
        const std::string pdf = root.path() + "out.pdf";
        const ToolOutput out =
            RunTool("cd " + ShellQuoted(root.path()) + " && " +
                    Render("work/FAKTURA -o out.pdf --program program " + edition));
        EXPECT_EQ(out.status, 0) << out.text;
        return Words(pdf);
    };
    // The full edition is checked first: it shows that the caption is there to be found, without
    // which its absence from the classic output would mean nothing.
    EXPECT_NE(words("").find(">QR<"), std::string::npos) << "the QR code's caption";
    EXPECT_EQ(words("--classic").find(">QR<"), std::string::npos);
}

TEST(TiskRender, AUserAliasForAFaceWins) {
    TestDir root;
    PrepareSamples(root.path());
    // A job in Tahoma, which no package installs.
    ASSERT_TRUE(WriteFileBytes(root.path() + "work/TAHOMA.TXT",
                               "\x1B"
                               "F\x0C"
                               "Tahoma" +
                                   std::string(39, ' ') + "Tahoma text\r\n\x1BP1\r\n"));
    fs::create_directories(root.path() + "user/.config/fontconfig");
    ASSERT_TRUE(
        WriteFileBytes(root.path() + "user/.config/fontconfig/fonts.conf", R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same"><family>Tahoma</family><prefer><family>DejaVu Serif</family></prefer></alias>
</fontconfig>
)"));
    // HOME and XDG_CONFIG_HOME are both redirected, so the fontconfig settings of whoever runs the
    // tests do not decide the outcome. The folder "user" holds the alias; "nobody" is never
    // created and stands for a user without settings.
    auto fonts = [&](const std::string& home) {
        const ToolOutput out = RunTool("cd " + ShellQuoted(root.path()) + " && " +
                                       Render("work/TAHOMA -o t.pdf --program program",
                                              "HOME=" + ShellQuoted(home) + " XDG_CONFIG_HOME=" +
                                                  ShellQuoted(home + "/.config")));
        EXPECT_EQ(out.status, 0) << out.text;
        return Shell("pdffonts " + ShellQuoted(root.path() + "t.pdf"));
    };
    // The blank after the name is part of the search: it ends the font's name in the listing, so a
    // bold or italic face of the same family does not match.
    EXPECT_NE(fonts(root.path() + "user").find("DejaVuSerif "), std::string::npos);
    const std::string standard = fonts(root.path() + "nobody");
    EXPECT_NE(standard.find("RobotoCondensed-Regular "), std::string::npos) << standard;
}

// A command line that must fail, with the exit code and a part of the message it must print. The
// arguments are one string put into the shell command as it stands, so they may hold several words
// but need their own quoting.
struct ErrorCase {
    const char* name;
    const char* args;
    int status;
    const char* says;
};

constexpr ErrorCase kErrors[] = {
    {"no such job", "work/NIC", 1, "work/NIC.TXT\" neexistuje."},
    {"folder of the output missing", "work/FAKTURA -o nowhere/x.pdf", 1, "neexistuje"},
    {"a box whose numbers are none", "work/BOX -o x.pdf", 1,
     "ESC f: \"abc\" nen\xC3\xAD cel\xC3\xA9 \xC4\x8D\xC3\xADslo."},
};

TEST(TiskRender, FailuresAreOneLineWithNoOutputLeft) {
    TestDir root;
    PrepareSamples(root.path());
    // After ESC f come four numbers of three digits, and here the first is "abc" while 031, 066
    // and 034 are sound. The blank is the flag and the 30 spaces are the caption, so the bad
    // number is the one thing wrong with the box. The literal is split after \x1B because f, a, b
    // and c are hex digits and would be taken into the escape.
    ASSERT_TRUE(WriteFileBytes(root.path() + "work/BOX.TXT",
                               "text\r\n\x1B"
                               "fabc031066034 " +
                                   std::string(30, ' ') + "\r\n\x1BP1\r\n"));
    // A record of its own, so that the failure is all it has to say.
    fs::copy_file(root.path() + "work/FAKTURA.CFG", root.path() + "work/BOX.CFG");
    for (const ErrorCase& e : kErrors) {
        SCOPED_TRACE(e.name);
        const ToolOutput out = RunTool("cd " + ShellQuoted(root.path()) + " && " +
                                       Render("--program program " + std::string(e.args)));
        EXPECT_EQ(WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, e.status);
        EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << out.text;
        EXPECT_NE(out.text.find(e.says), std::string::npos) << out.text;
        // All names are looked for after each case, not just the one it would write, since the
        // cases share a folder. "nowhere" is among them because a missing output folder must not
        // be created on the way to the failure.
        for (const char* left :
             {"x.pdf", "nowhere", "FAKTURA.pdf", "BOX.pdf", "pages/FAKTURA-1.png"})
            EXPECT_FALSE(fs::exists(root.path() + left)) << left;
        EXPECT_TRUE(FileExists(root.path() + "work/FAKTURA.TXT"));
    }
    EXPECT_TRUE(FileExists(root.path() + "work/BOX.TXT"));
}

// Every file under `root`, by its path there, but for the program directory, where a first
// render writes the default font sets.
std::set<std::string> FilesUnder(const std::string& root) {
    // Folders get a trailing slash, so "pages/" in a row means the folder itself. Paths are taken
    // relative to the root to be the same in each temporary directory. The filter looks at the
    // start of the path, so a new file beside the folder whose name begins with "program" would go
    // unnoticed too.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!fs::relative(entry.path(), root).string().starts_with("program"))
            files.insert(fs::relative(entry.path(), root).string() +
                         (entry.is_directory() ? "/" : ""));
    return files;
}

const std::string kTry = "Try 'tisk-render --help'.\n";
const std::string kHelpStart = "Usage: tisk-render [OPTION]... JOB\n";

// One run of the program and all it may leave behind. Rows are filled by position, so a new field
// belongs at the end with a default, or the rows below must change with it.
struct CommandLineRow {
    const char* name;
    std::vector<std::string> args;  // after --program program, in the samples' folder
    int exitCode;
    std::string out;  // stdout from its start; "" for none
    std::string err;  // all of stderr
    // The exact set of new paths, folders included. An empty set says that nothing may be written,
    // which is how the failing rows show that no partial output stays.
    std::set<std::string> written;
    const char* input = "/dev/null";  // standard input, in the samples' folder
    const char* path = nullptr;       // PATH: "fake" holds a pdftoppm that fails
};

// A job without a record prints on a line printer's grid, and says so.
const std::string kNoRecord =
    "tisk-render: warning: the job record gives 0 columns a line, printed with 83; 0 lines a "
    "page, printed with 70 (a line printer's grid)\n";

// Options may be shortened as long as one name fits: --out and --cl are accepted, while --p fits
// three names and is refused with the list of them. Exit code 2 is for a wrong command line, 1 for
// a run that failed. The first string of a row becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores.
const CommandLineRow kCommandLines[] = {
    {"help", {"--help"}, 0, kHelpStart, "", {}},
    {"help_by_its_letter_with_a_job", {"work/FAKTURA", "-h"}, 0, kHelpStart, "", {}},
    {"version_with_an_operand",
     {"--version", "extra"},
     0,
     std::string("tisk-render ") + kVersion + "\n",
     "",
     {}},
    {"values_after_equals",
     {"work/FAKTURA", "--dpi=20", "--png=pages"},
     0,
     "",
     "",
     {"pages/", "pages/FAKTURA-1.png", "pages/FAKTURA-2.png"}},
    {"value_as_the_next_argument", {"--output", "f.pdf", "work/FAKTURA"}, 0, "", "", {"f.pdf"}},
    {"value_in_the_letters_word", {"-of.pdf", "work/FAKTURA"}, 0, "", "", {"f.pdf"}},
    {"shortened_name", {"work/FAKTURA", "--out", "f.pdf", "--cl"}, 0, "", "", {"f.pdf"}},
    {"job_after_the_end_of_options",
     {"--work", "work", "--", "-DASH"},
     0,
     "",
     kNoRecord,
     {"-DASH.pdf"}},
    {"pdf_to_standard_output", {"work/FAKTURA", "-o", "-"}, 0, "%PDF-", "", {}},
    {"job_from_standard_input", {"-"}, 0, "", kNoRecord, {"stdin.pdf"}, "work/FAKTURA.TXT"},
    {"standard_input_to_standard_output",
     {"-", "--cfg", "work/FAKTURA.CFG", "-o", "-"},
     0,
     "%PDF-",
     "",
     {},
     "work/FAKTURA.TXT"},
    {"standard_input_to_png_pages",
     {"-", "--cfg=work/DODACI.CFG", "--png", "pages"},
     0,
     "",
     "",
     {"pages/", "pages/stdin-1.png"},
     "work/DODACI.TXT"},
    {"unknown_option",
     {"work/FAKTURA", "--fast"},
     2,
     "",
     "tisk-render: unknown option '--fast'\n" + kTry,
     {}},
    {"missing_value",
     {"work/FAKTURA", "-o"},
     2,
     "",
     "tisk-render: option '-o' needs a value\n" + kTry,
     {}},
    {"value_for_a_flag",
     {"work/FAKTURA", "--classic=yes"},
     2,
     "",
     "tisk-render: option '--classic' takes no value\n" + kTry,
     {}},
    {"ambiguous_name",
     {"work/FAKTURA", "--p", "x"},
     2,
     "",
     "tisk-render: option '--p' is ambiguous: --png, --pdfa, --program\n" + kTry,
     {}},
    {"resolution_out_of_range",
     {"work/FAKTURA", "--dpi", "5000"},
     2,
     "",
     "tisk-render: not a resolution from 10 to 2400: '5000'\n" + kTry,
     {}},
    {"no_job", {}, 2, "", "tisk-render: no job named\n" + kTry, {}},
    {"two_jobs",
     {"work/FAKTURA", "work/DODACI"},
     2,
     "",
     "tisk-render: one job at a time\n" + kTry,
     {}},
    {"record_for_a_named_job",
     {"work/FAKTURA", "--cfg", "work/FAKTURA.CFG"},
     2,
     "",
     "tisk-render: --cfg is for a job read from standard input (-)\n" + kTry,
     {}},
    {"no_pdftoppm",
     {"work/FAKTURA", "--png", "pages"},
     1,
     "",
     "tisk-render: pdftoppm not found: --png needs poppler-utils\n",
     {},
     "/dev/null",
     "/nonexistent"},
    {"pdftoppm_fails",
     {"work/FAKTURA", "-o", "f.pdf", "--png", "new/pages"},
     1,
     "",
     "tisk-render: pdftoppm could not make the PNG pages of ",
     {},
     "/dev/null",
     "fake"},
};

// gtest finds this by its argument's type when it prints a parameter. Without it a failure would
// show the struct as raw bytes.
void PrintTo(const CommandLineRow& row, std::ostream* os) {
    *os << row.name;
}

class TiskRenderCommandLine : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(TiskRenderCommandLine, ExitsSaysAndWritesAsTheRowSays) {
    const CommandLineRow& row = GetParam();
    TestDir root;
    PrepareSamples(root.path());
    // A job whose name starts with a dash can be named only after "--". The text is copied without
    // its record, which is why that row expects the warning about the missing grid.
    ASSERT_TRUE(WriteFileBytes(root.path() + "work/-DASH.TXT",
                               ReadFileBytes(root.path() + "work/DODACI.TXT").value_or("")));
    const std::string fake = root.path() + "fake/";
    fs::create_directory(fake);
    ASSERT_TRUE(WriteFileBytes(fake + "pdftoppm", "#!/bin/sh\nexit 1\n"));
    fs::permissions(fake + "pdftoppm", fs::perms::owner_all);
    // Taken after the set-up is complete, so the samples, the dash job and the fake tool do not
    // count as files written by the run.
    const std::set<std::string> before = FilesUnder(root.path());

    std::string command = "cd " + ShellQuoted(root.path()) + " && ";
    // The replaced PATH applies to tisk-render and what it starts. The program itself is called by
    // its path, so it still runs when PATH leads nowhere.
    if (row.path)
        command += "PATH=" + ShellQuoted(std::string(row.path) == "fake" ? fake : row.path) + " ";
    command += ShellQuoted(kRender) + " --program program";
    // Quoting each argument by itself hands it over unchanged, so "--" and "-" reach the program
    // as the row writes them. The input file is a redirection and is opened by the shell, relative
    // to the samples' folder.
    for (const std::string& arg : row.args) command += " " + ShellQuoted(arg);
    const SplitToolOutput run = RunToolSplit(command + " <" + ShellQuoted(row.input));

    EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
    // An empty expectation demands an empty standard output. Otherwise the start is compared, as
    // help text and PDF data go on after the part a row gives.
    if (row.out.empty())
        EXPECT_EQ(run.out, "");
    else
        EXPECT_EQ(run.out.substr(0, row.out.size()), row.out);
    // A message that ends in a path is compared up to it.
    if (row.err.ends_with("\n") || row.err.empty())
        EXPECT_EQ(run.err, row.err);
    else
        EXPECT_EQ(run.err.substr(0, row.err.size()), row.err) << run.err;
    // Takes the files present now and not before. A file that was already there and has been
    // overwritten or deleted does not show in this set.
    std::set<std::string> written;
    for (const std::string& file : FilesUnder(root.path()))
        if (!before.contains(file)) written.insert(file);
    EXPECT_EQ(written, row.written);
}

INSTANTIATE_TEST_SUITE_P(Rows, TiskRenderCommandLine, ::testing::ValuesIn(kCommandLines),
                         [](const ::testing::TestParamInfo<CommandLineRow>& row) {
                             // The suffix of the test's name, so that one row can be picked with a
                             // gtest filter by its name instead of its number.
                             return std::string(row.param.name);
                         });

// A job read from standard input, its record and QR list from beside --cfg, comes out as the
// same job read from its files, and on standard output as it would be written to a file.
TEST(TiskRender, AStreamFromStandardInputIsDrawnAsTheJobOfItsFiles) {
    TestDir root;
    PrepareSamples(root.path());
    const std::string in = "cd " + ShellQuoted(root.path()) + " && ";
    ASSERT_EQ(RunTool(in + Render("work/FAKTURA -o files.pdf --program program")).status, 0);
    // The shell does both redirections, so the program sees a stream without a name and writes the
    // PDF to standard output. A message mixed into that output would damage piped.pdf and fail the
    // comparison below.
    ASSERT_EQ(RunTool(in + Render("- --cfg work/FAKTURA.CFG --program program -o - "
                                  "<work/FAKTURA.TXT >piped.pdf"))
                  .status,
              0);
    const std::string files = Words(root.path() + "files.pdf");
    // Makes sure that the reference holds the QR code; otherwise equal words would not show that
    // the list beside --cfg was found.
    ASSERT_NE(files.find(">QR<"), std::string::npos) << "the QR code's caption";
    EXPECT_EQ(Words(root.path() + "piped.pdf"), files);
    for (const char* key : {"Title", "Author", "Pages", "Page size"})
        EXPECT_EQ(Info(root.path() + "piped.pdf", key), Info(root.path() + "files.pdf", key))
            << key;
    // Without a record the stream is drawn with the record's defaults.
    ASSERT_EQ(RunTool(in + Render("- --program program -o bare.pdf <work/FAKTURA.TXT")).status, 0);
    EXPECT_NE(Words(root.path() + "bare.pdf").find(">FAKTURA<"), std::string::npos);
    // Without --cfg there is no record to look beside, so the list is not found and the caption is
    // absent, while the text of the stream still prints.
    EXPECT_EQ(Words(root.path() + "bare.pdf").find(">QR<"), std::string::npos);
}

}  // namespace
}  // namespace tisk
