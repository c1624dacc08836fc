// The designer on a real X server (Xvfb on a free display) with a window manager: the keyboard
// focus moves as the user clicks, keys go where the focus is, and the frames hold their titles.
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "designer_fixture.h"
#include "window_frame.h"
#include "xvfb.h"

namespace tisk::test {
namespace {

bool g_display = false;
bool g_windowManager = false;

// The title bar that the window manager drew above `window`, as it is on the screen.
QImage TitleBar(QWidget* window) {
    const QRect frame = FrameOnScreen(window);
    const QRect client = window->geometry();
    return window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), client.y() - frame.y())
        .toImage();
}

// The pixels of a title bar that differ from their row's most common colour: the letters of the
// title, its icon and its buttons.
int InkOf(const QImage& bar) {
    int ink = 0;
    for (int y = 0; y < bar.height(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < bar.width(); ++x) ++counts[bar.pixel(x, y)];
        int most = 0;
        for (const auto& entry : counts) most = std::max(most, entry.second);
        ink += bar.width() - most;
    }
    return ink;
}

// Waits until `window` is framed and, as far as the window manager lets it, active; then gives
// its title bar's ink once the frame is painted (an active title has a shadow).
int TitleInk(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(WaitFor([&] { return FrameOnScreen(window).y() < window->geometry().y(); }))
        << window->windowTitle().toStdString();
    WaitFor([&] { return window->isActiveWindow(); });
    // The frame is painted after it is mapped; two equal grabs in a row are the finished one.
    int ink = -1;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        const int now = InkOf(TitleBar(window));
        if (now == ink) break;
        ink = now;
    }
    return ink;
}

class OnX11 : public DesignerTest {
  protected:
    void SetUp() override {
        if (!g_display) GTEST_SKIP() << "no Xvfb display";
        DesignerTest::SetUp();
    }
    // A key as the window system delivers it: to the widget that has the focus.
    void Press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
};

TEST_F(OnX11, KeysGoWhereTheFocusIs) {
    Open(DefinitionKind::Header, "Focus");
    Draw("ButtonRect", {100, 30}, {200, 90});
    ClickAt({150, 60});
    EXPECT_EQ(QApplication::focusWidget(), form_);
    Press(Qt::Key_Right);
    EXPECT_EQ(Obj(1).X1, 101);

    // In the size field Delete edits the field; Esc gives the focus back to the window, where
    // Delete deletes the object.
    auto* field = Find<QLineEdit>("SpinEdit1");
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_End);
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Count(), 1u);
    Press(Qt::Key_Escape);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form_);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Count(), 0u);

    // The tool buttons leave the focus with the window.
    Click("ButtonLine");
    EXPECT_EQ(QApplication::focusWidget(), form_);
    Press(Qt::Key_Escape);
    EXPECT_EQ(form_->Tool(), 0);
    EXPECT_TRUE(form_->isVisible());
}

TEST_F(OnX11, TheWindowIsAsWideAsTheScreenAndCentredOnIt) {
    Open(DefinitionKind::Footer, "Centred");
    const QRect screen = form_->screen()->availableGeometry();
    EXPECT_EQ(form_->width(), screen.width());
    // The window manager frames the window a moment after it is shown.
    WaitFor([&] {
        return std::abs(FrameOnScreen(form_).center().y() - screen.center().y()) <= 1 &&
               (!g_windowManager || Framed(form_));
    });
    const QRect frame = FrameOnScreen(form_);
    if (g_windowManager) {
        EXPECT_GT(form_->geometry().y(), frame.y());
    }
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
}

TEST_F(OnX11, TheSizeDialogIsWideEnoughForItsWholeTitle) {
    if (!g_windowManager) GTEST_SKIP() << "no window manager (openbox)";
    for (const DefinitionKind kind :
         {DefinitionKind::Header, DefinitionKind::Footer, DefinitionKind::Banner}) {
        Open(kind, "Size");
        QString title;
        int ink = 0, whole = 0;
        bool active = false;
        OnNextModal([&](QDialog* dialog) {
            title = dialog->windowTitle();
            ink = TitleInk(dialog);
            active = dialog->isActiveWindow();
            // The same dialog made wide enough for any title: as many pixels of letters.
            dialog->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
            dialog->setFixedWidth(600);
            EXPECT_TRUE(WaitFor([&] { return FrameOnScreen(dialog).width() > 600; }));
            whole = TitleInk(dialog);
            EXPECT_EQ(dialog->isActiveWindow(), active) << "the title's look changed";
            dialog->reject();
        });
        Click("ButtonLen");
        ASSERT_FALSE(title.isEmpty());
        EXPECT_GT(whole, 0) << title.toStdString();
        EXPECT_NEAR(ink, whole, whole / 50) << title.toStdString();
    }
}

}  // namespace
}  // namespace tisk::test

// The application runs on a private X server for the whole program; listing the tests needs no
// display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    pid_t xvfb = -1;
    pid_t windowManager = -1;
    const std::string display = StartXvfb(xvfb, "1280x800x24");
    if (!display.empty()) {
        tisk::test::g_windowManager = StartWindowManager(display, windowManager);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        tisk::test::g_display = true;
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    StopXvfb(windowManager);
    StopXvfb(xvfb);
    return rc;
}
