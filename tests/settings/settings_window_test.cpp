// The settings window driven through real mouse and key events on the offscreen platform, with
// the message boxes, the font dialog and the printer dialog replaced by doubles.
#include "settings/settings_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "core/cp1250.h"
#include "core/files.h"
#include "edition_name.h"
#include "settings/font_form.h"
#include "settings/name_form.h"
#include "settings/screen_text.h"
#include "settings_harness.h"

namespace fs = std::filesystem;

namespace tisk {
namespace {

using M = PrintMode;
using V = FontVariant;

// Narrow literals here hold code page 1250 bytes. A hex escape swallows each hex digit after it,
// so the "s" after \xED ends it cleanly, while a following "e" or "d" needs the literal split in
// two, as in "ovlada\xE8" "e".
const char* const kSigma = "Sada p\xEDsem - Sigma";
const char* const kAlfa = "Sada p\xEDsem - Alfa";

// Expected texts are written as code page 1250 bytes and compared with widget texts, which are
// QStrings, so they pass through here first.
QString Q(const char* cp1250) {
    return FromCp1250(cp1250);
}

// Key events for each character: QTest types only ASCII, a keyboard types Czech letters too.
void TypeText(QWidget* widget, const QString& text) {
    // Below 0x80 the character goes through QTest::keyClick. Anything else becomes a hand-made
    // press and release with no key code, only text, which is what a line edit inserts. sendEvent
    // delivers before it returns, so events on the stack are enough.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// A set whose conversions are done, so that loading it changes nothing.
FontSet ConvertedSet(int index) {
    // Bytes 624 and 625 mark the two conversions as done. Tests that compare the file or the
    // buffer byte for byte depend on them, because a conversion during loading would change the
    // bytes they compare with.
    FontSet set;
    FillDefaultFontSet(set, index);
    set.bytes[624] = set.bytes[625] = 1;
    return set;
}

// Set names are code page 1250 inside the program, but file names on disk are UTF-8, so the name
// is converted before it joins the path.
std::string FileOf(const SettingsHarness& h, const std::string& name) {
    return h.ProgramDir() + Cp1250ToUtf8(name) + ".FON";
}

// Each test runs once per edition and gets its own harness, so files, shown messages and counters
// do not carry over from one test to the next. Expectations that differ between the editions
// branch on Full().
class SettingsWindowTest : public ::testing::TestWithParam<Edition> {
  protected:
    void SetUp() override { h = std::make_unique<SettingsHarness>(GetParam()); }
    bool Full() const { return GetParam() == Edition::Full; }

    // A missing widget is recorded as a failure with its name and null is returned, so a caller
    // going through many controls can skip that one and carry on. A control that may rightly be
    // absent has to be looked up with findChild directly.
    template <typename T>
    T* Find(const char* name) {
        T* widget = h->Window().findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The buttons share one menu name, so the menu is looked up only after the click. The lookup
    // happens once, then the wait polls that same pointer until the menu is visible; the popup
    // must therefore exist by the time the click returns.
    QMenu* OpenMenu(const char* button) {
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        QMenu* menu = h->Window().findChild<QMenu*>("HeadPopupMenu");
        EXPECT_TRUE(WaitFor([&] { return menu && menu->isVisible(); })) << button;
        return menu;
    }
    // Separators become "-", so a single comparison checks both the entries and their grouping.
    // Texts are taken raw, with an ampersand still doubled as Qt stores it.
    static std::vector<QString> Items(QMenu* menu) {
        std::vector<QString> items;
        for (QAction* a : menu->actions()) items.push_back(a->isSeparator() ? "-" : a->text());
        return items;
    }
    // The index counts separators too. In the font menu 0 is the current set, 2 the creation item
    // and 4 the first file; in the graphics menu, which has no current item, creation is 0. The
    // menu must be visible, since the click goes to the centre of the item's rectangle.
    static void Choose(QMenu* menu, int index) {
        QAction* action = menu->actions().at(index);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }
    // Types `text` into the name dialog and presses Return.
    static void Answer(QWidget* dialog, const QString& text) {
        // ASSERT_NE leaves only this helper, not the test that called it, so with a wrong dialog
        // nothing is typed and the caller goes on.
        auto* form = qobject_cast<TNForm*>(dialog);
        ASSERT_NE(form, nullptr) << dialog->objectName().toStdString();
        TypeText(form->Edit1(), text);
        QTest::keyClick(form->Edit1(), Qt::Key_Return);
    }
    // Chooses a font-set item and waits until its editing is over.
    bool ChooseAndEdit(QMenu* menu, int index) {
        // The spy is connected before the click so that an editor closing within the click is
        // still counted. True means that the signal came and that the window no longer reports an
        // open editor. The editor is modal, so whoever calls this must have registered a handler
        // with OnNextModal that closes it.
        QSignalSpy closed(&h->Window(), &SettingsWindow::FontEditorClosed);
        Choose(menu, index);
        return WaitFor([&] { return closed.count() == 1; }) && !h->Window().FontEditorOpen();
    }

    std::unique_ptr<SettingsHarness> h;
};

TEST_P(SettingsWindowTest, LayoutAndCaptionsOfEveryControl) {
    // The set must be on disk before the window opens, because the font labels in the table below
    // take their expected texts from it.
    h->WriteFontSet(kSigma, ConvertedSet(1));
    h->Open();
    SettingsWindow& w = h->Window();
    EXPECT_EQ(w.objectName(), "MolForm");
    EXPECT_EQ(w.size(), Full() ? QSize(535, 263) : QSize(512, 222));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.windowTitle(), Full() ? Q("Molit R5 - Tiskov\xFD manager ")
                                      : Q("Molit - Tiskov\xFD manager pro Windows "));
    // Comparing two booleans checks both editions at once: the full one must have this background
    // and the classic one must not.
    EXPECT_EQ(w.palette().color(QPalette::Window) == QColor(236, 246, 254), Full());
    EXPECT_EQ(w.font().pixelSize(), 13);

    // One row describes a control in both editions. A null caption or hint means that it is not
    // checked, not that it must be empty.
    struct Row {
        const char* name;
        QRect full;     // an empty size: a label that sizes itself, only its place counts
        QRect classic;  // null: the control is the same in both editions
        const char* caption;
        const char* hint;
    };
    const Row rows[] = {
        {"GroupBox1", {10, 7, 347, 98}, {8, 7, 347, 98}, nullptr, nullptr},
        {"LabelPrnName", {11, 21, 0, 0}, {}, "tisk-pdf", nullptr},
        {"Label3", {11, 47, 0, 0}, {}, "Form\xE1t pap\xEDru", nullptr},
        {"LabelPrnFormat", {156, 47, 0, 0}, {}, "210 x 297 mm", nullptr},
        {"Label4", {11, 68, 0, 0}, {}, "Orientace pap\xEDru", nullptr},
        {"LabelPrnOrient", {156, 68, 0, 0}, {}, "na v\xFD\x9Aku", nullptr},
        {"SpeedButton1",
         {302, 55, 34, 34},
         {},
         nullptr,
         "Nastaven\xED vlastnost\xED ovlada\xE8"
         "e tisk\xE1rny"},
        {"GroupBox2", {10, 133, 347, 115}, {8, 110, 347, 104}, nullptr, nullptr},
        {"Label1", {11, 22, 0, 0}, {}, "Nekondenzovan\xFD tisk", nullptr},
        {"LabelNFont", {156, 22, 0, 0}, {}, "Molit Font - Sigma [11]", nullptr},
        {"Label5", {11, 43, 0, 0}, {}, "Kondenzovan\xFD tisk", nullptr},
        {"LabelCFont", {156, 43, 0, 0}, {}, "Molit Font - Sigma [8]", nullptr},
        {"Label6", {11, 64, 0, 0}, {}, "Mini tisk", nullptr},
        {"LabelMFont", {156, 64, 0, 0}, {}, "MS Sans Serif [7]", nullptr},
        {"Label2", {11, 85, 0, 0}, {}, "Speci\xE1ln\xED tisk", nullptr},
        {"LabelSFont", {156, 85, 0, 0}, {}, "MS Sans Serif [7]", nullptr},
        {"FontButton",
         {370, 13, 152, 28},
         {361, 13, 143, 28},
         "&Nastaven\xED p\xEDsma",
         "Definice sad p\xEDsem"},
        {"HeadButton",
         {370, 51, 152, 28},
         {361, 51, 143, 28},
         "Editace &hlavi\xE8"
         "ek",
         "Definice hlavi\xE8"
         "ek str\xE1nky"},
        {"FootButton",
         {370, 89, 152, 28},
         {361, 89, 143, 28},
         "&Editace pati\xE8"
         "ek",
         "Definice pati\xE8"
         "ek str\xE1nky"},
        {"GrafButton",
         {369, 128, 152, 28},
         {361, 127, 143, 28},
         "&Grafick\xE9 prvky",
         "Definice grafick\xFD"
         "ch prvk\xF9 (nap\xF8. logo, raz\xEDtko...),\nkter\xE9 lze "
         "tisknout na doklady"},
        {"ExitButton", {370, 221, 152, 26}, {361, 188, 143, 26}, "&Potvrzen\xED zm\xECn", nullptr},
    };
    for (const Row& row : rows) {
        auto* widget = Find<QWidget>(row.name);
        if (!widget) continue;
        // The classic rectangle counts only when it is given. GroupBox1 is expected at x 10 in the
        // full edition and at 8 in the classic one, while Label3 has a null classic rectangle and
        // is expected at (11, 47) in both.
        const QRect want = Full() || row.classic.isNull() ? row.full : row.classic;
        // Zero width marks a label that sizes itself to its text, where only the top left corner
        // can be fixed in advance.
        if (want.width() > 0) {
            EXPECT_EQ(widget->geometry(), want) << row.name;
        } else {
            EXPECT_EQ(widget->pos(), want.topLeft()) << row.name;
        }
        if (row.caption) {
            QString text;
            // At most one of the two casts succeeds. For a widget that is neither a label nor a
            // button the text stays empty, so a caption in its row would fail; the group boxes
            // have their titles checked separately below.
            if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
            EXPECT_EQ(text, Q(row.caption)) << row.name;
        }
        if (row.hint) {
            EXPECT_EQ(widget->toolTip(), Q(row.hint)) << row.name;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // The condition fails only for a button that has no icon and is not ExitButton.
            // ExitButton passes with or without one.
            EXPECT_FALSE(button->icon().isNull() && button->objectName() != "ExitButton")
                << row.name << " has no glyph";
        }
    }
    EXPECT_EQ(Find<QGroupBox>("GroupBox1")->title(),
              Full() ? Q(" Tiskov\xFD v\xFDstup na ") : Q("Tiskov\xFD v\xFDstup na"));
    EXPECT_EQ(Find<QGroupBox>("GroupBox2")->title(),
              Full() ? Q(" Nastaven\xE1 p\xEDsma ") : Q("Nastaven\xE1 p\xEDsma"));
    // Looked up without Find, because in the classic edition the button must be absent and Find
    // would count that as a failure.
    auto* banner = w.findChild<QPushButton*>("BannerButton");
    if (Full()) {
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->geometry(), QRect(369, 167, 152, 28));
        EXPECT_EQ(banner->text(), Q("&Reklamn\xED bannery"));
        EXPECT_EQ(banner->toolTip(), Q("Definice reklamn\xED"
                                       "ch banner\xF9, kter\xE9 lze v r\xE1mci va\x9Aich "
                                       "reklamn\xED"
                                       "ch kampan\xED tisknout na doklady a nab\xED"
                                       "dky"));
    } else {
        EXPECT_EQ(banner, nullptr);
    }
    auto* speed = Find<QToolButton>("SpeedButton1");
    EXPECT_TRUE(speed->autoRaise());
    EXPECT_EQ(speed->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(Find<QPushButton>("ExitButton")->isDefault());
    EXPECT_EQ(Find<QLabel>("LabelPrnName")->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
}

// Opening the window on a platform without a window system raises nothing there, so Qt has
// nothing to warn of.
QStringList g_messages;
// Qt takes a plain function pointer as message handler, which can capture nothing, so the messages
// are collected in a global list that the test clears before use.
void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_messages << text;
}

TEST_P(SettingsWindowTest, OpeningWithoutAWindowSystemWarnsOfNothing) {
    g_messages.clear();
    // The earlier handler is put back before the expectations run. Otherwise this one would go on
    // swallowing the Qt messages of the tests that follow.
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    h->Open();
    // The second request arrives while the window is already visible, so bringing an open window
    // forward is covered as well as showing a hidden one.
    h->Open("SECOND");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(h->Window().isVisible());
    EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join('\n').toStdString();
}

TEST_P(SettingsWindowTest, FontLabelsTakeTheFaceColourAndStyleOfEachModesNormalFont) {
    FontSet set = ConvertedSet(1);
    // The colour has to come out as pure red on the label. If the red and blue bytes were swapped
    // between the stored entry and the palette, the label would be blue and the check below would
    // fail.
    set.SetEntry(M::NonCondensed, V::Normal, {"Liberation Serif", 14, Hex(0xFF0000), kBold, 238});
    // 40 characters and a size of ten digits: the label text is cut to 50.
    set.SetEntry(M::Special, V::Normal,
                 {"Font s opravdu velmi dlouhym nazvem 40zn", 1234567890, 0, kItalic, 238});
    h->WriteFontSet(kSigma, set);
    h->Open();
    auto* n = Find<QLabel>("LabelNFont");
    EXPECT_EQ(n->text(), "Liberation Serif [14]");
    EXPECT_EQ(n->font().family(), "Liberation Serif");
    // The entry's size 14 appears only in the text. The label itself stays at 13 pixels, so a
    // large font cannot upset the layout.
    EXPECT_EQ(n->font().pixelSize(), 13);
    EXPECT_TRUE(n->font().bold());
    EXPECT_EQ(n->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    auto* s = Find<QLabel>("LabelSFont");
    // 40 characters of name, 2 for the space and bracket, and 8 digits make 50, so the last two
    // digits and the closing bracket are gone.
    EXPECT_EQ(s->text(), "Font s opravdu velmi dlouhym nazvem 40zn [12345678");
    EXPECT_TRUE(s->font().italic());
    // Even the longest text, in italics, has to end inside the group box.
    EXPECT_LE(s->geometry().right(), Find<QGroupBox>("GroupBox2")->width());
}

TEST_P(SettingsWindowTest, ShowingTheWindowBeforeAnyRequestLoadsTheStandardSetOnce) {
    h->WriteFontSet(kSigma, ConvertedSet(1));
    // Nothing has called Open here, so showing the window must itself trigger the reading. The
    // posted events are processed before the result is checked.
    h->Window().show();
    QApplication::processEvents();
    EXPECT_EQ(h->readJobs, std::vector<std::string>{""});
    EXPECT_EQ(Find<QLabel>("LabelNFont")->text(), "Molit Font - Sigma [11]");
    // Activating, hiding and showing again must not read the job a second time, so the count is
    // still one afterwards.
    h->Window().activateWindow();
    h->Window().hide();
    h->Window().show();
    QApplication::processEvents();
    EXPECT_EQ(h->readJobs.size(), 1u);
}

TEST_P(SettingsWindowTest, EscapeReturnAndTheCloseBoxLeave) {
    h->Open();
    // Leaving hides the window and hands the focus back to the host. The activation counter
    // belongs to the harness and keeps growing, which is why the second way of leaving expects 2.
    QTest::keyClick(&h->Window(), Qt::Key_Escape);
    EXPECT_FALSE(h->Window().isVisible());
    EXPECT_EQ(h->hostActivations, 1);

    h->Open();
    QTest::keyClick(&h->Window(), Qt::Key_Return);
    EXPECT_FALSE(h->Window().isVisible());
    EXPECT_EQ(h->hostActivations, 2);

    // The close box ends the program only when the host cannot take the focus back.
    h->Open();
    h->Window().close();
    EXPECT_FALSE(h->ended);
    // With the host no longer answering, the same close has to end the program as well as hide the
    // window.
    h->hostAnswers = false;
    h->Open();
    h->Window().close();
    EXPECT_TRUE(h->ended);
    EXPECT_FALSE(h->Window().isVisible());
}

TEST_P(SettingsWindowTest, MenusListCurrentNameCreationItemAndFiles) {
    h->Open();
    // No graphic element exists yet, so the menu is just the creation item with its separator.
    QMenu* menu = OpenMenu("GrafButton");
    EXPECT_EQ(Items(menu), (std::vector<QString>{Q("\xBBzalo\x9E"
                                                   "en\xED nov\xE9ho graf.prvku\xAB"),
                                                 "-"}));
    const QPoint window = h->Window().frameGeometry().topLeft();
    auto* graf = Find<QPushButton>("GrafButton");
    // The menu opens below its button and 4 pixels to the left. In the full edition the button is
    // at (369, 128) and 28 high, which gives (365, 192) from the window's frame: 128 + 2 * 28 + 8
    // = 192.
    EXPECT_EQ(menu->pos(), window + QPoint(graf->x() - 4, graf->y() + 2 * graf->height() + 8));
    menu->close();

    // The files are added while the window stays open, so the next click must look at the
    // directory again. The .HLA file is a header and must stay out of the graphics menu.
    ASSERT_TRUE(WriteFileBytes(h->ProgramDir() + "Logo.GP2", ""));
    ASSERT_TRUE(WriteFileBytes(h->ProgramDir() + "A & B.GP2", ""));
    ASSERT_TRUE(WriteFileBytes(h->ProgramDir() + "Dodac\xC3\xAD list.HLA", ""));
    menu = OpenMenu("GrafButton");
    const QString bullet = Full() ? Q("\x95  ") : QString();
    // "A & B" is expected before "Logo" although it was written second. Its ampersand is doubled
    // because Qt would take a single one as the mark of a shortcut letter.
    EXPECT_EQ(Items(menu), (std::vector<QString>{Q("\xBBzalo\x9E"
                                                   "en\xED nov\xE9ho graf.prvku\xAB"),
                                                 "-", bullet + "A && B", bullet + "Logo"}));
    // The item's data holds the plain name, without the bullet and the doubled ampersand, so a
    // file can be found by it where the visible text would not match.
    EXPECT_EQ(menu->actions().at(2)->data().toByteArray(), "A & B");
    EXPECT_EQ(menu->actions().at(3)->data().toByteArray(), "Logo");
    menu->close();

    menu = OpenMenu("HeadButton");
    const QString current = Full() ? Q("Aktu\xE1ln\xED hlavi\xE8ka :  Standardn\xED hlavi\xE8ka")
                                   : Q("Hlavi\xE8ka akt.tisk\xE1rny: Standardn\xED hlavi\xE8ka");
    EXPECT_EQ(Items(menu), (std::vector<QString>{current, "-",
                                                 Q("\xBBzalo\x9E"
                                                   "en\xED nov\xE9 hlavi\xE8ky\xAB"),
                                                 "-", bullet + Q("Dodac\xED list")}));
    QAction* create = menu->actions().at(2);
    // Only the full edition makes the creation item the menu's default action and sets it in bold.
    EXPECT_EQ(menu->defaultAction() == create, Full());
    EXPECT_EQ(create->font().bold(), Full());
    menu->close();

    // The record is what the next Open reads, so a new footer name shows only after the window has
    // been opened again.
    h->nextRecord.FooterName = "Dodak";
    h->Open();
    menu = OpenMenu("FootButton");
    EXPECT_EQ(Items(menu).front(), Full() ? Q("Aktu\xE1ln\xED pati\xE8ka :  Dodak")
                                          : Q("Pati\xE8ka akt.tisk\xE1rny: Dodak"));
    // Current footer, separator, creation item, separator. The header file written above does not
    // appear among the footers.
    EXPECT_EQ(Items(menu).size(), 4u);
    menu->close();
}

TEST_P(SettingsWindowTest, TheNameDialogAsksAgainUntilANameIsUsable) {
    ASSERT_TRUE(WriteFileBytes(h->ProgramDir() + "Logo.GP2", ""));
    ASSERT_TRUE(WriteFileBytes(h->ProgramDir() + "Star\xC3\xA9.GPR", ""));
    h->Open();
    QMenu* menu = OpenMenu("GrafButton");
    // Two blank names, two that match existing files in another letter case, two that cannot be
    // file names, and one with characters outside code page 1250. "STAR\xC9" against
    // "Star\xE9.GPR" shows that case folding covers accented letters and that both extensions of
    // graphic elements are searched.
    const std::vector<QString> entries = {
        "", "   ", "logo", Q("STAR\xC9"), "a/b", "..", QStringLiteral("\u65E5\u672C")};
    std::vector<QString> captions;
    std::size_t next = 0;
    // The handler registers itself again before answering, because a refused name brings up the
    // dialog once more while Answer is still sending keys. A std::function is needed for a lambda
    // to refer to itself. After the last entry it presses the cancel button, which ends the chain.
    std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        captions.push_back(dialog->windowTitle());
        if (next == entries.size()) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("Button2"), Qt::LeftButton);
            return;
        }
        OnNextModal(answer);
        // The index has already moved on when the keys are sent, so a dialog that comes up within
        // this call takes the next entry and not the same one again.
        Answer(dialog, entries[next++]);
    };
    OnNextModal(answer);
    Choose(menu, 0);
    // Seven refused entries and the final cancel make eight captions. Waiting for the modal widget
    // to go as well keeps the checks from running inside an open dialog.
    ASSERT_TRUE(WaitFor([&] {
        return captions.size() == entries.size() + 1 && !QApplication::activeModalWidget();
    }));
    const QString caption = Full() ? Q("Zadejte n\xE1zev nov\xE9ho grafick\xE9ho prvku")
                                   : Q("N\xE1zev nov\xE9ho grafick\xE9ho prvku");
    for (const QString& c : captions) EXPECT_EQ(c, caption);
    const std::string empty = "Zadejte n\xE1zev nov\xE9ho souboru.";
    const std::string exists =
        "Soubor s t\xEDmto n\xE1zvem ji\x9E existuje.\rZadejte jin\xFD n\xE1zev.";
    const std::string slash =
        "N\xE1zev nesm\xED obsahovat znak / a nesm\xED to b\xFDt jen te\xE8ka nebo dv\xEC "
        "te\xE8ky.\rZadejte jin\xFD n\xE1zev.";
    const std::string foreign =
        "N\xE1zev obsahuje znaky, kter\xE9 v n\xE1zvu souboru nelze pou\x9E\xEDt.\rZadejte jin\xFD "
        "n\xE1zev.";
    // One message per refused entry, in the order of the entries. Cancelling adds none.
    EXPECT_EQ(ShownTexts(h->notifier),
              (std::vector<std::string>{empty, empty, exists, exists, slash, slash, foreign}));
    for (const auto& [kind, text] : h->notifier.shown)
        EXPECT_EQ(kind, Notifier::Kind::Information) << text;
}

TEST_P(SettingsWindowTest, ANewFontSetNamedLikeAnExistingOneInAnyLetterCaseIsRefused) {
    h->WriteFontSet(kSigma, ConvertedSet(1));
    // The bytes are kept from before the window opens, so a change made at any point of the test
    // would show.
    const std::string before = ReadFileBytes(FileOf(*h, kSigma)).value();
    h->Open();
    QMenu* menu = OpenMenu("FontButton");
    int asked = 0;
    std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        // The first dialog gets the existing name in small letters. The second appearance proves
        // that the name was refused, and Escape then closes it.
        if (++asked == 2) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        OnNextModal(answer);
        Answer(dialog, Q("sada p\xEDsem - sigma"));
    };
    OnNextModal(answer);
    Choose(menu, 2);
    ASSERT_TRUE(WaitFor([&] { return asked == 2 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(ShownTexts(h->notifier),
              std::vector<std::string>{
                  "Soubor s t\xEDmto n\xE1zvem ji\x9E existuje.\rZadejte jin\xFD n\xE1zev."});
    EXPECT_EQ(ReadFileBytes(FileOf(*h, kSigma)), before);
}

TEST_P(SettingsWindowTest, ANewFontSetCancelledInTheEditorLeavesNoFile) {
    h->WriteFontSet(kSigma, ConvertedSet(1));
    h->Open();
    QSignalSpy closed(&h->Window(), &SettingsWindow::FontEditorClosed);
    QMenu* menu = OpenMenu("FontButton");
    QString editorCaption;
    bool openWhileShown = false;
    // Two modal dialogs follow each other. The editor's handler is registered before the name is
    // confirmed, because confirming it is what opens the editor.
    OnNextModal([&](QWidget* name) {
        OnNextModal([&](QWidget* editor) {
            editorCaption = editor->windowTitle();
            // The state is sampled while the editor is up and checked after it has closed, to show
            // that FontEditorOpen follows the editor both ways.
            openWhileShown = h->Window().FontEditorOpen();
            QTest::mouseClick(editor->findChild<QPushButton*>("Button2"), Qt::LeftButton);
        });
        Answer(name, Q("Moje sada"));
    });
    Choose(menu, 2);
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }));
    EXPECT_TRUE(openWhileShown);
    EXPECT_FALSE(h->Window().FontEditorOpen());
    EXPECT_EQ(editorCaption, Full() ? Q("Nastaven\xED p\xEDsma  [Moje sada]")
                                    : Q("Nastaven\xED p\xEDsma [Moje sada]"));
    EXPECT_FALSE(fs::exists(h->ProgramDir() + "Moje sada.FON"));
    std::size_t files = 0;
    // The only file left must be the set written at the start, so neither the new set nor a
    // temporary file remains. The cast to void keeps the compiler from warning of an unused
    // variable.
    for (const auto& entry : fs::directory_iterator(h->ProgramDir())) (void)entry, ++files;
    EXPECT_EQ(files, 1u);
}

