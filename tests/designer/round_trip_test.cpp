// A header created from the settings window's menu, drawn in the designer, saved with F2 and
// printed by the program into a PDF: what is drawn on the screen is what prints.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "config/job_config.h"
#include "core/cp1250.h"
#include "cups_environment.h"
#include "designer_fixture.h"
#include "platform/qt_text.h"
#include "settings_harness.h"
#include "shell.h"
#include "tisk_process.h"

namespace tisk::test {
namespace {

// The test takes one header along its whole path: it is drawn through simulated clicks in the
// designer, saved to disk, and named by a print job whose PDF is then measured with pdftotext and
// pdfimages. The modal handlers run nested inside one another and copy the text object and the
// drawing scale into locals of the test. Those copies, converted to millimetres, are what the PDF
// is compared with. The header has to be saved before the job is sent, because the printing
// process is separate and shares only files with the settings window.
const auto* const kCups = ::testing::AddGlobalTestEnvironment(new CupsEnvironment);

// A word of pdftotext -bbox in millimetres from the page's top-left corner.
struct Word {
    // Negative values mean "not found", so a caller can test left >= 0 before using the rest.
    double left = -1, top = -1, right = -1, bottom = -1;
};

// Matches only a whole element content, so "2026" does not match inside a longer word. The first
// match wins, and no match returns the default Word.
Word FindWord(const std::string& bbox, const std::string& word) {
    std::istringstream lines(bbox);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(">" + word + "<") == std::string::npos) continue;
        auto attribute = [&line](const char* name) {
            // The number starts after the name and the two characters =", so for xMin="72.0" the
            // offset is 4 + 2; atof stops at the closing quote.
            const std::size_t at = line.find(std::string(name) + "=\"");
            return at == std::string::npos ? -1.0
                                           : std::atof(line.c_str() + at + std::strlen(name) + 2);
        };
        // A PDF point is 1/72 inch, so 72 points become 25.4 mm. A missing attribute stays
        // negative after scaling.
        constexpr double kMmPerPoint = 25.4 / 72;
        return {attribute("xMin") * kMmPerPoint, attribute("yMin") * kMmPerPoint,
                attribute("xMax") * kMmPerPoint, attribute("yMax") * kMmPerPoint};
    }
    return {};
}

class RoundTrip : public DesignerTest {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from here, so the designer fixture is not set up without a scheduler.
        if (!CupsEnvironment::available) GTEST_SKIP() << "no private CUPS scheduler";
        DesignerTest::SetUp();
    }

    // Draws the header on the designer that is open: a rounded frame, a picture and a text over
    // them, and saves it with F2.
    void DrawHeader(const std::string& programDir) {
        Draw("ButtonRectR", {380, 10}, {900, 90});
        const std::string logo = programDir + "logo.bmp";
        WriteBmp(logo, 96, 48);
        AnswerPictureDialog(logo);
        Click("ButtonBmp");
        ClickAt({60, 20});
        // A failed ASSERT in the handler leaves only the lambda. The flag stays false then, and
        // the check after the click stops the drawing.
        answered_ = false;
        OnNextModal([this](QDialog* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "Rundreise 2026");
            auto* fonts = d->findChild<QListWidget*>("ListFont");
            const auto items = fonts->findItems("DejaVu Sans", Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            QTest::mouseClick(fonts->viewport(), Qt::LeftButton, {},
                              fonts->visualItemRect(items[0]).center());
            auto* size = d->findChild<QLineEdit*>("Edit2");
            // Typing replaces a selection, so the size becomes 16 whatever the field held.
            size->selectAll();
            QTest::keyClicks(size, "16");
            answered_ = true;
            QTest::mouseClick(d->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        });
        Click("ButtonTxt");
        ASSERT_TRUE(answered_);
        ClickAt({420, 30});
        // Frame, picture and text make three; the text was placed last, which is why the test
        // reads it as object 3.
        ASSERT_EQ(Count(), 3u);
        QTest::keyClick(form_, Qt::Key_F2);
        ASSERT_FALSE(form_->Definition().Modified);
    }
};

