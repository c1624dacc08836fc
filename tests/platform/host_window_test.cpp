#include "platform/host_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "env_var.h"

// Xlib last: its macros (None, Bool) clash with the test framework.
// clang-format off
#include <X11/Xlib.h>
// clang-format on

namespace tisk {
namespace {

TEST(HostWindow, NoWindowOrNoDisplay) {
    EXPECT_FALSE(ActivateHostWindow(0, Edition::Full));
    EnvVar display("DISPLAY", nullptr);
    EXPECT_FALSE(ActivateHostWindow(0x1400005, Edition::Full));
    EXPECT_FALSE(ActivateHostWindow(0x1400005, Edition::Classic));
}

// A private X server for the tests that need real windows.
class XvfbTest : public testing::Test {
  protected:
    void SetUp() override {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        // Xvfb picks a free display itself and tells its number through the pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
            display_ = XOpenDisplay(name_.c_str());
        }
        if (!display_) GTEST_SKIP() << "no Xvfb display";
        env_ = std::make_unique<EnvVar>("DISPLAY", name_.c_str());
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        Stop();
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    Display* display_ = nullptr;
    std::string name_;
    pid_t pid_ = -1;
    std::unique_ptr<EnvVar> env_;
};

TEST_F(XvfbTest, ExistingWindowIsActivatedAndMappedWhenHidden) {
    const Window w =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 40, 0, 0, 0);
    XSync(display_, False);
    XWindowAttributes attrs{};
    XGetWindowAttributes(display_, w, &attrs);
    ASSERT_NE(attrs.map_state, IsViewable);
    EXPECT_TRUE(ActivateHostWindow(static_cast<std::uint32_t>(w), Edition::Full));
    XGetWindowAttributes(display_, w, &attrs);
    EXPECT_EQ(attrs.map_state, IsViewable);
    EXPECT_TRUE(ActivateHostWindow(static_cast<std::uint32_t>(w), Edition::Classic));
}

TEST_F(XvfbTest, MissingWindowIsFalse) {
    const Window w =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 5, 5, 0, 0, 0);
    XDestroyWindow(display_, w);
    XSync(display_, False);
    EXPECT_FALSE(ActivateHostWindow(static_cast<std::uint32_t>(w), Edition::Full));
    EXPECT_FALSE(ActivateHostWindow(0x7FFFFF0, Edition::Classic));
}

}  // namespace
}  // namespace tisk
