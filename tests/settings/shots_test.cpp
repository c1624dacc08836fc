// Pictures of every window and dialog of the settings, in both editions. Each is rendered
// offscreen and checked to show something; with TISK_SHOTS_DIR set it is saved there as PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <set>

#include "core/files.h"
#include "edition_name.h"
#include "settings/font_dialog.h"
#include "settings/font_form.h"
#include "settings/name_form.h"
#include "settings/screen_text.h"
#include "settings_harness.h"

namespace tisk {
namespace {

// Renders the widget, checks that it shows more than one colour, and saves it when asked to.
void Shoot(QWidget* widget, const std::string& name) {
    widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << name << " looks empty";
    if (const char* dir = std::getenv("TISK_SHOTS_DIR"); dir && *dir) {
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png")))
            << name;
    }
}

class Shots : public ::testing::TestWithParam<Edition> {
  protected:
    std::string Name(const std::string& what) const {
        return (GetParam() == Edition::Full ? "full-" : "classic-") + what;
    }
};

TEST_P(Shots, SettingsWindowAndItsMenus) {
    SettingsHarness h(GetParam());
    FontSet set;
    FillDefaultFontSet(set, 1);
    h.WriteFontSet("Sada p\xEDsem - Sigma", set);
    for (const char* file : {"Logo.GP2", "Raz\xC3\xADtko.GP2", "Star\xC3\xBD & nov\xC3\xBD.GPR",
                             "Faktura.HL2", "Dodac\xC3\xAD list.HLA"})
        ASSERT_TRUE(WriteFileBytes(h.ProgramDir() + file, std::string(279, '\0')));
    h.Open();
    Shoot(&h.Window(), Name("settings"));

    for (const char* button : {"HeadButton", "GrafButton"}) {
        auto* b = h.Window().findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr);
        b->click();
        auto* menu = h.Window().findChild<QMenu*>("HeadPopupMenu");
        ASSERT_TRUE(WaitFor([&] { return menu && menu->isVisible(); }));
        Shoot(menu, Name(std::string("menu-") + button));
        menu->close();
        QApplication::processEvents();
        delete menu;
    }
}

TEST_P(Shots, FontSetEditor) {
    SettingsHarness h(GetParam());
    LoadFontSet(h.fontSet, h.ProgramDir(), "Sada p\xEDsem - Nov\xE1");
    TFForm* editor = h.Window().FontEditor();
    editor->setWindowTitle(FromCp1250("Nastaven\xED p\xEDsma  [Sada p\xEDsem - Nov\xE1]"));
    Shoot(editor, Name("font-set-editor"));
    editor->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    Shoot(editor, Name("font-set-editor-condensed"));
    editor->hide();
}

TEST_P(Shots, NameDialog) {
    SettingsHarness h(GetParam());
    TNForm* dialog = h.Window().NameDialog();
    dialog->setWindowTitle(FromCp1250(GetParam() == Edition::Full
                                          ? "Zadejte n\xE1zev nov\xE9ho grafick\xE9ho prvku"
                                          : "N\xE1zev nov\xE9ho grafick\xE9ho prvku"));
    dialog->Edit1()->setText(FromCp1250("Raz\xEDtko firmy"));
    Shoot(dialog, Name("name-dialog"));
    dialog->hide();
}

TEST(ShotsOfOneEdition, FontDialog) {
    test::KeptMessages notifier;
    FontChoiceDialog dialog(FixedFontCatalog().families, notifier);
    FontEntry entry{"DejaVu Serif", 12, static_cast<std::int32_t>(0x000080), kBold | kUnderline,
                    238};
    dialog.SetEntry(entry);
    Shoot(&dialog, "font-dialog");
}

TEST(ShotsOfOneEdition, PrinterSetupDialog) {
    Printers printers;
    if (printers.CurrentIndex() < 0) GTEST_SKIP() << "no printer";
    bool shown = false;
    OnNextModal([&](QWidget* dialog) {
        shown = true;
        Shoot(dialog, "printer-dialog");
        dialog->close();
    });
    EXPECT_FALSE(printers.RunSetupDialog(nullptr));
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Editions, Shots, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
