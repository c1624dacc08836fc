// The settings windows on a real X server (Xvfb on a free display) with a window manager, where
// a window's frame and so its place on the screen are the window manager's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <cstdlib>
#include <string>
#include <vector>

#include "cups_environment.h"
#include "settings/czech_translation.h"
#include "settings/font_form.h"
#include "settings_harness.h"
#include "window_frame.h"
#include "xvfb.h"

namespace tisk {
namespace {

bool g_windowManager = false;

class OnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!g_windowManager) GTEST_SKIP() << "no Xvfb display with a window manager (openbox)";
    }
};

TEST_F(OnX11, TheFontSetEditorOpensCentredEveryTime) {
    SettingsHarness h(Edition::Full);
    h.Open();
    TFForm* editor = h.Window().FontEditor();
    const QRect screen = editor->screen()->availableGeometry();
    std::vector<QRect> frames;
    for (int opening = 0; opening < 3; ++opening) {
        OnNextModal([&](QDialog* dialog) {
            // Framed by the window manager, and where it stays.
            WaitFor([&] {
                return test::Framed(dialog) && std::abs(test::FrameOnScreen(dialog).center().y() -
                                                        screen.center().y()) <= 1;
            });
            frames.push_back(test::FrameOnScreen(dialog));
            dialog->reject();
        });
        editor->exec();
    }
    ASSERT_EQ(frames.size(), 3u);
    for (const QRect& frame : frames) {
        EXPECT_GT(frame.height(), editor->height()) << "not framed";
        EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
        EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
        EXPECT_EQ(frame, frames.front());
    }
}

}  // namespace
}  // namespace tisk

// The application runs on a private X server with openbox for the whole program; listing the
// tests needs neither.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    ::testing::AddGlobalTestEnvironment(new tisk::test::CupsEnvironment);
    pid_t xvfb = -1;
    pid_t windowManager = -1;
    const std::string display = StartXvfb(xvfb, "1280x800x24");
    if (!display.empty() && StartWindowManager(display, windowManager)) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        tisk::g_windowManager = true;
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    setenv("TISK_UNATTENDED", "1", 1);
    int rc = 0;
    {
        QApplication app(argc, argv);
        tisk::InstallCzechTranslation();
        rc = RUN_ALL_TESTS();
    }
    StopXvfb(windowManager);
    StopXvfb(xvfb);
    return rc;
}