TEST_P(SettingsWindowTest, CondensedBoldAtTwelvePointsIsSavedAndShown) {
    const FontSet set = ConvertedSet(1);
    h->WriteFontSet(kSigma, set);
    h->Open();
    QMenu* menu = OpenMenu("FontButton");
    // The font dialog's double takes one queued answer for an opening. The function edits the
    // entry in place, and returning true stands for pressing OK.
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Size = 12;
        return true;
    });
    QString panel;
    OnNextModal([&](QWidget* editor) {
        auto* tabs = editor->findChild<QTabWidget*>("PageControl1");
        // ButtonCB sits on the second page, so the page has to be brought to the front before the
        // button can be clicked. The panel is read before Button1 closes the editor, which shows
        // that the choice appears at once and not only after saving.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTest::mouseClick(editor->findChild<QPushButton*>("ButtonCB"), Qt::LeftButton);
        panel = editor->findChild<QLabel*>("FontCB")->text();
        QTest::mouseClick(editor->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseAndEdit(menu, 0));
    EXPECT_EQ(panel, " Molit Font - Sigma [12]");
    ASSERT_EQ(h->fontDialog.shown.size(), 1u);
    // The font dialog must be handed the condensed bold entry as stored in the set, which proves
    // that the button is tied to the right entry.
    EXPECT_EQ(h->fontDialog.shown[0], set.Entry(M::Condensed, V::Bold));
    // Byte by byte: only the size of the C bold entry (offset 204 + 41) differs.
    std::string expected(set.bytes.begin(), set.bytes.end());
    expected[245] = 12;
    EXPECT_EQ(ReadFileBytes(FileOf(*h, kSigma)).value(), expected);
    // This is the current set, so the fonts in memory have to follow the file after saving.
    EXPECT_EQ(h->fontSet.fonts.Get(M::Condensed, V::Bold).Size(), 12);
}

TEST_P(SettingsWindowTest, CancellingPutsThePanelsBackAndASecondOpeningShowsTheSetAsBefore) {
    const FontSet set = ConvertedSet(1);
    h->WriteFontSet(kSigma, set);
    h->Open();
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Name = "DejaVu Serif";
        e.Size = 20;
        return true;
    });
    std::vector<QString> panels;
    // One round records the panel three times: on opening, after the font dialog, and after
    // cancelling. The last reading comes after the editor has closed, so the editor must outlive
    // its closing.
    const auto edit = [&](bool cancelWithCloseBox) {
        OnNextModal([&, cancelWithCloseBox](QWidget* editor) {
            auto* nn = editor->findChild<QLabel*>("FontNN");
            panels.push_back(nn->text());
            QTest::mouseClick(editor->findChild<QPushButton*>("ButtonNN"), Qt::LeftButton);
            panels.push_back(nn->text());
            if (cancelWithCloseBox)
                editor->close();
            else
                QTest::mouseClick(editor->findChild<QPushButton*>("Button2"), Qt::LeftButton);
            panels.push_back(nn->text());
        });
        ASSERT_TRUE(ChooseAndEdit(OpenMenu("FontButton"), 0));
    };
    edit(false);
    // This answer changes the size only. The panel must then read Sigma with 25; DejaVu Serif with
    // 25 would mean that the cancelled choice of the first round had survived in the editor.
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Size = 25;
        return true;
    });
    edit(true);
    EXPECT_EQ(panels,
              (std::vector<QString>{" Molit Font - Sigma [11]", " DejaVu Serif [20]",
                                    " Molit Font - Sigma [11]", " Molit Font - Sigma [11]",
                                    " Molit Font - Sigma [25]", " Molit Font - Sigma [11]"}));
    // Cancelling must leave both the buffer in memory and the file as they were.
    EXPECT_EQ(h->fontSet.buffer.bytes, set.bytes);
    EXPECT_EQ(ReadFileBytes(FileOf(*h, kSigma)).value(),
              std::string(set.bytes.begin(), set.bytes.end()));
}

