// The designer window driven with real mouse and key events on the offscreen platform.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <random>

#include "canvas/recording_canvas.h"
#include "core/files.h"
#include "definitions/draw.h"
#include "designer/color_grid.h"
#include "designer/design_surface.h"
#include "designer/up_down.h"
#include "designer_fixture.h"
#include "platform/qt_text.h"

namespace tisk::test {
namespace {

bool Enabled(QWidget* w) {
    return w && w->isEnabled();
}

// Definitions written the way the program writes them, in millimetres.
GraphicDefinition Stored(DefinitionKind kind, const std::string& programDir, double heightCm) {
    GraphicDefinition d;
    d.kind = kind;
    d.programDir = programDir;
    // With one unit a millimetre, coordinates in the objects read as millimetres, which is what
    // the tests put in and compare after loading.
    d.UnitsPerMm = 1;
    d.DefinitionHeight = heightCm;
    return d;
}

std::string Text(const char* cp1250) {
    return cp1250;
}

using DesignerWindow = DesignerTest;

// CurrentObject counts from 1 in drawing order, and 0 means no selection. The point (80, 60) lies
// in the boxes of both objects, and the one drawn later wins. The status panel shows the current
// position and the number of objects, here 0/2.
TEST_F(DesignerWindow, PressingOnOverlappingObjectsSelectsTheTopOne) {
    Open(DefinitionKind::Header, "Overlap");
    Draw("ButtonRect", {20, 20}, {120, 100});
    Draw("ButtonCircle", {60, 40}, {160, 110});
    ClickAt({30, 30});
    EXPECT_EQ(form_->CurrentObject(), 1u);
    ClickAt({80, 60});  // inside both
    EXPECT_EQ(form_->CurrentObject(), 2u);
    ClickAt({400, 50});
    EXPECT_EQ(form_->CurrentObject(), 0u);
    EXPECT_EQ(ToCp1250Lossy(Panel(3)), "Objekt\xF9: 0/2");
}

// A press selects within the box of an object widened by 1 + pen / 2, in whole numbers. With pen 3
// that is 2, so the line from (300, 100) to (200, 40) answers from 198 to 302 across and from 38
// to 102 down. The rows probe the last point inside and the first one outside. Both objects are
// drawn towards the upper left, so the box has to be put in order first.
TEST_F(DesignerWindow, LinesAndShapesInAnyDirectionSelectInsideTheirBoxAndWithinTheMargin) {
    Open(DefinitionKind::Header, "Margins");
    Draw("ButtonLine", {300, 100}, {200, 40});  // right to left, upwards
    ClickAt({250, 70});
    TypeSize("3");  // margin 1 + 3 / 2
    ASSERT_EQ(Obj(1).PenWidth, 3);
    Draw("ButtonRect", {600, 110}, {500, 50});  // from the bottom-right corner, the last pen
    ASSERT_EQ(Obj(2).PenWidth, 3);
    struct Row {
        const char* name;
        QPoint at;
        std::size_t selected;
    };
    const Row rows[] = {
        {"line: inside its box, far from the stroke", {210, 95}, 1},
        {"line: on the left margin", {198, 70}, 1},
        {"line: beyond the left margin", {197, 70}, 0},
        {"line: the bottom-right corner of the margin", {302, 102}, 1},
        {"line: beyond the right margin", {303, 70}, 0},
        {"rectangle: inside", {550, 80}, 2},
        {"rectangle: on the right margin", {602, 80}, 2},
        {"rectangle: beyond the right margin", {603, 80}, 0},
        {"rectangle: on the top margin", {550, 48}, 2},
        {"rectangle: beyond the top margin", {550, 47}, 0},
    };
    for (const Row& r : rows) {
        ClickAt(r.at);
        EXPECT_EQ(form_->CurrentObject(), r.selected) << r.name;
    }
}

// Deleting picks a neighbour as the new current object. With boxes starting at 20, 200 and 400,
// removing the first leaves 200 and 400 with position 2 current, which is the former third.
// Removing the second leaves 20 and 400 with position 1 current. With nothing left the position is
// 0.
TEST_F(DesignerWindow, DeletingTheFirstSecondOrOnlyObject) {
    struct Row {
        const char* name;
        int objects;
        QPoint select;
        std::size_t current;
        std::vector<int> left;  // X1 of the objects that remain
    };
    const Row rows[] = {
        {"the first of three: the third becomes current", 3, {50, 50}, 2, {200, 400}},
        {"the second of three: the first becomes current", 3, {250, 50}, 1, {20, 400}},
        {"the only one: none is current", 1, {50, 50}, 0, {}},
    };
    for (const Row& r : rows) {
        // Opening again destroys the former window without a save, so each row starts with an
        // empty definition of the same name.
        Open(DefinitionKind::Header, "Delete");
        for (int i = 0; i < r.objects; ++i)
            Draw("ButtonRect", {i == 0 ? 20 : 200 * i, 20}, {200 * i + 90, 80});
        ClickAt(r.select);
        Click("ButtonDel");
        EXPECT_EQ(form_->CurrentObject(), r.current) << r.name;
        std::vector<int> left;
        for (const auto& o : form_->Definition().objects) left.push_back(o->X1);
        EXPECT_EQ(left, r.left) << r.name;
        EXPECT_EQ(Enabled(Find("ButtonDel")), r.current != 0) << r.name;
        EXPECT_EQ(Enabled(Find("UpDownObj")), !r.left.empty()) << r.name;
    }
    // The Delete key of the window does the same.
    Open(DefinitionKind::Header, "DeleteKey");
    Draw("ButtonRect", {20, 20}, {90, 80});
    ClickAt({50, 50});
    QTest::keyClick(form_, Qt::Key_Delete);
    EXPECT_EQ(Count(), 0u);
}

// The X1 values stand for the objects, so their order shows the stacking, bottom first.
// ButtonVpred swaps an object with the next one above and ButtonVzad with the one below: moving
// the middle one gives 20, 420, 220. The selection goes with the object, from position 2 to 3 and,
// after two steps back, to 1.
TEST_F(DesignerWindow, StackingButtonsDoNothingAtTheEnds) {
    Open(DefinitionKind::Header, "Stack");
    for (int i = 0; i < 3; ++i) Draw("ButtonRect", {20 + 200 * i, 20}, {110 + 200 * i, 80});
    auto left = [this] {
        std::vector<int> x;
        for (const auto& o : form_->Definition().objects) x.push_back(o->X1);
        return x;
    };
    ClickAt({450, 50});  // the top one
    EXPECT_FALSE(Enabled(Find("ButtonVpred")));
    EXPECT_TRUE(Enabled(Find("ButtonVzad")));
    Click("ButtonVpred");
    EXPECT_EQ(left(), (std::vector<int>{20, 220, 420}));
    ClickAt({50, 50});  // the bottom one
    EXPECT_FALSE(Enabled(Find("ButtonVzad")));
    Click("ButtonVzad");
    EXPECT_EQ(left(), (std::vector<int>{20, 220, 420}));

    ClickAt({250, 50});
    Click("ButtonVpred");
    EXPECT_EQ(left(), (std::vector<int>{20, 420, 220}));
    EXPECT_EQ(form_->CurrentObject(), 3u);
    EXPECT_EQ(ToCp1250Lossy(Panel(3)), "Objekt\xF9: 3/3");
    Click("ButtonVzad");
    Click("ButtonVzad");
    EXPECT_EQ(left(), (std::vector<int>{220, 20, 420}));
    EXPECT_EQ(form_->CurrentObject(), 1u);
}

TEST_F(DesignerWindow, TheRubberBandAndTheSelectionFrameLieOverTheDrawing) {
    Open(DefinitionKind::Header, "Frames");
    auto* surface = Find<DesignSurface>("Image");
    Click("ButtonRect");
    QTest::mousePress(Image(), Qt::LeftButton, {}, {200, 90});
    QTest::mouseMove(Image(), {150, 60});
    QTest::mouseMove(Image(), {100, 30});
    // The band spans the first point and the pointer, whichever way the mouse went.
    ASSERT_TRUE(surface->Frame());
    // A QRect made from two points includes both, so the expected frame names the corners
    // themselves.
    EXPECT_EQ(*surface->Frame(), QRect(QPoint(100, 30), QPoint(200, 90)));
    QTest::mouseRelease(Image(), Qt::LeftButton, {}, {100, 30});
    Click("ButtonArrow");
    // The frame of the new object, its pen of 1 widening it by 1 on every side.
    ASSERT_TRUE(surface->Frame());
    EXPECT_EQ(*surface->Frame(), QRect(QPoint(99, 29), QPoint(201, 91)));
    QImage shown = Image()->grab().toImage();
    // The mask drops the alpha byte. A dot may be black or white, so the corner is checked for
    // either and the next pixel for being different.
    const QRgb corner = shown.pixel(99, 29) & 0xFFFFFF;
    EXPECT_TRUE(corner == 0 || corner == 0xFFFFFF);
    EXPECT_NE(shown.pixel(99, 29), shown.pixel(100, 29));  // dotted

    // Dragging moves the frame at once and the drawing on release.
    QTest::mousePress(Image(), Qt::LeftButton, {}, {150, 60});
    QTest::mouseMove(Image(), {300, 60});
    // The pointer went 150 to the right, from 150 to 300, so the frame's left side goes from 99 to
    // 249. The object's coordinates change with it, X2 from 100 to 250, and the repainted drawing
    // alone waits for the release.
    EXPECT_EQ(surface->Frame()->left(), 249);
    EXPECT_EQ(Obj(1).X2, 250);  // drawn from its bottom-right corner
    shown = Image()->grab().toImage();
    EXPECT_EQ(shown.pixel(100, 60) & 0xFFFFFF, 0u);  // the outline still where it was
    QTest::mouseRelease(Image(), Qt::LeftButton, {}, {300, 60});
    shown = Image()->grab().toImage();
    EXPECT_EQ(shown.pixel(100, 60) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown.pixel(250, 60) & 0xFFFFFF, 0u);
}

// Press and release at one point give a line whose ends coincide. It is kept as an object, saved
// with F2 and still there when the definition is opened again from the file.
TEST_F(DesignerWindow, AZeroLengthLineStaysInTheDefinition) {
    Open(DefinitionKind::Header, "Dot");
    Click("ButtonLine");
    ClickAt({50, 40});
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).X1, Obj(1).X2);
    EXPECT_EQ(Obj(1).Y1, Obj(1).Y2);
    EXPECT_EQ(form_->Tool(), kLineObject);  // the line tool stays for the next line
    QTest::keyClick(form_, Qt::Key_F2);
    EXPECT_FALSE(form_->Definition().Modified);
    Open(DefinitionKind::Header, "Dot");
    EXPECT_EQ(Count(), 1u);
}

