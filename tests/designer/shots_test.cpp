// Pictures of the designer and its dialogs, for the eye: every kind with a sample definition in
// both editions, the narrow toolbar, the text dialog and the size dialog. Written as PNG files
// when TISK_SHOTS_DIR names a folder.
#include "shots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <string>

#include "designer/head_form.h"
#include "designer/text_form.h"
#include "designer_support.h"
#include "pictures/pictures.h"
#include "settings/czech_translation.h"
#include "test_dir.h"

namespace tisk::test {
namespace {

// Takes pictures of the designer window and its dialogs by driving them with real mouse events.
// The fixture fills two temporary folders through a shell script, and Context lends its members to
// each form by pointer. Shoot carries one window from opening a definition to a kept picture,
// while the dialog tests register a handler with OnNextModal first and then click the button that
// opens the dialog. That order matters, because the click returns only after the handler has
// closed the dialog. Pictures from the shots and the dialogs go through Keep.
void Keep(const QPixmap& picture, const std::string& name, const std::string& shows) {
    KeepShot(picture.toImage(), name, shows);
}

std::string EditionText(Edition edition) {
    return edition == Edition::Full ? "full edition" : "classic edition";
}

// Googletest builds a new fixture for each test, so the samples are prepared again each time and
// no test sees what another one did to its folders.
class Shots : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureWidgetsApp();
        // SetUp runs before each test, but the static initialiser runs once in the process, so the
        // translation is installed a single time.
        static const bool czech = InstallCzechTranslation();
        (void)czech;
        // The script gets three arguments: the work folder, the program folder and the work folder
        // again. The single quotes keep a path with blanks in one piece.
        const std::string prepare = std::string(TISK_SOURCE_DIR) + "/scripts/prepare_samples.sh '" +
                                    work_.path() + "' '" + program_.path() + "' '" + work_.path() +
                                    "'";
        // A fatal failure in SetUp keeps the test body from running, so no picture is taken of a
        // designer without its samples.
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        pictures_ = MakePictureLoader();
        fonts_.families = {{"DejaVu Sans", 238},
                           {"DejaVu Serif", 238},
                           {"Liberation Mono", 238},
                           {"Liberation Sans", 238},
                           {"Liberation Serif", 238}};
    }

    // The notifier, pictures and fonts are lent as plain pointers to fixture members, so a form
    // made from this context must be gone before the fixture is. The forms here are locals of a
    // test or of Shoot, which ensures it.
    DesignerContext Context(Edition edition) {
        DesignerContext c;
        c.edition = edition;
        c.programDir = program_.path();
        c.pageWidthMm = 203;
        c.notifier = &notifier_;
        c.pictures = pictures_.get();
        c.fonts = &fonts_;
        return c;
    }

    // Opens a definition on a screen, selects the object at (x, y) in millimetres, and keeps a
    // picture of the window.
    void Shoot(Edition edition, DefinitionKind kind, const char* name, const char* screen,
               double xMm, double yMm, const std::string& file, const std::string& shows) {
        // The parent is never shown; it only carries the screen on which the form is to open. It
        // is declared before the form so that it is destroyed after it; the other way round it
        // would delete a child that lives on the stack.
        QWidget parent;
        parent.setScreen(ScreenNamed(screen));
        THForm form(Context(edition), &parent);
        form.OpenDesigner(kind, name);
        form.show();
        // A fatal failure here leaves Shoot only, so the calling test goes on with its next
        // picture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* image = form.findChild<QWidget*>("Image");
        // The scale comes from the definition just opened and turns millimetres into positions on
        // the image. If it were 4 units per millimetre, the point (70, 10) would be clicked at
        // (280, 40).
        const double scale = form.Definition().UnitsPerMm;
        const QPoint at(qRound(xMm * scale), qRound(yMm * scale));
        QTest::mouseMove(image, at);
        QTest::mouseClick(image, Qt::LeftButton, {}, at);
        // An object number of 0 means that the click hit nothing. The check is not fatal: the
        // picture is still kept, and the file name in the message tells which one lacks its
        // selection.
        EXPECT_NE(form.CurrentObject(), 0u) << file;
        Keep(form.grab(), file, shows);
    }

    TestDir work_, program_;
    KeptMessages notifier_;
    FakeFonts fonts_;
    std::unique_ptr<PictureLoader> pictures_;
};

