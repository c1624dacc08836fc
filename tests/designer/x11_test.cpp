// The designer on a real X server (Xvfb on a free display): the keyboard focus moves as the user
// clicks, and keys go where the focus is.
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "designer_fixture.h"
#include "xvfb.h"

namespace tisk::test {
namespace {

bool g_display = false;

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
    const QRect frame = form_->frameGeometry();
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
}

}  // namespace
}  // namespace tisk::test

// The application runs on a private X server for the whole program; listing the tests needs no
// display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    pid_t xvfb = -1;
    const std::string display = StartXvfb(xvfb, "1280x800x24");
    if (!display.empty()) {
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
    StopXvfb(xvfb);
    return rc;
}