// The range goes with the kind of object: a picture's scale stops at 500 %, a line's pen runs from
// 1 to 20. At 500 % the picture is 40 x 5 = 200 pixels wide, so X2 is 100 + 200 = 300.
TEST_F(DesignerWindow, TheSizeFieldIsLimitedToTheRangeOfTheObject) {
    Open(DefinitionKind::Header, "Sizes");
    const std::string picture = ProgramFile("logo.bmp");
    WriteBmp(picture, 40, 20);
    AnswerPictureDialog(picture);
    Click("ButtonBmp");
    ASSERT_TRUE(answered_);
    EXPECT_EQ(form_->Tool(), kPictureObject);
    ClickAt({100, 30});
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(form_->Tool(), 0);
    EXPECT_EQ(Obj(1).ScalePercent, 100);
    EXPECT_EQ(Obj(1).X2, 140);  // its natural size
    EXPECT_EQ(ToCp1250Lossy(Find<QLabel>("Label1")->text()), "Velikost v %");

    TypeSize("700");
    EXPECT_EQ(Obj(1).ScalePercent, 500);
    EXPECT_EQ(Obj(1).X2, 300);
    // After Return the field shows the limited value in place of the typed 700.
    QTest::keyClick(Find("SpinEdit1"), Qt::Key_Return);
    EXPECT_EQ(Find<QLineEdit>("SpinEdit1")->text(), "500");

    Draw("ButtonLine", {300, 20}, {400, 20});
    TypeSize("0");
    EXPECT_EQ(Obj(2).PenWidth, 1);
    EXPECT_EQ(ToCp1250Lossy(Find<QLabel>("Label1")->text()), "Tlou\x9A\x9Dka");
    TypeSize("25");
    EXPECT_EQ(Obj(2).PenWidth, 20);
    TypeSize("x");
    EXPECT_EQ(Obj(2).PenWidth, 20);
    ASSERT_FALSE(notifier_.shown.empty());
    EXPECT_EQ(notifier_.shown.back().first, Notifier::Kind::Error);

    // Filling the field for a newly selected object is no change.
    QTest::keyClick(form_, Qt::Key_F2);
    ASSERT_FALSE(form_->Definition().Modified);
    ClickAt({120, 35});
    EXPECT_EQ(form_->CurrentObject(), 1u);
    EXPECT_EQ(Find<QLineEdit>("SpinEdit1")->text(), "500");
    EXPECT_FALSE(form_->Definition().Modified);
}