TEST_P(SettingsWindowTest, SavingAnotherSetKeepsTheLabelsOnTheCurrentSet) {
    h->WriteFontSet(kSigma, ConvertedSet(1));
    h->WriteFontSet(kAlfa, ConvertedSet(0));
    h->Open();
    QMenu* menu = OpenMenu("FontButton");
    // Current set, separator, creation item, separator and two files, so index 4 is the first
    // file, Alfa, which is not the current set.
    ASSERT_EQ(Items(menu).size(), 6u);
    EXPECT_EQ(menu->actions().at(4)->data().toByteArray().toStdString(), kAlfa);
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Name = "Liberation Serif";
        e.Size = 16;
        return true;
    });
    OnNextModal([&](QWidget* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>("ButtonNN"), Qt::LeftButton);
        // Return on the editor saves, as Button1 does in the other tests.
        QTest::keyClick(editor, Qt::Key_Return);
    });
    ASSERT_TRUE(ChooseAndEdit(menu, 4));
    // A fresh state is loaded from the file, so the check sees what was written and not what the
    // window may still hold in memory.
    FontSetState alfa;
    LoadFontSet(alfa, h->ProgramDir(), kAlfa);
    EXPECT_EQ(alfa.buffer.Entry(M::NonCondensed, V::Normal).Name, "Liberation Serif");
    EXPECT_EQ(alfa.buffer.Entry(M::NonCondensed, V::Normal).Size, 16);
    EXPECT_EQ(Find<QLabel>("LabelNFont")->text(), "Molit Font - Sigma [11]");
    // Editing Alfa must not leave its bytes in the buffer of the current set, which would change
    // the fonts in use without any request.
    EXPECT_EQ(h->fontSet.buffer.bytes, ConvertedSet(1).bytes);
}

