// Pictures of the designer and its dialogs, for the eye: every kind with a sample definition in
// both editions, the narrow toolbar, the text dialog and the size dialog. Written as PNG files
// when TISK_SHOTS_DIR names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>

#include "designer/head_form.h"
#include "designer/text_form.h"
#include "designer_support.h"
#include "pictures/pictures.h"
#include "test_dir.h"

namespace tisk::test {
namespace {

void Keep(const QPixmap& picture, const std::string& name) {
    ASSERT_FALSE(picture.isNull()) << name;
    const char* dir = std::getenv("TISK_SHOTS_DIR");
    if (!dir || !*dir) return;
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(dir) + "/" + name + ".png")))
        << name;
}

class Shots : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureWidgetsApp();
        const std::string prepare = std::string(TISK_SOURCE_DIR) + "/scripts/prepare_samples.sh '" +
                                    work_.path() + "' '" + program_.path() + "' '" + work_.path() +
                                    "'";
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        pictures_ = MakePictureLoader();
        fonts_.families = {{"DejaVu Sans", 238},
                           {"DejaVu Serif", 238},
                           {"Liberation Mono", 238},
                           {"Liberation Sans", 238},
                           {"Liberation Serif", 238}};
    }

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
               double xMm, double yMm, const std::string& file) {
        QWidget parent;
        parent.setScreen(ScreenNamed(screen));
        THForm form(Context(edition), &parent);
        form.OpenDesigner(kind, name);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* image = form.findChild<QWidget*>("Image");
        const double scale = form.Definition().UnitsPerMm;
        const QPoint at(qRound(xMm * scale), qRound(yMm * scale));
        QTest::mouseMove(image, at);
        QTest::mouseClick(image, Qt::LeftButton, {}, at);
        EXPECT_NE(form.CurrentObject(), 0u) << file;
        Keep(form.grab(), file);
    }

    TestDir work_, program_;
    KeptMessages notifier_;
    FakeFonts fonts_;
    std::unique_ptr<PictureLoader> pictures_;
};

TEST_F(Shots, TheDesignerForEveryKindInBothEditions) {
    for (const Edition edition : {Edition::Full, Edition::Classic}) {
        const std::string e = edition == Edition::Full ? "full" : "classic";
        Shoot(edition, DefinitionKind::Header, "Molit hlavi\xE8ka", "wide", 70, 10,
              "designer-" + e + "-header");
        Shoot(edition, DefinitionKind::Footer, "Molit pati\xE8ka", "wide", 101, 2,
              "designer-" + e + "-footer");
        Shoot(edition, DefinitionKind::GraphicElement, "Molit raz\xEDtko", "wide", 20, 6,
              "designer-" + e + "-graphic-element");
        if (edition == Edition::Full)
            Shoot(edition, DefinitionKind::Banner, "Molit akce", "wide", 100, 6,
                  "designer-full-banner");
    }
    Shoot(Edition::Full, DefinitionKind::Header, "Molit hlavi\xE8ka", "narrow", 20, 10,
          "designer-full-header-narrow");
    Shoot(Edition::Full, DefinitionKind::Header, "Molit hlavi\xE8ka", "design", 70, 10,
          "designer-full-header-120dpi");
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
        QTest::mouseClick(image, Qt::LeftButton, {},
                          QPoint(qRound(70 * scale), qRound(10 * scale)));

        bool shot = false;
        OnNextModal([&](QDialog* dialog) {
            Keep(dialog->grab(), "text-dialog-" + e);
            shot = true;
            dialog->reject();
        });
        QTest::mouseClick(form.findChild<QWidget*>("ButtonTxt2"), Qt::LeftButton);
        EXPECT_TRUE(shot);

        shot = false;
        OnNextModal([&](QDialog* dialog) {
            Keep(dialog->grab(), "size-dialog-" + e);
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
        Keep(dialog->grab(), "size-dialog-graphic-element");
        dialog->reject();
    });
    QTest::mouseClick(form.findChild<QWidget*>("ButtonLen"), Qt::LeftButton);
}

}  // namespace
}  // namespace tisk::test