// Entries are limited and not refused: a full header to 10 cm, a banner to 6, a classic header to
// 12, and a negative one to 0. A comma and a point both work as the decimal sign. Each height is
// then compared with the surface, as in 4.5 cm = 45 mm x 6.4 = 288 pixels.
TEST_F(DesignerWindow, TheSizeDialogLimitsTheHeightByKindAndEdition) {
    struct Row {
        const char* name;
        DefinitionKind kind;
        Edition edition;
        const char* typed;
        double height;
    };
    const Row rows[] = {
        {"header 12.5 cm with a decimal comma", DefinitionKind::Header, Edition::Full, "12,5", 10},
        {"header 12.5 cm with a decimal point", DefinitionKind::Header, Edition::Full, "12.5", 10},
        {"banner 7 cm", DefinitionKind::Banner, Edition::Full, "7", 6},
        {"footer, a negative entry", DefinitionKind::Footer, Edition::Full, "-2", 0},
        {"footer 4.5 cm", DefinitionKind::Footer, Edition::Full, "4,5", 4.5},
        {"classic header 12.5 cm", DefinitionKind::Header, Edition::Classic, "12,5", 12},
    };
    for (const Row& r : rows) {
        Open(r.kind, "Size", r.edition);
        AnswerSizeDialog(r.typed);
        Click("ButtonLen");
        ASSERT_TRUE(answered_) << r.name;
        EXPECT_DOUBLE_EQ(form_->Definition().DefinitionHeight, r.height) << r.name;
        EXPECT_TRUE(form_->Definition().Modified) << r.name;
        EXPECT_EQ(Image()->height(), qRound(r.height * 10 * 6.4)) << r.name;
        // The window height is the sum of its parts where the surface leaves more than 100 pixels
        // of the screen free. On the 800 pixel screen 10 cm, which is 640, qualifies and 12 cm,
        // which is 768, does not.
        if (Image()->height() + 100 < form_->screen()->availableGeometry().height()) {
            EXPECT_EQ(form_->height(),
                      Find("ToolBar")->height() + Image()->height() + Find("StatusBar1")->height())
                << r.name;
        }
    }
    Open(DefinitionKind::Header, "Size");
    AnswerSizeDialog("abc");
    Click("ButtonLen");
    EXPECT_DOUBLE_EQ(form_->Definition().DefinitionHeight, 2.0);
    EXPECT_FALSE(form_->Definition().Modified);
    // One message in all also shows that the limited entries above were taken without a message.
    ASSERT_EQ(notifier_.shown.size(), 1u);
    EXPECT_EQ(notifier_.shown[0].first, Notifier::Kind::Error);
}

TEST_F(DesignerWindow, EmptyTextsPlaceNothingAndEditingToEmptyDeletes) {
    Open(DefinitionKind::Header, "Texts");
    // Even with an alignment chosen, which would add a mark to a text, an empty entry counts as no
    // text and leaves the selection tool on.
    AnswerTextDialog("", "RadioButtonRight");
    Click("ButtonTxt");
    ASSERT_TRUE(answered_);
    EXPECT_EQ(form_->Tool(), 0);
    ClickAt({100, 50});
    EXPECT_EQ(Count(), 0u);

    AnswerTextDialog("Hello");
    Click("ButtonTxt");
    EXPECT_EQ(form_->Tool(), kTextObject);
    ClickAt({100, 40});
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).Text, "Hello");
    EXPECT_EQ(Obj(1).X1, 100);
    EXPECT_EQ(Obj(1).Colour, kWindowTextColor);
    EXPECT_EQ(form_->Tool(), 0);
    EXPECT_TRUE(Enabled(Find("ButtonTxt2")));

    // A double click on the text opens it for editing.
    AnswerTextDialog("");
    QTest::mouseDClick(Image(), Qt::LeftButton, {}, QPoint(105, 45));
    EXPECT_TRUE(answered_);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(form_->CurrentObject(), 0u);
    ClickAt({600, 50});  // the next press is an ordinary one again
    EXPECT_EQ(form_->CurrentObject(), 0u);
}

