#pragma once

// A private X server for the tests that need real windows: Xvfb on a free display, DISPLAY
// pointing at it for the scope of the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "env_var.h"

// Xlib last: its macros (None, Bool) clash with the test framework.
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

// Starts Xvfb on a free display (it picks one itself and tells its number through a pipe), with
// the screen `screen` ("1280x1024x24") or its default one. The display's name (":3"), empty when
// none started; `pid` is the server's, to end with StopXvfb.
inline std::string StartXvfb(pid_t& pid, const char* screen = nullptr) {
    pid = -1;
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return {};
    int fds[2];
    if (::pipe(fds) != 0) return {};
    pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        if (screen)
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                    "-screen", "0", screen, nullptr);
        else
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

inline void StopXvfb(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// Starts Debian's openbox on `display` and waits until it manages the
// screen (it names itself on the root window); false when it is not installed or did not come
// up within 10 s. `pid` is the window manager's, to end with StopXvfb.
inline bool StartWindowManager(const std::string& display, pid_t& pid) {
    pid = -1;
    if (::access("/usr/bin/openbox", X_OK) != 0) return false;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::execl("/usr/bin/openbox", "openbox", "--sm-disable", nullptr);
        ::_exit(127);
    }
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    bool managed = false;
    for (int i = 0; i < 200 && !managed; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            count == 1)
            managed = true;
        if (data) XFree(data);
        if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(x);
    return managed;
}

class XvfbTest : public testing::Test {
  protected:
    void SetUp() override {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        name_ = StartXvfb(pid_);
        if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
        if (!display_) GTEST_SKIP() << "no Xvfb display";
        env_ = std::make_unique<EnvVar>("DISPLAY", name_.c_str());
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
        Stop();
    }
    void Stop() { StopXvfb(pid_); }

    Display* display_ = nullptr;
    std::string name_;
    pid_t pid_ = -1;
    std::unique_ptr<EnvVar> env_;
};