TEST_F(RoundTrip, AHeaderCreatedFromTheSettingsMenuPrintsWhereItWasDrawn) {
    TiskProcess tisk("designer-round-trip");
    SettingsHarness settings(Edition::Full);
    // The designer draws for the page the PDF output prints on: A4, 210 mm wide.
    settings.printerWidthMm = 210;
    // Both sides use one program directory, so the process can find the header file that the
    // designer saves.
    tisk.program = settings.ProgramDir();
    settings.Open();

    // The header menu's creation item asks for a name, then opens the designer on it.
    bool drawn = false;
    TPaintObj text;
    double unitsPerMm = 0;
    OnNextModal(
        [&](QDialog* names) {
            auto* edit = names->findChild<QLineEdit*>("Edit1");
            QTest::keyClicks(edit, "Round trip");
            // Registered before Return is pressed, since that key leads to the designer opening.
            OnNextModal(
                [&](QDialog* designer) {
                    form_ = qobject_cast<THForm*>(designer);
                    ASSERT_NE(form_, nullptr);
                    EXPECT_EQ(ToCp1250Lossy(form_->windowTitle()),
                              "Hlavi\xE8ka str\xE1nky  [Round trip]");
                    DrawHeader(settings.ProgramDir());
                    // Copied while the designer is still open; the form is not used after Escape.
                    text = Obj(3);
                    unitsPerMm = form_->Definition().UnitsPerMm;
                    drawn = true;
                    QTest::keyClick(form_, Qt::Key_Escape);  // saved: closes without a question
                    form_ = nullptr;
                },
                "HeadForm");
            QTest::keyClick(edit, Qt::Key_Return);
        },
        "NForm");
    QTest::mouseClick(settings.Window().findChild<QPushButton*>("HeadButton"), Qt::LeftButton);
    QMenu* menu = settings.Window().findChild<QMenu*>("HeadPopupMenu");
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu && menu->isVisible(); }));
    QAction* create = menu->actions().at(2);
    // The literal is split after \x9E because the following "e" is a hex digit and would be read
    // as part of the escape.
    ASSERT_EQ(ToCp1250Lossy(create->text()),
              "\xBBzalo\x9E"
              "en\xED nov\xE9 hlavi\xE8ky\xAB");
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(create).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn; }, 20000));
    ASSERT_EQ(text.Text, "Rundreise 2026");
    EXPECT_TRUE(FileExists(settings.ProgramDir() + "Round trip.HL2"));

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
    // The PDF may appear after the job text has gone, so it is polled separately for up to 600 ×
    // 50 ms, 30 seconds.
    for (int i = 0; i < 600 && !FileExists(pdf); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(FileExists(pdf)) << tisk.Log();

    const std::string bbox = Shell("pdftotext -bbox '" + pdf + "' -");
    const Word word = FindWord(bbox, "Rundreise");
    ASSERT_GE(word.left, 0) << Shell("pdftotext '" + pdf + "' -");
    // Dividing by the scale gives millimetres from the page edge: at 10 units per mm, an X1 of 420
    // would be 42 mm.
    EXPECT_NEAR(word.left, text.X1 / unitsPerMm, 1.0);
    EXPECT_NEAR(word.top, text.Y1 / unitsPerMm, 1.0);
    // pdftotext splits the text at the space, so its right edge belongs to the second word.
    // Checking both ends also checks the printed width.
    EXPECT_NEAR(FindWord(bbox, "2026").right, text.X2 / unitsPerMm, 1.0);
    // The picture is in the PDF once (with the mask of its transparent colour).
    std::istringstream images(Shell("pdfimages -list '" + pdf + "' | tail -n +3"));
    int pictures = 0;
    for (std::string line; std::getline(images, line);) {
        std::istringstream fields(line);
        std::string page, number, type;
        // The third column is the type; a mask row has another type there and is not counted.
        if (fields >> page >> number >> type && type == "image") ++pictures;
    }
    EXPECT_EQ(pictures, 1) << Shell("pdfimages -list '" + pdf + "'");
    EXPECT_EQ(tisk.Send(3, ""), 0);
    EXPECT_EQ(tisk.WaitExit(), 0);
}

}  // namespace
}  // namespace tisk::test