// The press at 400 sets the right edge of the text, and the byte 1 at its end stores the
// alignment. A longer text or a larger font must then grow to the left. Widths depend on the font
// at hand, so X1 is compared with its earlier value and not with a number.
TEST_F(DesignerWindow, ARightAlignedTextKeepsItsRightEdge) {
    Open(DefinitionKind::Header, "Right");
    AnswerTextDialog("abc", "RadioButtonRight");
    Click("ButtonTxt");
    ClickAt({400, 40});
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).Text, Text("abc\x01"));
    EXPECT_EQ(Obj(1).X2, 400);
    const int shortLeft = Obj(1).X1;
    EXPECT_LT(shortLeft, 400);
    EXPECT_EQ(ToCp1250Lossy(Panel(4)).find("  (zprava)") != std::string::npos, true);

    AnswerTextDialog("abc and more", "RadioButtonRight");
    Click("ButtonTxt2");
    EXPECT_EQ(Obj(1).Text, Text("abc and more\x01"));
    EXPECT_EQ(Obj(1).X2, 400);
    EXPECT_LT(Obj(1).X1, shortLeft);

    TypeSize("20");
    EXPECT_EQ(Obj(1).FontSize, 20);
    EXPECT_EQ(Obj(1).X2, 400);
}

TEST_F(DesignerWindow, ArrowsMoveByOnePixelAndKeysInTheSizeFieldStayThere) {
    Open(DefinitionKind::Header, "Keys");
    Draw("ButtonRect", {100, 30}, {200, 90});
    ClickAt({150, 60});
    // Saving clears Modified, so the flag checked after the four arrow keys comes from them,
    // although they bring the object back to where it was.
    QTest::keyClick(form_, Qt::Key_F2);
    QTest::keyClick(form_, Qt::Key_Right);
    EXPECT_EQ(Obj(1).X1, 101);
    EXPECT_EQ(Obj(1).X2, 201);
    QTest::keyClick(form_, Qt::Key_Down);
    EXPECT_EQ(Obj(1).Y1, 31);
    QTest::keyClick(form_, Qt::Key_Left);
    QTest::keyClick(form_, Qt::Key_Up);
    EXPECT_EQ(Obj(1).X1, 100);
    EXPECT_EQ(Obj(1).Y2, 90);
    EXPECT_TRUE(form_->Definition().Modified);

    auto* field = Find<QLineEdit>("SpinEdit1");
    QTest::mouseClick(field, Qt::LeftButton);
    // Home puts the caret before the single digit, so Delete removes it. Had the key reached the
    // window, it would have deleted the object, hence the check of Count.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).PenWidth, 1);  // an empty field counts as 0, limited to 1
    QTest::keyClicks(field, "5");
    QTest::keyClick(field, Qt::Key_Up);  // steps the field as its arrows do
    EXPECT_EQ(Obj(1).PenWidth, 6);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form_);
    EXPECT_EQ(form_->Tool(), 0);
}

