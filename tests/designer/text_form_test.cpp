// The text dialog on its own and as the designer uses it.
#include "designer/text_form.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "definitions/edit_model.h"
#include "designer/up_down.h"
#include "designer_fixture.h"
#include "platform/qt_text.h"

namespace tisk::test {
namespace {

// Tests the text dialog by running it modally and acting on its widgets as a user would. Most
// tests go through Run, which loads a text and the start font, registers a callback and blocks
// until that callback has closed the dialog; the outcome is then read from the dialog object,
// which outlives its window. Run gives true after OK and false after a rejection. One test also
// goes through the designer window, to see the chosen font arrive in the placed object.
class TextDialog : public DesignerTest {
  protected:
    // The base class sets up first, so that the values given here are the ones that stay.
    void SetUp() override {
        DesignerTest::SetUp();
        // Only Alpha Sans is reported with character set 0, and the start font is another face, so
        // a test has to pick Alpha Sans to reach the case of set 0.
        fonts_.families = {{"Alpha Sans", 0}, {"Beta Serif", 238}, {"Gamma Mono", 238}};
        start_.name = "Beta Serif";
        start_.SetSize(12);
        start_.charset = 238;
    }

    // Runs the dialog for `text` from the start font; `during` acts on it while it is open.
    bool Run(TETForm& dialog, const std::string& text, bool isNew,
             std::function<void(QDialog*)> during) {
        dialog.SetText(text);
        dialog.SetStartFont(start_);
        // Must be registered before the dialog runs, since the next call blocks. The callback has
        // to end with Ok or reject(), or Run does not return.
        OnNextModal(std::move(during));
        return dialog.RunTextDialog(isNew);
    }

    // The match is exact and must be the only one. A failed assertion leaves just this helper, so
    // the caller carries on without the click. The rectangle is in viewport coordinates, which is
    // why the viewport is clicked and not the list.
    static void ClickItem(QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items[0]).center());
    }
    static void Ok(QDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    }

    // A test may change this before it calls Run, as the one with an unlisted face does.
    Font start_;
};

TEST_F(TextDialog, EveryCheckBoxRadioButtonAndButtonCarriesItsCaption) {
    struct Caption {
        const char* objectName;
        const char* text;  // code page 1250
    };
    // Some literals are split because a hexadecimal escape takes in every hexadecimal digit that
    // follows: in "\x9E" "en" an unsplit e would become part of the escape. The dialog is never
    // run here, so the captions have to be in place once it is constructed.
    static const Caption kCaptions[] = {
        {"CheckBox1",
         "podtr\x9E"
         "en\xE9"},
        {"CheckBox2",
         "p\xF8"
         "e\x9Akrtnut\xE9"},
        {"RadioButtonLeft", "zleva"},
        {"RadioButtonRight", "zprava"},
        {"RadioButtonCenter", "centrovan\xEC"},
        {"Button1", "OK"},
        {"Button2", "Storno"},
    };
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    for (const Caption& c : kCaptions) {
        auto* button = dialog.findChild<QAbstractButton*>(c.objectName);
        ASSERT_NE(button, nullptr) << c.objectName;
        EXPECT_EQ(ToCp1250Lossy(button->text()), c.text) << c.objectName;
    }
}

TEST_F(TextDialog, AFaceReportedWithCharacterSet0IsUsedWith238) {
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    // The start font already has 238, so a dialog that copied the reported 0 from the list would
    // show up in the check below.
    ASSERT_TRUE(Run(dialog, "Firma", true, [](QDialog* d) {
        ClickItem(d->findChild<QListWidget*>("ListFont"), "Alpha Sans");
        Ok(d);
    }));
    EXPECT_EQ(dialog.SampleFont().name, "Alpha Sans");
    EXPECT_EQ(dialog.SampleFont().charset, 238);

    // The text object that the designer places has it too.
    Open(DefinitionKind::Header, "Charset");
    // Set by the callback and asserted after the click; without an answered dialog there would be
    // no text for the next click to place.
    answered_ = false;
    OnNextModal([this](QDialog* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "Firma");
        ClickItem(d->findChild<QListWidget*>("ListFont"), "Alpha Sans");
        answered_ = true;
        Ok(d);
    });
    Click("ButtonTxt");
    ASSERT_TRUE(answered_);
    // Closing the dialog with OK does not place the text yet; this click on the surface does.
    // Objects are numbered from 1.
    ClickAt({50, 40});
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).FontName, "Alpha Sans");
    EXPECT_EQ(Obj(1).Charset, 238);
}

TEST_F(TextDialog, ARightAlignedTextOpensWithoutItsMarkAndOkGivesItBackUnchanged) {
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    QString shown;
    bool right = false;
    // The trailing byte 1 marks right alignment in a stored text. The dialog splits "Celkem\x01"
    // into the six letters in the edit field and the right radio button, and TextWithMark joins
    // the two again into the same seven bytes.
    ASSERT_TRUE(Run(dialog, "Celkem\x01", false, [&](QDialog* d) {
        shown = d->findChild<QLineEdit*>("Edit1")->text();
        right = d->findChild<QRadioButton*>("RadioButtonRight")->isChecked();
        Ok(d);
    }));
    EXPECT_EQ(shown, "Celkem");
    EXPECT_TRUE(right);
    EXPECT_EQ(ToCp1250Lossy(dialog.windowTitle()), "Oprava textu");
    EXPECT_EQ(TextWithMark(dialog.Text(), dialog.Alignment()), "Celkem\x01");
    EXPECT_EQ(dialog.SampleFont().name, "Beta Serif");
    EXPECT_EQ(dialog.SampleFont().Size(), 12);
}

