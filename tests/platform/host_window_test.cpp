/*
 * Activates windows by their numeric X id and checks the answer: true for a window that exists,
 * false for a null id, a destroyed window or a missing display. The windows are made over the
 * fixture's own connection.
 */
#include "platform/host_window.h"

#include <gtest/gtest.h>

#include "env_var.h"
#include "xvfb.h"

namespace tisk {
namespace {

TEST(HostWindow, NoWindowOrNoDisplay) {
    EXPECT_FALSE(ActivateHostWindow(0, Edition::Full));
    EnvVar display("DISPLAY", nullptr);
    EXPECT_FALSE(ActivateHostWindow(0x1400005, Edition::Full));
    EXPECT_FALSE(ActivateHostWindow(0x1400005, Edition::Classic));
}

TEST_F(XvfbTest, ExistingWindowIsActivatedAndMappedWhenHidden) {
    const Window w =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 50, 40, 0, 0, 0);
    // The create request may still sit in the client's buffer. The round trip makes the window
    // exist on the server before the call, which is not handed this connection, looks for it.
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
    // Until the destroy request has reached the server, the id still names a window.
    XSync(display_, False);
    EXPECT_FALSE(ActivateHostWindow(static_cast<std::uint32_t>(w), Edition::Full));
    EXPECT_FALSE(ActivateHostWindow(0x7FFFFF0, Edition::Classic));
}

}  // namespace
}  // namespace tisk