TEST_F(DesignerWindow, EscapeLeavesAPlacingToolFirstAndThenCloses) {
    Open(DefinitionKind::Header, "Esc");
    Click("ButtonRectR");
    EXPECT_EQ(form_->Tool(), kRoundRectObject);
    QTest::keyClick(form_, Qt::Key_Escape);
    EXPECT_EQ(form_->Tool(), 0);
    EXPECT_TRUE(form_->isVisible());
    QTest::keyClick(form_, Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(notifier_.asked.empty());  // nothing had changed
}

// Closing with a changed definition asks first. Cancel keeps the window and its changes, No closes
// without writing a file, and Yes writes it and closes. The second window starts empty, since the
// first one left no file.
TEST_F(DesignerWindow, TheCloseQueryKeepsTheWindowOnCancelAndSavesOnYes) {
    Open(DefinitionKind::Footer, "Close");
    Draw("ButtonRect", {100, 30}, {200, 90});
    notifier_.answers = {Notifier::Answer::Cancel};
    form_->close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_TRUE(form_->Definition().Modified);
    EXPECT_EQ(Count(), 1u);
    ASSERT_EQ(notifier_.asked.size(), 1u);
    EXPECT_EQ(notifier_.asked[0], "Chcete ulo\x9Eit proveden\xE9 zm\xECny ?");

    notifier_.answers = {Notifier::Answer::No};
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(FileExists(ProgramFile("Close.PA2")));

    Open(DefinitionKind::Footer, "Close");
    Draw("ButtonRect", {100, 30}, {200, 90});
    notifier_.answers = {Notifier::Answer::Yes};
    form_->close();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(FileExists(ProgramFile("Close.PA2")));
}

// The first save succeeds and its bytes are kept in before. The second one has to fail with the
// old file intact, Modified still set and a message that names the path. Closing with Yes runs
// into the same failure, so the window must stay open with both objects.
TEST_F(DesignerWindow, ASaveThatFailsNamesTheFileAndKeepsWindowChangesAndOldFile) {
    Open(DefinitionKind::Header, "Locked");
    Draw("ButtonRect", {100, 30}, {200, 90});
    QTest::keyClick(form_, Qt::Key_F2);
    const std::string path = ProgramFile("Locked.HL2");
    const auto before = ReadFileBytes(path);
    ASSERT_TRUE(before);
    Draw("ButtonRect", {300, 30}, {400, 90});
    // A program directory that cannot be written. Root writes there anyway; for root a limit on
    // the size of the files it writes makes every save fail the same way.
    ASSERT_EQ(chmod(program_.path().c_str(), 0555), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    if (geteuid() == 0) {
        rlimit small = unlimited;
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    QTest::keyClick(form_, Qt::Key_F2);
    ASSERT_EQ(notifier_.shown.size(), 1u);
    EXPECT_EQ(notifier_.shown[0].first, Notifier::Kind::Error);
    EXPECT_NE(notifier_.shown[0].second.find(path), std::string::npos) << notifier_.shown[0].second;
    EXPECT_TRUE(form_->Definition().Modified);
    EXPECT_EQ(ReadFileBytes(path), before);

    notifier_.answers = {Notifier::Answer::Yes};
    form_->close();
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(Count(), 2u);
    // The limit holds for the whole process and the mode stays on the directory, so both are put
    // back for the tests and the clean-up that follow.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    chmod(program_.path().c_str(), 0755);
}

// The fixed seed gives the same bytes on every run. The file holds six records of 279 bytes and
// 100 bytes of a broken seventh; the first record carries the height and the other five can each
// give one object, so at most 5 may come through.
TEST_F(DesignerWindow, ADamagedFileOpensWithWhatCouldBeRead) {
    std::mt19937 random(15);
    std::string bytes(279 * 6 + 100, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    for (int record = 1; record < 6; ++record)
        bytes[279 * record + 30] = static_cast<char>(1 + record % 6);  // every object type
    bytes[6] = static_cast<char>(0x88);                                // a height of a few cm
    ASSERT_TRUE(WriteFileBytes(ProgramFile("Damaged.HL2"), bytes));
    Open(DefinitionKind::Header, "Damaged");
    EXPECT_LE(Count(), 5u);
    EXPECT_GT(Image()->height(), 0);
    // Every object that came through can be selected, moved and saved.
    for (std::size_t i = 1; i <= Count(); ++i) {
        // Random coordinates may lie off the surface or under another object, so what gets
        // selected is not checked; the window has to get through it.
        ClickAt({Obj(i).X1, Obj(i).Y1});
        QTest::keyClick(form_, Qt::Key_Right);
    }
    QTest::keyClick(form_, Qt::Key_F2);
    EXPECT_TRUE(form_->isVisible());
}

// Each picture is refused when it is chosen, so the tool goes back to selection and a press places
// nothing. The three messages are told apart by a fragment of their text.
TEST_F(DesignerWindow, PicturesThatCannotBeKeptAreRefusedWithTheirOwnMessages) {
    Open(DefinitionKind::Header, "Refused");
    const std::string metafile = ProgramFile("drawing.emf");
    ASSERT_TRUE(WriteFileBytes(metafile, std::string(64, '\x01')));
    std::string deep = program_.path();
    while (deep.size() < 200) deep += "a-rather-long-folder-name/";
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "logo.bmp";
    WriteBmp(longPath, 8, 8);
    const std::string foreign = ProgramFile("\xD0\xB6urnal.bmp");  // a Cyrillic letter
    WriteBmp(foreign, 8, 8);
    struct Row {
        const char* name;
        std::string path;
        std::string message;
    };
    const Row rows[] = {
        {"a metafile that cannot be decoded here", metafile, "nelze na\xE8\xEDst"},
        {"a path of more than 200 characters", longPath, "del\x9A\xED ne\x9E 200 znak\xF9"},
        {"a path outside code page 1250", foreign, "obsahuje znaky"},
    };
    for (const Row& r : rows) {
        notifier_.shown.clear();
        AnswerPictureDialog(r.path);
        Click("ButtonBmp");
        ASSERT_TRUE(answered_) << r.name;
        EXPECT_EQ(form_->Tool(), 0) << r.name;
        ASSERT_EQ(notifier_.shown.size(), 1u) << r.name;
        EXPECT_NE(notifier_.shown[0].second.find(r.message), std::string::npos)
            << r.name << ": " << notifier_.shown[0].second;
        // The fragment means "was not found": the file is there, so that reason would be
        // misleading.
        EXPECT_EQ(notifier_.shown[0].second.find("nebyl nalezen"), std::string::npos) << r.name;
        ClickAt({50, 50});
        EXPECT_EQ(Count(), 0u) << r.name;
    }
}

TEST_F(DesignerWindow, ThePictureDialogOffersItsSixFiltersAndCancelLeavesThePictureTool) {
    Open(DefinitionKind::Header, "Filters");
    QStringList captions;
    // The handler runs inside the click on ButtonBmp, while captions is still in scope. Without
    // the combo box the list stays empty and the comparison fails.
    OnNextModal([&captions](QDialog* dialog) {
        if (auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            for (int i = 0; i < types->count(); ++i) captions << types->itemText(i);
        dialog->reject();
    });
    Click("ButtonBmp");
    const QStringList expected = {
        FromCp1250("Obr\xE1zky (*.jpg; *.jpeg; *.bmp; *.ico; *.emf; *.wmf)"),
        FromCp1250("Obr\xE1zky JPEG (*.jpg; *.jpeg)"),
        "Bitmapy (*.bmp)",
        "Ikony (*.ico)",
        "Enhanced Metafiles (*.emf)",
        "Metafiles (*.wmf)",
    };
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(form_->Tool(), 0);
    EXPECT_TRUE(Find<QToolButton>("ButtonArrow")->isChecked());
}

TEST_F(DesignerWindow, ThePictureDialogShowsEveryFilesSizeTypeAndDateWhole) {
    // The file dialog as on its first use: without the column widths it keeps between uses.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog"));
    Open(DefinitionKind::Header, "Columns");
    WriteBmp(ProgramFile("Logo firmy na fakturu a dodac\xC3\xAD list.bmp"), 400, 300);
    WriteBmp(ProgramFile("razitko.bmp"), 40, 20);
    OnNextModal([](QDialog* dialog) {
        auto* files = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(files, nullptr);
        // The file model reads the directory in the background, so the wait goes on until both
        // files are listed and the first has its type text in column 2.
        ASSERT_TRUE(WaitFor([&] {
            return files->model()->rowCount(files->rootIndex()) == 2 &&
                   !files->model()->index(0, 2, files->rootIndex()).data().toString().isEmpty();
        }));
        QApplication::processEvents();
        // Each cell's text fits its column, with the room the cell keeps on either side.
        const QHeaderView* header = files->header();
        const QFontMetrics metrics(files->font());
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column)) continue;
            for (int row = 0; row < 2; ++row) {
                const QString text =
                    files->model()->index(row, column, files->rootIndex()).data().toString();
                EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text) + 6)
                    << text.toStdString();
            }
        }
        EXPECT_GT(header->sectionSize(0), 0);
        dialog->reject();
    });
    Click("ButtonBmp");
}