TEST_F(TextDialog, AnEmptyTextShowsTheSampleLettersInTheChosenFont) {
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    QString sample;
    // The label is read while the dialog is open, and the rejection makes Run return false.
    EXPECT_FALSE(Run(dialog, "", true, [&](QDialog* d) {
        sample = d->findChild<QLabel*>("Label1")->text();
        d->reject();
    }));
    EXPECT_EQ(ToCp1250Lossy(sample),
              " \xC1\xE1"
              "Bb\xC8\xE8\x8E\x9E");
    EXPECT_EQ(ToCp1250Lossy(dialog.windowTitle()), "Nov\xFD text");
}

TEST_F(TextDialog, AStoredFaceThatIsNotListedStaysAsItIs) {
    start_.name = "Tahoma";
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    int selected = 0;
    ASSERT_TRUE(Run(dialog, "Firma", false, [&](QDialog* d) {
        selected = static_cast<int>(d->findChild<QListWidget*>("ListFont")->selectedItems().size());
        // Choosing a style rebuilds the sample font while no face is selected. The stored name has
        // to survive that, and only the style may change.
        ClickItem(d->findChild<QListWidget*>("ListRez"), FromCp1250("tu\xE8n\xE9"));
        Ok(d);
    }));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(dialog.SampleFont().name, "Tahoma");
    EXPECT_EQ(dialog.SampleFont().style, kBold);
}

TEST_F(TextDialog, FaceAndStyleUpdateTheSampleAndTheAlignmentDoesNot) {
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    ASSERT_TRUE(Run(dialog, "Firma", false, [&](QDialog* d) {
        auto* label = d->findChild<QLabel*>("Label1");
        ClickItem(d->findChild<QListWidget*>("ListFont"), "Gamma Mono");
        // Read inside the callback: the sample font follows each click at once and does not wait
        // for OK.
        EXPECT_EQ(dialog.SampleFont().name, "Gamma Mono");
        ClickItem(d->findChild<QListWidget*>("ListRez"), FromCp1250("tu\xE8n\xE1 kurz\xEDva"));
        EXPECT_EQ(dialog.SampleFont().style, kBold | kItalic);
        EXPECT_TRUE(label->font().italic());
        EXPECT_TRUE(label->font().bold());
        QTest::mouseClick(d->findChild<QCheckBox*>("CheckBox1"), Qt::LeftButton);
        EXPECT_TRUE(label->font().underline());
        // Font and text are copied before the alignment click, so that the comparison shows the
        // label untouched although Alignment() has changed by the end.
        const QFont before = label->font();
        const QString text = label->text();
        QTest::mouseClick(d->findChild<QRadioButton*>("RadioButtonCenter"), Qt::LeftButton);
        EXPECT_EQ(label->font(), before);
        EXPECT_EQ(label->text(), text);
        Ok(d);
    }));
    EXPECT_EQ(dialog.SampleFont().style, kBold | kItalic | kUnderline);
    EXPECT_EQ(dialog.Alignment(), TextAlignment::Centre);
}

TEST_F(TextDialog, ASizeThatIsNoNumberIsRejectedAndTheSampleKeepsItsSize) {
    TETForm dialog(Edition::Full, &fonts_, &notifier_);
    ASSERT_TRUE(Run(dialog, "Firma", false, [&](QDialog* d) {
        auto* size = d->findChild<QLineEdit*>("Edit2");
        // Selecting everything makes the typed key replace the old size. The x then leaves the
        // sample at 12 and brings exactly one error message.
        size->selectAll();
        QTest::keyClicks(size, "x");
        EXPECT_EQ(dialog.SampleFont().Size(), 12);
        ASSERT_EQ(notifier_.shown.size(), 1u);
        EXPECT_EQ(notifier_.shown[0].first, Notifier::Kind::Error);
        size->selectAll();
        QTest::keyClicks(size, "20");
        EXPECT_EQ(dialog.SampleFont().Size(), 20);
        // The arrow counts from the number typed last, so 20 becomes 21 in the field and in the
        // resulting font.
        QTest::mouseClick(d->findChild<UpDownArrows*>("UpDown1")->UpButton(), Qt::LeftButton);
        EXPECT_EQ(size->text(), "21");
        Ok(d);
    }));
    EXPECT_EQ(dialog.SampleFont().Size(), 21);
}

TEST_F(TextDialog, TheClassicEditionHasNoAlignment) {
    TETForm dialog(Edition::Classic, &fonts_, &notifier_);
    // Starts as true so that a callback that never ran would fail the check. Visibility is read
    // while the dialog is open, because the children of a closed dialog count as hidden in any
    // case.
    bool alignmentShown = true;
    ASSERT_TRUE(Run(dialog, "Firma", true, [&](QDialog* d) {
        alignmentShown = d->findChild<QGroupBox*>("GroupAlign")->isVisible();
        Ok(d);
    }));
    EXPECT_FALSE(alignmentShown);
    EXPECT_EQ(ToCp1250Lossy(dialog.windowTitle()), "Zad\xE1v\xE1n\xED nov\xE9ho textu");
    EXPECT_EQ(dialog.Alignment(), TextAlignment::Left);
}

}  // namespace
}  // namespace tisk::test
