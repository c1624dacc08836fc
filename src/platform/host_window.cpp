/*
 * Asks the window manager over a short-lived X connection to activate a window given by its id,
 * and tests whether a display opens at all. During an activation a temporary error handler records
 * X errors in a shared flag, which is read only after XSync has let the server process the queued
 * requests. Handler and flag are process-wide, so two activations must not overlap on different
 * threads.
 */
#include "platform/host_window.h"

#include <chrono>
#include <cstring>
#include <thread>

// Xlib last: its macros (None, Bool, Status) would break other headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace tisk {
namespace {

// X errors for a window that went away are expected; they only mark the activation failed.
bool g_xError = false;
int TrapXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// EWMH requests go to the root window with the substructure masks, which is how the window manager
// receives them; the window meant is named inside the event. The fifth data item stays 0 from the
// memset.
void SendClientMessage(Display* dpy, Window window, Atom type, long l0, long l1, long l2, long l3) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// WM_STATE decides when it is present; without it, a window that is not viewable counts as iconic.
bool IsIconic(Display* dpy, Window window, const XWindowAttributes& attrs) {
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = attrs.map_state != IsViewable;
    if (XGetWindowProperty(dpy, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits.
        if (format == 32 && count >= 1)
            iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

}  // namespace

bool DisplayReachable() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XCloseDisplay(dpy);
    return true;
}

bool ActivateHostWindow(std::uint32_t window, Edition edition) {
    if (window == 0) return false;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    g_xError = false;
    XErrorHandler previous = XSetErrorHandler(TrapXError);
    const Window w = window;
    XWindowAttributes attrs{};
    bool found = XGetWindowAttributes(dpy, w, &attrs) != 0;
    XSync(dpy, False);
    found = found && !g_xError;
    if (found) {
        const bool iconic = IsIconic(dpy, w, attrs);
        SendClientMessage(dpy, w, XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 1, CurrentTime, 0,
                          0);
        XRaiseWindow(dpy, w);
        if (edition == Edition::Classic) {
            // _NET_WM_STATE_ADD of both maximised states.
            SendClientMessage(
                dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 1,
                static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1);
            XMapRaised(dpy, w);
        } else if (iconic) {
            XMapRaised(dpy, w);
        }
        // Errors must arrive while TrapXError is still installed. Success means that no request
        // failed, not that the window manager complied.
        XSync(dpy, False);
        found = !g_xError;
    }
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    return found;
}

}  // namespace tisk