TEST_F(DesignerWindow, ClassicPicturesPrintOnePixelAPrinterDotAndKeepTheirLabel) {
    // The window is built by hand because Context does not set the printer's page width. form_ and
    // owned_ are still filled, so the helpers and TearDown work as usual.
    parent_ = std::make_unique<QWidget>();
    parent_->setScreen(ScreenNamed("wide"));
    DesignerContext context = Context(Edition::Classic);
    context.printerPageWidth = 4800;  // 1280 pixels of surface
    owned_ = std::make_unique<THForm>(context, parent_.get());
    form_ = owned_.get();
    form_->OpenDesigner(DefinitionKind::Header, "Classic");
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    const std::string picture = ProgramFile("logo.bmp");
    WriteBmp(picture, 40, 20);
    AnswerPictureDialog(picture);
    Click("ButtonBmp");
    ClickAt({100, 30});
    ASSERT_EQ(Count(), 1u);
    // 1280 surface pixels for 4800 printer dots make 26.7 %, rounded to 27.
    EXPECT_EQ(Obj(1).ScalePercent, 27);
    EXPECT_EQ(ToCp1250Lossy(Find<QLabel>("Label1")->text()), "Velikost ");
}

// The 64 bytes are no metafile, so the picture cannot be decoded, but the object has to keep its
// path and native size through opening, moving and saving. At 6.4 pixels a millimetre it starts at
// 10 x 6.4 = 64 across and 2 x 6.4 = 12.8, so 13, down, and is 30 x 6.4 = 192 wide.
TEST_F(DesignerWindow, AMetafileFromAUsersFileSurvivesAndShowsAsAPlaceholder) {
    const std::string metafile = ProgramFile("seal.wmf");
    ASSERT_TRUE(WriteFileBytes(metafile, std::string(64, '\x02')));
    GraphicDefinition stored = Stored(DefinitionKind::Header, program_.path(), 3.0);
    auto picture = std::make_unique<TPaintObj>();
    picture->ObjType = kPictureObject;
    picture->Text = metafile;
    picture->X1 = 10;
    picture->Y1 = 2;
    picture->ScalePercent = 100;
    picture->NativeWidth = 30;
    picture->NativeHeight = 10;
    stored.objects.push_back(std::move(picture));
    stored.DefinitionName = "Seal";
    ASSERT_TRUE(stored.SaveDefinition());

    Open(DefinitionKind::Header, "Seal");
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(Obj(1).X1, 64);
    EXPECT_EQ(Obj(1).X2, 64 + 192);
    const QImage shown = Image()->grab().toImage();
    // This point is three quarters across and half way down the 192 x 64 box, where the
    // placeholder's grey shows. The next one lies outside the picture and is plain surface.
    EXPECT_EQ(shown.pixelColor(64 + 144, 13 + 32).rgb() & 0xFFFFFF, 0xF3F3F3u);
    EXPECT_EQ(shown.pixelColor(20, 100).rgb() & 0xFFFFFF, 0xFFFFFFu);

    ClickAt({100, 30});
    QTest::keyClick(form_, Qt::Key_Right);
    QTest::keyClick(form_, Qt::Key_F2);
    GraphicDefinition again = Stored(DefinitionKind::Header, program_.path(), 0);
    ASSERT_TRUE(again.LoadDefinition("Seal"));
    ASSERT_EQ(again.objects.size(), 1u);
    EXPECT_EQ(again.objects[0]->Text, metafile);
    EXPECT_EQ(again.objects[0]->NativeWidth, 30);
    EXPECT_EQ(again.objects[0]->NativeHeight, 10);
    EXPECT_EQ(again.objects[0]->X1, 10);  // 65 pixels are 10.2 mm
}

// The arrows keep a position of their own: a press selects it and then steps. From 3, four presses
// down select 3, 2, 1 and, after the wrap, 3, leaving 2. The two presses up then select 2 and 3.
TEST_F(DesignerWindow, TheObjectArrowsSelectThePositionShownBeforeTheyStep) {
    Open(DefinitionKind::Header, "Arrows");
    for (int i = 0; i < 3; ++i) Draw("ButtonRect", {20 + 200 * i, 20}, {110 + 200 * i, 80});
    ClickAt({1000, 50});
    auto* arrows = Find<UpDownArrows>("UpDownObj");
    std::vector<std::size_t> selected;
    for (QToolButton* b : {arrows->DownButton(), arrows->DownButton(), arrows->DownButton(),
                           arrows->DownButton(), arrows->UpButton(), arrows->UpButton()}) {
        QTest::mouseClick(b, Qt::LeftButton);
        selected.push_back(form_->CurrentObject());
    }
    EXPECT_EQ(selected, (std::vector<std::size_t>{3, 2, 1, 3, 2, 3}));

    // With a placing tool the arrows select nothing.
    Click("ButtonLine");
    QTest::mouseClick(arrows->UpButton(), Qt::LeftButton);
    EXPECT_EQ(form_->CurrentObject(), 3u);
    EXPECT_EQ(form_->Tool(), kLineObject);
}