TEST_F(Shots, TheDesignerForEveryKindInBothEditions) {
    for (const Edition edition : {Edition::Full, Edition::Classic}) {
        const std::string e = edition == Edition::Full ? "full" : "classic";
        const std::string in = ", " + EditionText(edition) + ", on a screen 1280 pixels wide";
        // Definition names are in code page 1250, where the single byte E8 is the letter č. The
        // escape ends at the k because k is no hexadecimal digit; a following letter from a to f
        // would be read as part of it.
        Shoot(edition, DefinitionKind::Header, "Molit hlavi\xE8ka", "wide", 70, 10,
              "designer-" + e + "-header",
              "The designer with the sample header, a text selected" + in);
        Shoot(edition, DefinitionKind::Footer, "Molit pati\xE8ka", "wide", 101, 2,
              "designer-" + e + "-footer", "The designer with the sample footer" + in);
        Shoot(edition, DefinitionKind::GraphicElement, "Molit raz\xEDtko", "wide", 20, 6,
              "designer-" + e + "-graphic-element",
              "The designer with the sample graphic element (a stamp), its surface only as "
              "wide as the element" +
                  in);
        // The banner is opened in the full edition only, so the loop keeps four pictures for that
        // edition and three for the classic one.
        if (edition == Edition::Full)
            Shoot(edition, DefinitionKind::Banner, "Molit akce", "wide", 100, 6,
                  "designer-full-banner", "The designer with the sample banner" + in);
    }
    Shoot(Edition::Full, DefinitionKind::Header, "Molit hlavi\xE8ka", "narrow", 20, 10,
          "designer-full-header-narrow",
          "The designer on a screen 640 pixels wide: the colour grid in two rows");
    Shoot(Edition::Full, DefinitionKind::Header, "Molit hlavi\xE8ka", "design", 70, 10,
          "designer-full-header-120dpi",
          "The designer on a 120 dpi screen: the controls scaled from the design resolution");
    // The notifier gathers messages over all the shots above, so one message from any of them
    // fails the test.
    EXPECT_TRUE(notifier_.shown.empty());
}

TEST_F(Shots, TheTextAndSizeDialogs) {
    for (const Edition edition : {Edition::Full, Edition::Classic}) {
        const std::string e = edition == Edition::Full ? "full" : "classic";
        QWidget parent;
        parent.setScreen(ScreenNamed("wide"));
        THForm form(Context(edition), &parent);
        form.OpenDesigner(DefinitionKind::Header, "Molit hlavi\xE8ka");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* image = form.findChild<QWidget*>("Image");
        const double scale = form.Definition().UnitsPerMm;
        // The same point as in the header picture: it selects a text, which the text dialog then
        // has to edit.
        QTest::mouseClick(image, Qt::LeftButton, {},
                          QPoint(qRound(70 * scale), qRound(10 * scale)));

        bool shot = false;
        // The handler has to close the dialog itself, or the click that opened it would not
        // return. Capturing locals by reference works because the handler runs inside that click.
        OnNextModal([&](QDialog* dialog) {
            Keep(dialog->grab(), "text-dialog-" + e,
                 "The text dialog editing a text of the header, " + EditionText(edition));
            shot = true;
            dialog->reject();
        });
        QTest::mouseClick(form.findChild<QWidget*>("ButtonTxt2"), Qt::LeftButton);
        EXPECT_TRUE(shot);

        // Cleared again so that the size dialog has to prove on its own that it opened; the true
        // left by the text dialog would hide a missing one.
        shot = false;
        OnNextModal([&](QDialog* dialog) {
            Keep(dialog->grab(), "size-dialog-" + e,
                 "The size dialog of a header (height only), " + EditionText(edition) +
                     ": as wide as its title \"Velikost hlavi\xC4\x8Dky\" needs");
            shot = true;
            dialog->reject();
        });
        QTest::mouseClick(form.findChild<QWidget*>("ButtonLen"), Qt::LeftButton);
        EXPECT_TRUE(shot);
    }
    // The graphic element's size dialog has its width group.
    QWidget parent;
    parent.setScreen(ScreenNamed("wide"));
    THForm form(Context(Edition::Full), &parent);
    form.OpenDesigner(DefinitionKind::GraphicElement, "Molit raz\xEDtko");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    OnNextModal([&](QDialog* dialog) {
        Keep(dialog->grab(), "size-dialog-graphic-element",
             "The size dialog of a graphic element, with its height and width");
        dialog->reject();
    });
    QTest::mouseClick(form.findChild<QWidget*>("ButtonLen"), Qt::LeftButton);
}

TEST_F(Shots, ThePictureDialog) {
    QWidget parent;
    parent.setScreen(ScreenNamed("wide"));
    THForm form(Context(Edition::Full), &parent);
    form.OpenDesigner(DefinitionKind::Header, "Molit hlavi\xE8ka");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // As on its first use, without the column widths the file dialog keeps between uses.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog"));
    bool shot = false;
    OnNextModal([&](QDialog* dialog) {
        auto* files = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(files, nullptr);
        // The file model fills in its rows in the background. The last row having data in column
        // 2, the type, shows that the details have arrived and not just the names.
        WaitFor([&] {
            const QModelIndex root = files->rootIndex();
            const int rows = files->model()->rowCount(root);
            return rows > 0 && !files->model()->index(rows - 1, 2, root).data().isNull();
        });
        // Lets the view handle the events that the new rows caused before it is grabbed.
        QApplication::processEvents();
        Keep(dialog->grab(), "picture-dialog",
             "The picture dialog on the program folder: the sample logo with its size, type "
             "and date whole");
        shot = true;
        dialog->reject();
    });
    QTest::mouseClick(form.findChild<QWidget*>("ButtonBmp"), Qt::LeftButton);
    EXPECT_TRUE(shot);
}

}  // namespace
}  // namespace tisk::test
