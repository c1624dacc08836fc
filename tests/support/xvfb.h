#pragma once

// A private X server for the tests that need real windows: Xvfb on a free display, DISPLAY
// pointing at it for the scope of the test.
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
#include <X11/keysym.h>
// clang-format on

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
