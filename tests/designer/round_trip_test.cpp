// A header drawn in the designer, saved with F2 and printed by the program into a PDF: what is
// drawn on the screen is what prints.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "config/job_config.h"
#include "core/cp1250.h"
#include "cups_environment.h"
#include "designer_fixture.h"
#include "shell.h"
#include "tisk_process.h"

namespace tisk::test {
namespace {

const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// A word of pdftotext -bbox in millimetres from the page's top-left corner.
struct Word {
    double left = -1, top = -1, right = -1, bottom = -1;
};

Word FindWord(const std::string& bbox, const std::string& word) {
    std::istringstream lines(bbox);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(">" + word + "<") == std::string::npos) continue;
        auto attribute = [&line](const char* name) {
            const std::size_t at = line.find(std::string(name) + "=\"");
            return at == std::string::npos ? -1.0
                                           : std::atof(line.c_str() + at + std::strlen(name) + 2);
        };
        constexpr double kMmPerPoint = 25.4 / 72;
        return {attribute("xMin") * kMmPerPoint, attribute("yMin") * kMmPerPoint,
                attribute("xMax") * kMmPerPoint, attribute("yMax") * kMmPerPoint};
    }
    return {};
}

class RoundTrip : public DesignerTest {
  protected:
    void SetUp() override {
        if (!CupsEnvironment::available) GTEST_SKIP() << "no private CUPS scheduler";
        DesignerTest::SetUp();
    }
};

TEST_F(RoundTrip, AHeaderDrawnInTheDesignerPrintsWhereItWasDrawn) {
    TiskProcess tisk("designer-round-trip");
    // The designer draws for the page the PDF output prints on: A4, 210 mm wide.
    DesignerContext context = Context(Edition::Full);
    context.programDir = tisk.program;
    context.pageWidthMm = 210;
    parent_ = std::make_unique<QWidget>();
    parent_->setScreen(ScreenNamed("wide"));
    form_ = std::make_unique<THForm>(context, parent_.get());
    form_->OpenDesigner(DefinitionKind::Header, "Round trip");
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));

    Draw("ButtonRectR", {380, 10}, {900, 90});
    const std::string logo = tisk.program + "logo.bmp";
    WriteBmp(logo, 96, 48);
    AnswerPictureDialog(logo);
    Click("ButtonBmp");
    ClickAt({60, 20});
    answered_ = false;
    OnNextModal([this](QDialog* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "Rundreise 2026");
        auto* fonts = d->findChild<QListWidget*>("ListFont");
        const auto items = fonts->findItems("DejaVu Sans", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(fonts->viewport(), Qt::LeftButton, {},
                          fonts->visualItemRect(items[0]).center());
        auto* size = d->findChild<QLineEdit*>("Edit2");
        size->selectAll();
        QTest::keyClicks(size, "16");
        answered_ = true;
        QTest::mouseClick(d->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    Click("ButtonTxt");
    ASSERT_TRUE(answered_);
    ClickAt({420, 30});
    ASSERT_EQ(Count(), 3u);
    const TPaintObj text = Obj(3);
    ASSERT_EQ(text.Text, "Rundreise 2026");
    const double unitsPerMm = form_->Definition().UnitsPerMm;
    QTest::keyClick(form_.get(), Qt::Key_F2);
    ASSERT_FALSE(form_->Definition().Modified);
    form_->close();

    JobConfig job;
    job.CharsPerLine = 80;
    job.LinesPerPage = 60;
    job.PdfFolder = tisk.pdf;
    job.PdfFileName = "ROUND.PDF";
    job.PrintHeader = true;
    job.HeaderName = "Round trip";
    std::filesystem::create_directories(tisk.work);
    tisk.WriteJob("ROUND", job, "Obsah str\xE1nky\r\n\x1BP1\r\n");
    tisk.Start();
    ASSERT_EQ(tisk.Send(6, "ROUND"), 0);
    ASSERT_TRUE(tisk.WaitGone(tisk.work + "ROUND.TXT", 60)) << tisk.Log();
    const std::string pdf = tisk.pdf + "ROUND.PDF";
    for (int i = 0; i < 600 && !FileExists(pdf); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(FileExists(pdf)) << tisk.Log();

    const Word word = FindWord(Shell("pdftotext -bbox '" + pdf + "' -"), "Rundreise");
    ASSERT_GE(word.left, 0) << Shell("pdftotext '" + pdf + "' -");
    EXPECT_NEAR(word.left, text.X1 / unitsPerMm, 1.0);
    EXPECT_NEAR(word.top, text.Y1 / unitsPerMm, 1.0);
    const Word year = FindWord(Shell("pdftotext -bbox '" + pdf + "' -"), "2026");
    EXPECT_NEAR(year.right, text.X2 / unitsPerMm, 1.0);
    // The picture is in the PDF once (with the mask of its transparent colour).
    std::istringstream images(Shell("pdfimages -list '" + pdf + "' | tail -n +3"));
    int pictures = 0;
    for (std::string line; std::getline(images, line);) {
        std::istringstream fields(line);
        std::string page, number, type;
        if (fields >> page >> number >> type && type == "image") ++pictures;
    }
    EXPECT_EQ(pictures, 1) << Shell("pdfimages -list '" + pdf + "'");
    EXPECT_EQ(tisk.Send(3, ""), 0);
    EXPECT_EQ(tisk.WaitExit(), 0);
}

}  // namespace
}  // namespace tisk::test