TEST_P(SettingsWindowTest, AFaceNameLongerThanFortyCharactersIsStoredCut) {
    h->WriteFontSet(kSigma, ConvertedSet(1));
    h->Open();
    h->fontDialog.answers.push_back([](FontEntry& e) {
        // 45 letters go in and 40 must come back. The rest has to be dropped and not run on into
        // the size, which follows the name in the stored entry.
        e.Name = std::string(45, 'W');
        return true;
    });
    OnNextModal([&](QWidget* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>("ButtonSV"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseAndEdit(OpenMenu("FontButton"), 0));
    FontSetState saved;
    LoadFontSet(saved, h->ProgramDir(), kSigma);
    EXPECT_EQ(saved.buffer.Entry(M::Special, V::Large).Name, std::string(40, 'W'));
}

TEST_P(SettingsWindowTest, ASetThatCannotBeReadIsReportedAndLeftAlone) {
    // A directory under the set's name exists but cannot be read as a file, which forces the
    // reading error without depending on permissions.
    fs::create_directory(h->ProgramDir() + "Vadn\xC3\xA1.FON");
    h->nextRecord.FontSetName = "Vadn\xE1";
    h->Open();
    Choose(OpenMenu("FontButton"), 0);
    ASSERT_TRUE(WaitFor([&] { return !h->notifier.shown.empty(); }));
    // The editor must not come up for a set that could not be read, since saving from it would
    // replace contents the user never saw.
    EXPECT_FALSE(h->Window().FontEditor()->isVisible());
    EXPECT_EQ(h->notifier.shown[0].first, Notifier::Kind::Error);
    EXPECT_EQ(h->notifier.shown[0].second,
              "Sadu p\xEDsem \"Vadn\xE1\" nelze na\xE8\xEDst ze souboru\r" +
                  Utf8ToCp1250(h->ProgramDir()) + "Vadn\xE1.FON.");
    EXPECT_TRUE(fs::is_directory(h->ProgramDir() + "Vadn\xC3\xA1.FON"));
}

TEST_P(SettingsWindowTest, ASaveThatFailsIsReportedAndTheOldFileStays) {
    const FontSet set = ConvertedSet(1);
    h->WriteFontSet(kSigma, set);
    // The file keeps only read permission, so it can be loaded into the editor but saving over it
    // has to fail.
    fs::permissions(FileOf(*h, kSigma), fs::perms::owner_read | fs::perms::group_read);
    h->Open();
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Size = 30;
        return true;
    });
    OnNextModal([&](QWidget* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>("ButtonNN"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    // The editor closes even though the save fails; the failure reaches the user through the
    // notifier as one error that names the file.
    ASSERT_TRUE(ChooseAndEdit(OpenMenu("FontButton"), 0));
    ASSERT_EQ(h->notifier.shown.size(), 1u);
    EXPECT_EQ(h->notifier.shown[0].first, Notifier::Kind::Error);
    EXPECT_NE(h->notifier.shown[0].second.find(Utf8ToCp1250(FileOf(*h, kSigma))),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(FileOf(*h, kSigma)).value(),
              std::string(set.bytes.begin(), set.bytes.end()));
    // The window shows the set as its file holds it.
    EXPECT_EQ(Find<QLabel>("LabelNFont")->text(), "Molit Font - Sigma [11]");
}

TEST_P(SettingsWindowTest, ThePrinterDialogKeepsTheOrientationAndShowsANewPaperSize) {
    h->Open();
    if (h->printers.CurrentIndex() < 0) GTEST_SKIP() << "no printer";
    // The other orientation is worked out from the current one, so the test does not depend on how
    // the printer is set up.
    const Orientation before = h->printers.GetOrientation();
    const Orientation other =
        before == Orientation::Portrait ? Orientation::Landscape : Orientation::Portrait;
    // Each row is one use of the printer dialog: whether it is confirmed, whether it turns the
    // page, the paper size it leaves behind, and then the format label and whether a message is
    // expected.
    struct Row {
        const char* name;
        bool confirm;
        bool turn;
        std::uint16_t width, height;
        const char* format;
        bool message;
    };
    const Row rows[] = {
        {"cancelled", false, true, 100, 100, "210 x 297 mm", false},
        {"paper only", true, false, 148, 210, "148 x 210 mm", false},
        {"orientation turned", true, true, 297, 210, "297 x 210 mm", true},
    };
    for (const Row& row : rows) {
        h->notifier.shown.clear();
        // The double does what a user would do in the dialog: it may turn the page, it changes the
        // paper size, and it returns true for OK. After a cancelled run the 100 x 100 paper must
        // not reach the label, which stays at 210 x 297.
        h->printerDialog.run = [&] {
            if (row.turn) h->printers.SetOrientation(other);
            h->printerWidthMm = row.width;
            h->printerHeightMm = row.height;
            return row.confirm;
        };
        QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
        // In the cancelled row the double has really turned the printer, so the test turns it back
        // itself. In the confirmed rows this is skipped, and the window has to have restored the
        // orientation on its own.
        if (!row.confirm) h->printers.SetOrientation(before);
        EXPECT_EQ(h->printers.GetOrientation(), before) << row.name;
        EXPECT_EQ(Find<QLabel>("LabelPrnFormat")->text(), row.format) << row.name;
        ASSERT_EQ(h->notifier.shown.size(), row.message ? 1u : 0u) << row.name;
        if (!row.message) continue;
        EXPECT_EQ(h->notifier.shown[0].first, Notifier::Kind::Information);
        EXPECT_EQ(h->notifier.shown[0].second,
                  Full() ? "Nastaven\xED orientace str\xE1nky prov\xE1"
                           "d\xECjte p\xF8\xEDmo v "
                           "Molitovi\rve funkci Tiskov\xFD manager / Nastaven\xED tisk\xE1ren / "
                           "Orientace str\xE1nky."
                         : "Nastaven\xED orientace str\xE1nky prov\xE1"
                           "d\xECjte p\xF8\xEDmo v "
                           "programu Molit\rve funkci Tiskov\xFD manager / Nastaven\xED "
                           "tisk\xE1ren / Orientace str\xE1nky.");
    }
    EXPECT_EQ(h->printerDialog.runs, 3);
}

TEST_P(SettingsWindowTest, CancelFontEditorClosesItAsItsCancelButton) {
    const FontSet set = ConvertedSet(1);
    h->WriteFontSet(kSigma, set);
    h->Open();
    h->fontDialog.answers.push_back([](FontEntry& e) {
        e.Size = 29;
        return true;
    });
    OnNextModal([&](QWidget* editor) {
        QTest::mouseClick(editor->findChild<QPushButton*>("ButtonMN"), Qt::LeftButton);
        // Called from inside the editor's modal loop, after a font has been changed. No button of
        // the editor is pressed, so this call alone has to close it, and the new size must reach
        // neither the file nor the buffer.
        h->Window().CancelFontEditor();
    });
    ASSERT_TRUE(ChooseAndEdit(OpenMenu("FontButton"), 0));
    EXPECT_EQ(ReadFileBytes(FileOf(*h, kSigma)).value(),
              std::string(set.bytes.begin(), set.bytes.end()));
    EXPECT_EQ(h->fontSet.buffer.bytes, set.bytes);
}

// EditionName supplies the suffix of the test names, so a failure tells which edition it belongs
// to.
INSTANTIATE_TEST_SUITE_P(Editions, SettingsWindowTest,
                         ::testing::Values(Edition::Full, Edition::Classic), EditionName);

}  // namespace
}  // namespace tisk
