// tisk-render run as a host developer runs it: on the bundled sample jobs, against what the
// resident program prints from the same files, and with what goes wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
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
    fs::create_directories(root + "work");
    fs::create_directories(root + "program");
    ASSERT_EQ(RunShell(ShellQuoted(kSource + "/scripts/prepare_samples.sh") + " " +
                       ShellQuoted(root + "work") + " " + ShellQuoted(root + "program") + " pdf/")
                  .status,
              0);
}

// Every word of every page with its box, as pdftotext -bbox reads them.
std::string Words(const std::string& pdf) {
    std::istringstream html(Shell("pdftotext -bbox " + ShellQuoted(pdf) + " - 2>/dev/null"));
    std::string words;
    for (std::string line; std::getline(html, line);)
        if (line.find("<word") != std::string::npos || line.find("<page") != std::string::npos)
            words += line + "\n";
    return words;
}

std::string Info(const std::string& pdf, const std::string& key) {
    std::istringstream info(Shell("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(info, line);)
        if (line.starts_with(key + ":")) return line;
    return {};
}

std::string Render(const std::string& args, const std::string& env = "") {
    return env + " " + ShellQuoted(kRender) + " " + args;
}

TEST(TiskRender, SampleJobsComeOutAsTheResidentProgramPrintsThem) {
    if (!CupsEnvironment::available) GTEST_SKIP() << CupsEnvironment::Unavailable();
    TestDir root;
    // The resident program, driven by the demo as a host would drive it.
    const ToolOutput demo = RunTool(ShellQuoted(kSource + "/scripts/demo.sh") + " " +
                                    ShellQuoted(kBuild) + " " + ShellQuoted(root.path() + "demo"));
    ASSERT_EQ(demo.status, 0) << demo.text;
    const std::string samples = root.path() + "render/";
    PrepareSamples(samples);

    for (const SampleJob& s : kSamples) {
        const std::string resident = root.path() + "demo/pdf/" + s.residentPdf;
        const std::string rendered = root.path() + s.job + ".pdf";
        const ToolOutput out =
            RunTool(Render(ShellQuoted(samples + "work/" + s.job) + " -o " + ShellQuoted(rendered) +
                           " --program " + ShellQuoted(samples + "program")));
        ASSERT_EQ(out.status, 0) << out.text;
        EXPECT_EQ(out.text, "") << s.job;
        ASSERT_NE(Words(resident), "") << s.job;
        EXPECT_EQ(Words(rendered), Words(resident)) << s.job;
        for (const char* key : {"Title", "Author", "Pages", "Page size"})
            EXPECT_EQ(Info(rendered, key), Info(resident, key)) << s.job << " " << key;
        // The job's files are read, not consumed.
        for (const char* ext : {".TXT", ".CFG"})
            EXPECT_TRUE(FileExists(samples + "work/" + s.job + ext)) << s.job << ext;
    }
    EXPECT_TRUE(FileExists(samples + "work/FAKTURA.QR"));
}

TEST(TiskRender, NeedsNoPrinter) {
    TestDir root;
    PrepareSamples(root.path());
    const std::string pdf = root.path() + "f.pdf";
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
    const std::string png = ReadFileBytes(path, 24).value_or("");
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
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
    for (const char* page : {"FAKTURA-1.png", "FAKTURA-2.png"})
        EXPECT_EQ(PngSize(pages + page), std::make_pair(595, 842)) << page;
    EXPECT_FALSE(fs::exists(pages + "FAKTURA-3.png"));
    EXPECT_FALSE(fs::exists(root.path() + "FAKTURA.pdf")) << "--png alone keeps no PDF";
}

TEST(TiskRender, ClassicEditionReadsNoQrList) {
    TestDir root;
    PrepareSamples(root.path());
    auto words = [&](const std::string& edition) {
        const std::string pdf = root.path() + "out.pdf";
        const ToolOutput out =
            RunTool("cd " + ShellQuoted(root.path()) + " && " +
                    Render("work/FAKTURA -o out.pdf --program program " + edition));
        EXPECT_EQ(out.status, 0) << out.text;
        return Words(pdf);
    };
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
    auto fonts = [&](const std::string& home) {
        const ToolOutput out = RunTool("cd " + ShellQuoted(root.path()) + " && " +
                                       Render("work/TAHOMA -o t.pdf --program program",
                                              "HOME=" + ShellQuoted(home) + " XDG_CONFIG_HOME=" +
                                                  ShellQuoted(home + "/.config")));
        EXPECT_EQ(out.status, 0) << out.text;
        return Shell("pdffonts " + ShellQuoted(root.path() + "t.pdf"));
    };
    EXPECT_NE(fonts(root.path() + "user").find("DejaVuSerif "), std::string::npos);
    const std::string standard = fonts(root.path() + "nobody");
    EXPECT_NE(standard.find("RobotoCondensed-Regular "), std::string::npos) << standard;
}

struct ErrorCase {
    const char* name;
    const char* args;
    int status;
    const char* says;
};

constexpr ErrorCase kErrors[] = {
    {"no job", "", 2, "tisk-render: no job named"},
    {"unknown option", "work/FAKTURA --fast", 2, "tisk-render: unknown option --fast"},
    {"resolution out of range", "work/FAKTURA --dpi 5000", 2, "not a resolution from 10 to 2400"},
    {"two jobs", "work/FAKTURA work/DODACI", 2, "one job at a time"},
    {"missing value", "work/FAKTURA -o", 2, "-o needs a value"},
    {"no such job", "work/NIC", 1, "cannot read work/NIC.TXT: No such file or directory"},
    {"folder of the output missing", "work/FAKTURA -o nowhere/x.pdf", 1, "neexistuje"},
    {"a box whose numbers are none", "work/BOX -o x.pdf", 1, "'abc' is not a valid integer"},
    {"no pdftoppm", "work/FAKTURA --png pages", 1, "pdftoppm not found"},
};

TEST(TiskRender, FailuresAreOneLineWithNoOutputLeft) {
    TestDir root;
    PrepareSamples(root.path());
    ASSERT_TRUE(WriteFileBytes(root.path() + "work/BOX.TXT",
                               "text\r\n\x1B"
                               "fabc031066034 " +
                                   std::string(30, ' ') + "\r\n\x1BP1\r\n"));
    // A record of its own, so that the failure is all it has to say.
    fs::copy_file(root.path() + "work/FAKTURA.CFG", root.path() + "work/BOX.CFG");
    for (const ErrorCase& e : kErrors) {
        SCOPED_TRACE(e.name);
        const std::string env = std::string(e.name) == "no pdftoppm" ? "PATH=/nonexistent" : "";
        const ToolOutput out = RunTool("cd " + ShellQuoted(root.path()) + " && " +
                                       Render("--program program " + std::string(e.args), env));
        EXPECT_EQ(WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, e.status);
        EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 1) << out.text;
        EXPECT_NE(out.text.find(e.says), std::string::npos) << out.text;
        for (const char* left :
             {"x.pdf", "nowhere", "FAKTURA.pdf", "BOX.pdf", "pages/FAKTURA-1.png"})
            EXPECT_FALSE(fs::exists(root.path() + left)) << left;
        EXPECT_TRUE(FileExists(root.path() + "work/FAKTURA.TXT"));
    }
    EXPECT_TRUE(FileExists(root.path() + "work/BOX.TXT"));
}

}  // namespace
}  // namespace tisk