// Cell 15 is white, the fill of a new shape; cells 9 and 12 are red and blue. ButtonNoCol and the
// grid mirror one colour: with none, the button shows X and the grid marks -1, and a press in the
// grid clears the X again.
TEST_F(DesignerWindow, ColoursAndTransparency) {
    Open(DefinitionKind::Header, "Colours");
    Draw("ButtonRect", {100, 30}, {200, 90});
    EXPECT_EQ(Obj(1).Colour, kWhite);
    auto* grid = Find<ColorGrid>("ColorGrid1");
    EXPECT_EQ(grid->Marked(), 15);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(9).center());
    EXPECT_EQ(Obj(1).Colour, Hex(0xFF0000));
    EXPECT_TRUE(form_->Definition().Modified);
    Click("ButtonNoCol");
    EXPECT_EQ(Obj(1).Colour, kNoColor);
    EXPECT_EQ(Find<QToolButton>("ButtonNoCol")->text(), "X");
    EXPECT_EQ(grid->Marked(), -1);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(12).center());
    EXPECT_EQ(Obj(1).Colour, Hex(0x0000FF));
    EXPECT_EQ(Find<QToolButton>("ButtonNoCol")->text(), "");
    // The surface shows the blue fill.
    const QImage shown = Image()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 60), QColor(0, 0, 255));
}

TEST_F(DesignerWindow, ClearingEverythingAsksFirst) {
    // Queued before Open, because the dialog appears while Open waits for the window.
    AnswerSizeDialog("3", "5");  // a new graphic element asks for its size first
    Open(DefinitionKind::GraphicElement, "Clear");
    ASSERT_TRUE(QTest::qWaitFor([this] { return answered_; }));
    Draw("ButtonRect", {10, 10}, {50, 50});
    Draw("ButtonRect", {60, 10}, {90, 50});
    notifier_.answers = {Notifier::Answer::No};
    Click("ButtonClear");
    EXPECT_EQ(Count(), 2u);
    ASSERT_EQ(notifier_.asked.size(), 1u);
    EXPECT_EQ(notifier_.asked[0], "Chcete smazat cel\xFD grafick\xFD prvek ?");
    notifier_.answers = {Notifier::Answer::Yes};
    Click("ButtonClear");
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(form_->CurrentObject(), 0u);
    EXPECT_EQ(ToCp1250Lossy(Panel(3)), "Objekt\xF9: 0/0");
    EXPECT_FALSE(Enabled(Find("UpDownObj")));
}

// A new line takes the pen and colour last used, here 4 and red. A new shape takes the width but a
// white fill, and it also resets the line colour to black while the width stays 4.
TEST_F(DesignerWindow, NewLinesTakeTheLastPenAndNewShapesAreFilledWhite) {
    Open(DefinitionKind::Header, "Pens");
    Draw("ButtonLine", {10, 10}, {100, 10});
    EXPECT_EQ(Obj(1).Colour, kBlack);
    EXPECT_EQ(Obj(1).PenWidth, 1);
    ClickAt({50, 10});
    TypeSize("4");
    auto* grid = Find<ColorGrid>("ColorGrid1");
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(9).center());
    Draw("ButtonLine", {10, 50}, {100, 50});
    EXPECT_EQ(Obj(2).Colour, Hex(0xFF0000));
    EXPECT_EQ(Obj(2).PenWidth, 4);
    Draw("ButtonRect", {200, 20}, {300, 80});
    EXPECT_EQ(Obj(3).Colour, kWhite);
    EXPECT_EQ(Obj(3).PenWidth, 4);
    Draw("ButtonLine", {10, 90}, {100, 90});
    EXPECT_EQ(Obj(4).Colour, kBlack);  // a shape's outline is black
    EXPECT_EQ(Obj(4).PenWidth, 4);
}

// Positions are shown in millimetres with one decimal, at 6.4 pixels each: 100 / 6.4 = 15.6 and 50
// / 6.4 = 7.8. The rectangle from (64, 32) to (128, 64) is 10.0:5.0 to 20.0:10.0, so 10.0 wide and
// 5.0 high.
TEST_F(DesignerWindow, CaptionsAndStatusBar) {
    Open(DefinitionKind::Header, "Firma");
    EXPECT_EQ(ToCp1250Lossy(form_->windowTitle()), "Hlavi\xE8ka str\xE1nky  [Firma]");
    EXPECT_EQ(ToCp1250Lossy(Find("ButtonLen")->toolTip()), "Zm\xECna velikosti hlavi\xE8ky");
    EXPECT_EQ(ToCp1250Lossy(Find("ButtonBmp")->toolTip()), "Vlo\x9Eit obr\xE1zek");
    EXPECT_EQ(ToCp1250Lossy(Panel(2)), "V\xFD\x9Aka hlavi\xE8ky: 2.0 cm");
    QTest::mouseMove(Image(), {100, 50});
    EXPECT_EQ(Panel(1), " 15.6 : 7.8 mm");
    Draw("ButtonRect", {64, 32}, {128, 64});
    // The literal is split because the e that follows would be read as a further digit of the hex
    // escape.
    EXPECT_EQ(ToCp1250Lossy(Panel(4)),
              "R\xE1me\xE8"
              "ek [10.0:5.0, 20.0:10.0, \x9A\xED\xF8ka: 10.0, v\xFD\x9Aka: 5.0] mm");
    EXPECT_FALSE(Enabled(Find("ButtonTxt2")));

    AnswerSizeDialog("3", "5", false);
    Open(DefinitionKind::GraphicElement, "Razitko", Edition::Classic);
    ASSERT_TRUE(QTest::qWaitFor([this] { return answered_; }));
    EXPECT_EQ(ToCp1250Lossy(form_->windowTitle()), "Grafick\xFD prvek [Razitko]");
    EXPECT_EQ(ToCp1250Lossy(Panel(2)), "Velikost gr.prvku: 5.0x3.0 cm");
}

