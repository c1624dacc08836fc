// The program's font dialog driven with real mouse and key events.
#include "settings/font_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "settings/screen_text.h"
#include "settings_harness.h"

namespace tisk {
namespace {

// Each test hands Choose an entry and a lambda that plays the user. The lambda finds widgets by
// their Qt object names, so renaming one in the dialog breaks these tests. What counts afterwards
// is the returned bool, the entry and the messages kept by the notifier.
class FontDialogTest : public ::testing::Test {
  protected:
    // Shows the dialog for `entry` and runs `act` on it; the dialog's answer.
    bool Choose(FontEntry& entry, std::function<void(QWidget*)> act) {
        // Has to be set up before the call below, which returns only once the modal dialog has
        // been closed.
        OnNextModal(std::move(act));
        return dialog->Choose(nullptr, entry);
    }
    static void Click(QWidget* dialog, const char* button) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    static void ClickRow(QWidget* dialog, const char* list, const QString& text) {
        auto* l = dialog->findChild<QListWidget*>(list);
        // With no match value(0) gives a null pointer, which the assertion reports by the text
        // that was looked for.
        QListWidgetItem* item = l->findItems(text, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << text.toStdString();
        // A row scrolled out of view has its rectangle outside the viewport, and the click would
        // miss it. The rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the list.
        l->scrollToItem(item);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
    }
    static void Retype(QWidget* dialog, const char* edit, const QString& text) {
        auto* e = dialog->findChild<QLineEdit*>(edit);
        e->setFocus();
        // Selects the old text so that the typed keys replace it instead of being added to it.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
    }

    test::KeptMessages notifier;
    FixedFontCatalog catalog;
    // Declared after the notifier and catalog because members are initialised in order and this
    // one is built from both; it is also destroyed before them.
    std::unique_ptr<FontDialog> dialog = MakeFontDialog(catalog, notifier);
};

TEST_F(FontDialogTest, OkWithoutAChangeKeepsTheEntryExactly) {
    const FontEntry entries[] = {
        // A face the system does not know, a colour outside the 16, a size outside the limits.
        {"Arial Narrow CE", 40, 0x123456, 0x1F, 2},
        // A listed face stored with another character set, a system colour.
        {"DejaVu Sans", 1, static_cast<Color>(0x80000008u), kBold, 0},
        {"Liberation Mono", 12, Hex(0x0000FF), 0, 238},
    };
    for (const FontEntry& stored : entries) {
        // Works on a copy, so the stored entry remains for the comparison.
        FontEntry entry = stored;
        EXPECT_TRUE(Choose(entry, [](QWidget* d) { Click(d, "OkButton"); })) << stored.Name;
        EXPECT_EQ(entry, stored) << stored.Name;
    }
    // Even size 40 passes without a message, although a typed 31 is refused: a value left alone is
    // not held to the limits.
    EXPECT_TRUE(notifier.shown.empty());
}

// Picking a face replaces the character set, here 2 by 238, while the unlisted colour 0x123456 and
// the style flags must come through unchanged.
TEST_F(FontDialogTest, ANewFaceGetsCharacterSet238AndTheRestStays) {
    FontEntry entry{"Arial Narrow CE", 9, 0x123456, kItalic | kUnderline, 2};
    ASSERT_TRUE(Choose(entry, [](QWidget* d) {
        ClickRow(d, "FaceList", "Liberation Serif");
        Click(d, "OkButton");
    }));
    EXPECT_EQ(entry, (FontEntry{"Liberation Serif", 9, 0x123456, kItalic | kUnderline, 238}));
}

TEST_F(FontDialogTest, StyleEffectsSizeAndColourAsChosen) {
    FontEntry entry{"DejaVu Serif", 10, 0, kStrikeOut, 238};
    ASSERT_TRUE(Choose(entry, [](QWidget* d) {
        ClickRow(d, "StyleList", FromCp1250("tu\xE8n\xE1 kurz\xEDva"));
        QTest::mouseClick(d->findChild<QWidget*>("UnderlineBox"), Qt::LeftButton);
        // The entry starts with strike-out set, so this click clears it, while the one before sets
        // underline.
        QTest::mouseClick(d->findChild<QWidget*>("StrikeOutBox"), Qt::LeftButton);
        ClickRow(d, "SizeList", "14");
        auto* color = d->findChild<QComboBox*>("ColorBox");
        color->setFocus();
        // One step down from the entry's colour 0 reaches Hex(0x800000).
        QTest::keyClick(color, Qt::Key_Down);
        Click(d, "OkButton");
    }));
    EXPECT_EQ(entry,
              (FontEntry{"DejaVu Serif", 14, Hex(0x800000), kBold | kItalic | kUnderline, 238}));
}

TEST_F(FontDialogTest, SizesOutsideTwoToThirtyAndUnknownFacesAreRefused) {
    const FontEntry stored{"DejaVu Sans", 10, 0, 0, 238};
    FontEntry entry = stored;
    ASSERT_TRUE(Choose(entry, [](QWidget* d) {
        // One above the upper limit, one below the lower, and no number at all. Each refusal shows
        // one message and leaves the dialog open, which makes the three counted below.
        for (const char* size : {"31", "1", "x"}) {
            Retype(d, "SizeEdit", size);
            Click(d, "OkButton");
            EXPECT_TRUE(d->isVisible()) << size;
        }
        Retype(d, "SizeEdit", "30");
        Click(d, "OkButton");
    }));
    EXPECT_EQ(entry.Size, 30);
    EXPECT_EQ(notifier.shown.size(), 3u);

    // Cleared so that the count below covers the unknown face alone.
    notifier.shown.clear();
    entry = stored;
    EXPECT_FALSE(Choose(entry, [](QWidget* d) {
        Retype(d, "FaceEdit", "Neexistuje");
        Click(d, "OkButton");
        EXPECT_TRUE(d->isVisible());
        // The refused OK left the dialog open, so Cancel ends it; Choose then returns false and
        // the entry keeps its old values.
        Click(d, "CancelButton");
    }));
    EXPECT_EQ(entry, stored);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].second,
              "P\xEDsmo s t\xEDmto n\xE1zvem neexistuje.\rVyberte p\xEDsmo ze seznamu.");
}

// The entry receives the catalog's spelling, not the typed one. The face differs from the stored
// one, so the character set changes from 2 to 238 just as with a click in the list.
TEST_F(FontDialogTest, AFaceTypedInAnyLetterCaseIsTheListedOne) {
    FontEntry entry{"DejaVu Sans", 10, 0, 0, 2};
    ASSERT_TRUE(Choose(entry, [](QWidget* d) {
        Retype(d, "FaceEdit", "liberation mono");
        Click(d, "OkButton");
    }));
    EXPECT_EQ(entry.Name, "Liberation Mono");
    EXPECT_EQ(entry.Charset, 238);
}

}  // namespace
}  // namespace tisk
