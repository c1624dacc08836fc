// tisk-render on a job whose header holds a logo of every kind, one of them named by a path
// written on Windows, and whose footer is missing: what prints, and what is told.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "config/job_config.h"
#include "core/files.h"
#include "definition_files.h"
#include "metafile_files.h"
#include "picture_files.h"
#include "raster.h"
#include "run_tool.h"
#include "shell.h"
#include "test_dir.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;
using namespace test;

const std::string kBuild = TISK_BINARY_DIR;
const std::string kRender = kBuild + "/tisk-render";

// 40 × 20 mm: a red square on the left half, a blue disc on the right.
std::string EmfLogo() {
    EmfWriter w(4000, 2000, 1000, 1000, 250, 250);
    w.Record(emr::kCreateBrush, {1, 0, 0x0000FF, 0});
    w.Record(emr::kSelectObject, {1});
    w.Record(emr::kRectangle, {0, 0, 80, 80});
    w.Record(emr::kCreateBrush, {2, 0, 0xFF0000, 0});
    w.Record(emr::kSelectObject, {2});
    w.Record(emr::kEllipse, {80, 0, 160, 80});
    return w.Bytes();
}

// 1 × 0.5 inch of green.
std::string WmfLogo() {
    return WmfWriter(0, 0, 1440, 720, 1440)
        .Record(meta::kSetWindowOrg, {0, 0})
        .Record(meta::kSetWindowExt, {720, 1440})
        .Record(meta::kCreateBrush, {0, Low(0x00FF00), High(0x00FF00), 0})
        .Record(meta::kSelectObject, {0})
        .Record(meta::kRectangle, {720, 1440, 0, 0})
        .Bytes();
}

class TiskRenderPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(work_);
        fs::create_directories(program_);
        ASSERT_TRUE(WriteFileBytes(program_ + "logo.emf", EmfLogo()));
        ASSERT_TRUE(WriteFileBytes(program_ + "logo.wmf", WmfLogo()));
        Pixels yellow{8, 8, std::vector<std::uint32_t>(64, 0xFFFF00)};
        ASSERT_TRUE(WriteFileBytes(program_ + "Logo.jpg", JpegFile(yellow)));
        // Three logos of 40 × 20 mm in a row, 10 mm from the page's left and top edges.
        auto picture = [](double x, const std::string& path) {
            return ObjectRecord(
                Obj{kPictureObject, x, 10, 0, 0, 0, 0, path, "", 0, 0, 100, 40, 20});
        };
        ASSERT_TRUE(WriteFileBytes(program_ + "Loga.HL2", SizeRecord(0, 3.5) +
                                                              picture(10, program_ + "logo.emf") +
                                                              picture(60, program_ + "logo.wmf") +
                                                              picture(110, "C:\\Data\\logo.jpg")));
        JobConfig job;
        job.CharsPerLine = 90;
        job.LinesPerPage = 62;
        job.PrintHeader = true;
        job.HeaderName = "Loga";
        job.PrintFooter = true;
        job.FooterName = "Pati\xE8ka";
        job.FontSetName = kDefaultFontSetName;
        job.PdfFileName = "LOGA.PDF";
        job.RefinedLayout = true;
        ASSERT_TRUE(WriteFileBytes(work_ + "LOGA.CFG", EncodeJobConfig(job, Edition::Full)));
        // A title mark with no title, then paragraph 5 in the host's character for it.
        ASSERT_TRUE(WriteFileBytes(work_ + "LOGA.TXT",
                                   "\x1BV1\x1BV0\r\n"
                                   "Podle odst. \x15 5 smlouvy\r\n\x1BP1\r\n"));
    }

    ToolOutput Render(const std::string& job) {
        return RunTool(ShellQuoted(kRender) + " " + ShellQuoted(work_ + job) + " -o " +
                       ShellQuoted(pdf_) + " --program " + ShellQuoted(program_));
    }

    TestDir root_;
    std::string work_ = root_.path() + "work/", program_ = root_.path() + "program/";
    std::string pdf_ = root_.path() + "out.pdf";
};

TEST_F(TiskRenderPictures, MetafilesPrintAsVectorsAndAWindowsPathFindsItsPicture) {
    const ToolOutput out = Render("LOGA");
    ASSERT_EQ(WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, 0) << out.text;
    // The missing footer is told; the page prints without it.
    EXPECT_EQ(out.text, "tisk-render: warning: footer 'Pati\xC4\x8Dka' not found: looked for " +
                            program_ + "Pati\xC4\x8Dka.PAT and " + program_ +
                            "Pati\xC4\x8Dka.PA2\n");
    // One image in the file: the JPEG. The metafiles are paths.
    const std::string images = Shell("pdfimages -list " + ShellQuoted(pdf_));
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 3) << images;
    EXPECT_NE(images.find("jpeg"), std::string::npos) << images;
    // Ink where each picture stands, in its colours: at 2 pixels a millimetre.
    RunTool("pdftoppm -r 50.8 -f 1 -l 1 " + ShellQuoted(pdf_) + " " + ShellQuoted(pdf_));
    const Raster page = ReadRaster(pdf_ + "-1.ppm");
    ASSERT_GT(page.width, 0);
    const auto at = [&page](double xMm, double yMm) {
        return page.Rgb(static_cast<int>(xMm * 2), static_cast<int>(yMm * 2));
    };
    EXPECT_EQ(at(20, 20), 0xFF0000u);  // the metafile's square
    EXPECT_EQ(at(40, 20), 0x0000FFu);  // its disc
    EXPECT_EQ(at(31, 11), 0xFFFFFFu);  // and the paper beside the disc
    EXPECT_EQ(at(80, 20), 0x00FF00u);  // the Windows metafile, stretched over its box
    EXPECT_EQ(at(98, 28), 0x00FF00u);
    EXPECT_EQ(at(105, 20), 0xFFFFFFu);  // between the pictures
    const std::uint32_t jpeg = at(130, 20);
    EXPECT_GT((jpeg >> 16) & 0xFF, 0xE0u);
    EXPECT_GT((jpeg >> 8) & 0xFF, 0xE0u);
    EXPECT_LT(jpeg & 0xFF, 0x40u);
    // The empty title mark gives an empty title; the host's paragraph sign reads back.
    EXPECT_NE(Shell("pdfinfo " + ShellQuoted(pdf_)).find("Title:           \n"), std::string::npos);
    EXPECT_NE(Shell("pdftotext " + ShellQuoted(pdf_) + " -").find("odst. \xC2\xA7 5"),
              std::string::npos);
}

TEST_F(TiskRenderPictures, AJobWithoutARecordShowsItsTextAndSaysWhy) {
    ASSERT_TRUE(WriteFileBytes(work_ + "BEZ.TXT", "Hello world\r\n\x1BP1\r\n"));
    const ToolOutput out = Render("BEZ");
    ASSERT_EQ(WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, 0) << out.text;
    EXPECT_NE(out.text.find("tisk-render: warning: the job record gives 0 columns a line"),
              std::string::npos)
        << out.text;
    EXPECT_NE(Shell("pdftotext " + ShellQuoted(pdf_) + " -").find("Hello world"),
              std::string::npos);
}

}  // namespace
}  // namespace tisk
