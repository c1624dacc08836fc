// Pictures of every window and dialog of the settings, in both editions. Each is rendered
// offscreen and checked to show something; with TISK_SHOTS_DIR set it is saved there as PNG.
#include "shots.h"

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
#include "platform/notifiers.h"
#include "settings/font_dialog.h"
#include "settings/font_form.h"
#include "settings/name_form.h"
#include "settings/screen_text.h"
#include "settings_harness.h"

namespace tisk {
namespace {

// Renders the widget, checks that it shows more than one colour, and keeps it with what it
// shows.
void Shoot(QWidget* widget, const std::string& name, const std::string& shows) {
    // The events are processed before the grab so that pending layout and painting are done;
    // otherwise the picture could show a half-built window.
    widget->show();
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name;
    // Every third pixel in both directions is sampled, about one in nine: a window of 535 x 263
    // gives 179 * 88 = 15752 samples. At least five different colours must turn up among them,
    // which an unpainted widget in one flat colour cannot reach.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << name << " looks empty";
    test::KeepShot(image, name, shows);
}

// Both editions render the same windows, so the edition goes into the picture's name. Without it
// the second run would save its pictures under the names of the first.
class Shots : public ::testing::TestWithParam<Edition> {
  protected:
    std::string Name(const std::string& what) const {
        return (GetParam() == Edition::Full ? "full-" : "classic-") + what;
    }
    // What a picture shows, and in which edition.
    std::string Shows(const std::string& what) const {
        return what + (GetParam() == Edition::Full ? ", full edition" : ", classic edition");
    }
};

TEST_P(Shots, SettingsWindowAndItsMenus) {
    SettingsHarness h(GetParam());
    FontSet set;
    FillDefaultFontSet(set, 1);
    h.WriteFontSet("Sada p\xEDsem - Sigma", set);
    // The files cover both extensions of graphic elements and of headers, so the menus list more
    // than one of each. One name has an ampersand and accents, which makes errors in escaping or
    // decoding visible in the picture.
    for (const char* file : {"Logo.GP2", "Raz\xC3\xADtko.GP2", "Star\xC3\xBD & nov\xC3\xBD.GPR",
                             "Faktura.HL2", "Dodac\xC3\xAD list.HLA"})
        ASSERT_TRUE(WriteFileBytes(h.ProgramDir() + file, std::string(279, '\0')));
    h.Open();
    Shoot(&h.Window(), Name("settings"),
          Shows("The settings window: the printer of the job, its paper and orientation, the "
                "normal font of each print mode, the definition buttons"));

    for (const char* button : {"HeadButton", "GrafButton"}) {
        auto* b = h.Window().findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr);
        // click() triggers the button directly, without mouse events. The menu may still need a
        // moment to appear, hence the wait before the picture.
        b->click();
        auto* menu = h.Window().findChild<QMenu*>("HeadPopupMenu");
        ASSERT_TRUE(WaitFor([&] { return menu && menu->isVisible(); }));
        Shoot(menu, Name(std::string("menu-") + button),
              Shows(std::string(button) == "HeadButton"
                        ? "The header menu: the current header, the creation item, the header "
                          "files (old and new formats)"
                        : "The graphic elements menu: the creation item and the element files"));
        menu->close();
        QApplication::processEvents();
        // Each menu has the same object name. Deleting the closed one makes sure that the next
        // round finds the newly opened menu and not this one; the events are processed first so
        // that closing is finished.
        delete menu;
    }
}

TEST_P(Shots, FontSetEditor) {
    SettingsHarness h(GetParam());
    // No file of this name has been written, so the editor is filled as for a new set. The editor
    // is shown directly and not through the menu, so the title has to be set by hand.
    LoadFontSet(h.fontSet, h.ProgramDir(), "Sada p\xEDsem - Nov\xE1");
    TFForm* editor = h.Window().FontEditor();
    editor->setWindowTitle(FromCp1250("Nastaven\xED p\xEDsma  [Sada p\xEDsem - Nov\xE1]"));
    Shoot(editor, Name("font-set-editor"),
          Shows("The font-set editor of a new set, its first page (non-condensed print)"));
    editor->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
    Shoot(editor, Name("font-set-editor-condensed"),
          Shows("The font-set editor on its condensed-print page"));
    // The editor was shown without a modal loop, so it is simply hidden before the harness goes.
    editor->hide();
}

TEST_P(Shots, NameDialog) {
    SettingsHarness h(GetParam());
    TNForm* dialog = h.Window().NameDialog();
    dialog->setWindowTitle(FromCp1250(GetParam() == Edition::Full
                                          ? "Zadejte n\xE1zev nov\xE9ho grafick\xE9ho prvku"
                                          : "N\xE1zev nov\xE9ho grafick\xE9ho prvku"));
    // The text is set directly, since the picture needs a filled field and not the path of the
    // keys, which the tests of the settings window cover.
    dialog->Edit1()->setText(FromCp1250("Raz\xEDtko firmy"));
    Shoot(dialog, Name("name-dialog"), Shows("The name dialog asking for a new graphic element"));
    dialog->hide();
}

TEST(ShotsOfOneEdition, FontDialog) {
    test::KeptMessages notifier;
    // The families come from a fixed catalogue, so the list in the picture does not depend on the
    // fonts installed on the machine.
    FontChoiceDialog dialog(FixedFontCatalog().families, notifier);
    FontEntry entry{"DejaVu Serif", 12, static_cast<std::int32_t>(0x000080), kBold | kUnderline,
                    238};
    dialog.SetEntry(entry);
    Shoot(&dialog, "font-dialog",
          "The font dialog of the font-set editor: face, style, size (2 to 30), underline, "
          "strike-out and colour");
}

TEST(ShotsOfOneEdition, PrinterSetupDialogAndPrinterProperties) {
    Printers printers;
    // Without a printer there is nothing for the dialog to show, so the test is skipped and not
    // failed.
    if (printers.CurrentIndex() < 0) GTEST_SKIP() << "no printer";
    bool shown = false;
    // RunSetupDialog blocks until its dialog closes, so all the pictures are taken inside this
    // handler, and the close at its end is what lets the call return.
    OnNextModal([&](QDialog* dialog) {
        shown = true;
        Shoot(dialog, "printer-dialog",
              "The printer dialog of the settings window's printer button, on the private test "
              "scheduler's queue");
        // The handler for the properties has to be in place before the button is clicked, because
        // the click does not return until that second dialog has been rejected.
        OnNextModal([](QDialog* properties) {
            auto* tabs = properties->findChild<QTabWidget*>();
            ASSERT_NE(tabs, nullptr);
            const char* const kPages[] = {
                "The printer properties, page \"Strana\": paper, its orientation named as in "
                "the settings window (\"Orientace pap\xC3\xADru\"), margins, pages per sheet",
                "The printer properties, page \"Volby pro \xC3\xBAlohy\": the job options of "
                "the scheduler",
                "The printer properties, page \"Volby tisk\xC3\xA1rny\": the options of the "
                "printer's own driver, in the driver's words",
            };
            // The number of pages depends on the printing system and the driver. The limit of
            // three keeps the index within the descriptions, and fewer pages simply give fewer
            // pictures.
            for (int i = 0; i < tabs->count() && i < 3; ++i) {
                tabs->setCurrentIndex(i);
                Shoot(properties, "printer-properties-" + std::to_string(i + 1), kPages[i]);
            }
            properties->reject();
        });
        if (auto* properties = dialog->findChild<QPushButton*>("properties")) properties->click();
        // The options below the printer: copies and page range, then colour and duplex.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text().endsWith(QStringLiteral(">>"))) button->click();
        if (auto* tabs = dialog->findChild<QTabWidget*>("tabs")) {
            Shoot(dialog, "printer-dialog-copies",
                  "The printer dialog with its options shown: page range and copies");
            tabs->setCurrentIndex(1);
            Shoot(dialog, "printer-dialog-options",
                  "The printer dialog's second page of options: double-sided printing (and the "
                  "colour mode, for a printer that prints in colour)");
        }
        dialog->close();
    });
    // Closing the dialog counts as cancelling, so false is expected. A dialog that never came up
    // could give false as well, which is why the flag is checked too.
    EXPECT_FALSE(printers.RunSetupDialog(nullptr));
    EXPECT_TRUE(shown);
}

// The message boxes as the program shows them on a display, one of each kind.
TEST(ShotsOfOneEdition, MessageBoxes) {
    QApplication::setApplicationName(QStringLiteral("Molit - Tisk.manager"));
    const std::unique_ptr<Notifier> boxes = MakeMessageBoxNotifier();
    struct Box {
        const char* name;
        const char* shows;
        Notifier::Kind kind;
        const char* text;  // code page 1250
        int buttons;       // 0: a message with OK; 2: Yes and No; 3: Yes, No and Cancel
    };
    const Box kBoxes[] = {
        {"message-information", "An information box: a print request on a machine without printers",
         Notifier::Kind::Information,
         "Na tomto po\xE8\xEDta\xE8i nen\xED ve Windows nainstalov\xE1na \x9E\xE1"
         "dn\xE1 tisk\xE1rna.",
         0},
        {"message-information-two-lines",
         "An information box of two lines: the page orientation changed in the printer "
         "properties",
         Notifier::Kind::Information,
         "Nastaven\xED orientace str\xE1nky prov\xE1"
         "d\xECjte p\xF8\xEDmo v Molitovi\rve funkci Tiskov\xFD manager / Nastaven\xED "
         "tisk\xE1ren / Orientace str\xE1nky.",
         0},
        {"message-warning", "A warning box: a picture that cannot be inserted",
         Notifier::Kind::Warning,
         "Obr\xE1zek \"logo.emf\" nelze na\xE8\xEDst: form\xE1t souboru tu nen\xED "
         "podporov\xE1n nebo je soubor po\x9Akozen.\rObr\xE1zek nelze vlo\x9Eit.",
         0},
        {"message-error", "An error box: a job that failed", Notifier::Kind::Error,
         "Soubor FAKTURA.TXT nelze otev\xF8\xEDt.", 0},
        {"message-question", "A question with Yes and No: clearing the designer",
         Notifier::Kind::Question, "Chcete smazat celou hlavi\xE8ku ?", 2},
        {"message-question-cancel",
         "A question with Yes, No and Cancel: closing the designer with unsaved changes",
         Notifier::Kind::Question, "Chcete ulo\x9Eit proveden\xE9 zm\xECny ?", 3},
    };
    for (const Box& box : kBoxes) {
        bool shown = false;
        // Both Show and Ask wait for an answer, so the handler must be registered first. It takes
        // the picture and rejects the box, which lets the call return.
        OnNextModal([&](QDialog* dialog) {
            shown = true;
            Shoot(dialog, box.name, box.shows);
            dialog->reject();
        });
        // Zero buttons means a plain message of the row's kind. The other rows go through Ask,
        // which takes no kind; 3 asks for the Cancel button as well, 2 leaves it out.
        if (box.buttons == 0)
            boxes->Show(box.kind, box.text);
        else
            boxes->Ask(box.text, box.buttons == 3);
        // The flag starts as false for each box, so one that never appeared is reported under its
        // own name.
        EXPECT_TRUE(shown) << box.name;
    }
}

// Only this suite runs once per edition. The dialogs under ShotsOfOneEdition are taken once, and
// their picture names carry no edition.
INSTANTIATE_TEST_SUITE_P(Editions, Shots, ::testing::Values(Edition::Full, Edition::Classic),
                         EditionName);

}  // namespace
}  // namespace tisk