// 1280 pixels for a page of 200 mm give 6.4 a millimetre, and the 2 cm of a new header 20 x 6.4 =
// 128. The stored element is 62 x 6.4 = 396.8, so 397 pixels plus 4 wide and 224 high; as it
// exists already, no size dialog is answered here.
TEST_F(DesignerWindow, TheSurfaceIsExactlyAsLargeAsTheDefinition) {
    Open(DefinitionKind::Header, "Layout");
    EXPECT_DOUBLE_EQ(form_->Definition().UnitsPerMm, 6.4);
    EXPECT_EQ(form_->width(), 1280);
    EXPECT_EQ(Image()->width(), 1280);
    EXPECT_EQ(Image()->height(), 128);
    EXPECT_EQ(form_->height(),
              Find("ToolBar")->height() + Image()->height() + Find("StatusBar1")->height());

    // A graphic element is as wide as it is, plus four pixels, at the same scale.
    GraphicDefinition stored = Stored(DefinitionKind::GraphicElement, program_.path(), 3.5);
    stored.DefinitionWidth = 6.2;
    stored.DefinitionName = "Stamp";
    ASSERT_TRUE(stored.SaveDefinition());
    Open(DefinitionKind::GraphicElement, "Stamp");
    EXPECT_DOUBLE_EQ(form_->Definition().UnitsPerMm, 6.4);
    EXPECT_EQ(Image()->width(), qRound(62 * 6.4) + 4);
    EXPECT_EQ(Image()->height(), qRound(35 * 6.4));
}

TEST_F(DesignerWindow, TheToolbarLaysItsRightPartOutFromRightToLeft) {
    struct Row {
        const char* name;
        const char* screen;
        double scale;
        int rows;
        int gap;
    };
    const Row rows[] = {
        {"96 dpi, wide: one row", "wide", 0.8, 1, 20},
        {"96 dpi, narrow: two rows", "narrow", 0.8, 2, 8},
        {"120 dpi, wide: one row", "design", 1.0, 1, 20},
        {"120 dpi, narrow: two rows of 120 x 28", "small120", 1.0, 2, 8},
    };
    for (const Row& r : rows) {
        Open(DefinitionKind::Header, "Toolbar", Edition::Full, r.screen);
        // Sizes are meant for 120 dpi, so 96 dpi scales them by 96 / 120 = 0.8 and rounds each
        // one: 28 becomes 22.4 and then 22.
        auto s = [&r](int pixels) { return qRound(pixels * r.scale); };
        auto* grid = Find<ColorGrid>("ColorGrid1");
        EXPECT_EQ(grid->Rows(), r.rows) << r.name;
        // Each piece is placed from the left edge of its right neighbour: grid, ButtonNoCol,
        // UpDown1, SpinEdit1. The single pixel before UpDown1 is not scaled.
        EXPECT_EQ(grid->x() + grid->width(), form_->width() - s(7)) << r.name;
        if (r.rows == 2) {
            EXPECT_EQ(grid->size(), QSize(s(120), s(28))) << r.name;
            EXPECT_EQ(grid->y(), s(4)) << r.name;
        }
        auto* noCol = Find("ButtonNoCol");
        EXPECT_EQ(noCol->x() + noCol->width(), grid->x() - s(4)) << r.name;
        auto* upDown = Find("UpDown1");
        EXPECT_EQ(upDown->x() + upDown->width(), noCol->x() - s(r.gap)) << r.name;
        auto* field = Find("SpinEdit1");
        EXPECT_EQ(field->x() + field->width(), upDown->x() - 1) << r.name;
        EXPECT_EQ(Find("ButtonArrow")->width(), s(28)) << r.name;
        EXPECT_EQ(Find("ToolBar")->height(), s(36)) << r.name;
    }
}

TEST_F(DesignerWindow, ANewGraphicElementAsksForItsSizeAtOnce) {
    AnswerSizeDialog("4", "6");
    Open(DefinitionKind::GraphicElement, "Fresh");
    EXPECT_TRUE(QTest::qWaitFor([this] { return answered_; }));
    QTest::qWait(20);
    EXPECT_DOUBLE_EQ(form_->Definition().DefinitionHeight, 4);
    EXPECT_DOUBLE_EQ(form_->Definition().DefinitionWidth, 6);
    EXPECT_EQ(Image()->width(), qRound(60 * 6.4) + 4);
    // The size given at the start counts as a change still to be saved.
    EXPECT_TRUE(form_->Definition().Modified);
}

// The job works at 4800 / 180 = 26.7 units a millimetre and the designer at 6.4. If the two shared
// a scale, the rectangle drawn after the job would be saved at 192 / 26.7 = 7.2 mm and not at 30.
TEST_F(DesignerWindow, AJobThatRunsMeanwhileDoesNotMoveTheSavedCoordinates) {
    Open(DefinitionKind::Header, "Meanwhile");
    Draw("ButtonRect", {64, 32}, {128, 64});
    QTest::keyClick(form_, Qt::Key_F2);
    // A job prints the header on a page of another width while the designer stays open.
    OutputPage page;
    page.pageWidth = 4800;
    page.pageHeight = 7000;
    page.pageWidthMm = 180;
    page.programDir = program_.path();
    RecordingCanvas canvas;
    Rect last;
    EXPECT_DOUBLE_EQ(
        DrawDefinition(page, DefinitionKind::Header, "Meanwhile", 0, 0, false, canvas, last), 2.0);
    Draw("ButtonRect", {192, 32}, {256, 64});
    QTest::keyClick(form_, Qt::Key_F2);
    GraphicDefinition again = Stored(DefinitionKind::Header, program_.path(), 0);
    ASSERT_TRUE(again.LoadDefinition("Meanwhile"));
    ASSERT_EQ(again.objects.size(), 2u);
    EXPECT_EQ(again.objects[1]->X1, 30);  // 192 pixels at 6.4 a millimetre
    EXPECT_EQ(again.objects[1]->X2, 40);
}

}  // namespace
}  // namespace tisk::test
