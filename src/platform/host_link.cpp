/*
 * Reports messages to the user, brings an X11 window to the foreground and changes the process
 * priority for a run. MakeNotifier picks between message boxes and stderr lines, and both convert
 * code page 1250 text to UTF-8 first. ActivateHostWindow opens its own X connection and swaps in
 * an error handler that reports through g_xError, so calls to it must not overlap. RaisePriority
 * and RestorePriority work as a pair through g_savedNice.
 */
#include "platform/host_link.h"

#include <sys/resource.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include "core/cp1250.h"

// Xlib last: its macros (None, Bool, Status) would break the Qt headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace tisk {
namespace {

// Unattended: one line on stderr per box, answered with the default button.
class StderrNotifier : public Notifier {
  public:
    void Show(Kind kind, const std::string& text) override { Print(KindName(kind), text); }
    // Yes is also the default button of the message box, so both notifiers agree; the cancel flag
    // makes no difference here.
    Answer Ask(const std::string& text, bool) override {
        Print("question", text);
        return Answer::Yes;
    }

  private:
    static const char* KindName(Kind kind) {
        switch (kind) {
            case Kind::Error:
                return "error";
            case Kind::Warning:
                return "warning";
            case Kind::Information:
                return "information";
            case Kind::Question:
                return "question";
        }
        // Reached only by a value outside the enumeration, which is reported as an error.
        return "error";
    }
    static void Print(const char* kind, const std::string& text) {
        std::string line = Cp1250ToUtf8(text);
        // Each line break becomes a blank, so a text of several lines stays one line in a log.
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        std::cerr << "tisk: " << kind << ": " << line << std::endl;
    }
};

// Text for a box: a carriage return alone would not be a dependable line break, so it becomes a
// line feed.
QString BoxText(const std::string& text) {
    QString s = QString::fromStdString(Cp1250ToUtf8(text));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

class MessageBoxNotifier : public Notifier {
  public:
    void Show(Kind kind, const std::string& text) override {
        // Critical is the starting value, so it serves Kind::Error and whatever the tests below do
        // not match.
        QMessageBox::Icon icon = QMessageBox::Critical;
        if (kind == Kind::Warning) icon = QMessageBox::Warning;
        if (kind == Kind::Information) icon = QMessageBox::Information;
        if (kind == Kind::Question) icon = QMessageBox::Question;
        QMessageBox box(icon, QApplication::applicationDisplayName(), BoxText(text),
                        QMessageBox::Ok);
        box.exec();
    }
    Answer Ask(const std::string& text, bool withCancel) override {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel) buttons |= QMessageBox::Cancel;
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                        BoxText(text), buttons);
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
            case QMessageBox::Yes:
                return Answer::Yes;
            case QMessageBox::No:
                return Answer::No;
            // Whatever is neither Yes nor No counts as Cancel.
            default:
                return Answer::Cancel;
        }
    }
    void BringToFront() override {
        // Without an active window of this application there is nothing to raise, and the call
        // does nothing.
        if (QWidget* w = QApplication::activeWindow()) {
            w->raise();
            w->activateWindow();
        }
    }
};

// X errors for a window that went away are expected; they only mark the activation failed.
bool g_xError = false;
// Xlib's default handler ends the process on a protocol error; this one records it and lets the
// caller go on. Xlib ignores the return value.
int TrapXError(Display*, XErrorEvent*) {
    g_xError = true;
    return 0;
}

// Sends a request about `window` to the root window. The two substructure masks are what deliver
// it to the window manager, as EWMH asks; the fifth data value stays 0 from the memset.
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

// WM_STATE, kept by the window manager, decides when it can be read; otherwise a window that is
// not viewable counts as iconic.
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
        // Xlib hands over 32-bit property items as an array of long, even where long has 64 bits,
        // hence the cast. The first item is the state.
        if (format == 32 && count >= 1)
            iconic = reinterpret_cast<const long*>(data)[0] == IconicState;
        XFree(data);
    }
    return iconic;
}

// The nice value from before the first raise; empty when there is nothing to restore.
std::optional<int> g_savedNice;

}  // namespace

bool IsUnattended() {
    const char* unattended = std::getenv("TISK_UNATTENDED");
    // Only the exact value "1" counts; with any other the platform variable still decides.
    if (unattended && std::strcmp(unattended, "1") == 0) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::strcmp(platform, "offscreen") == 0;
}

std::unique_ptr<Notifier> MakeNotifier() {
    // Boxes need a widget application; anything else reports on stderr.
    if (IsUnattended() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<StderrNotifier>();
    return std::make_unique<MessageBoxNotifier>();
}

bool ActivateHostWindow(std::uint32_t window, Edition edition) {
    if (window == 0) return false;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    // Cleared before the handler goes in, so an error from an earlier call cannot fail this one.
    g_xError = false;
    XErrorHandler previous = XSetErrorHandler(TrapXError);
    const Window w = window;
    XWindowAttributes attrs{};
    bool found = XGetWindowAttributes(dpy, w, &attrs) != 0;
    // Waits until the server has answered everything sent so far, so that errors have set the flag
    // before it is read.
    XSync(dpy, False);
    found = found && !g_xError;
    if (found) {
        // Read before the requests below, which may themselves change the state.
        const bool iconic = IsIconic(dpy, w, attrs);
        // The 1 marks the request as coming from an ordinary application; the 0 after the time
        // says that no active window of its own is named.
        SendClientMessage(dpy, w, XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), 1, CurrentTime, 0,
                          0);
        XRaiseWindow(dpy, w);
        if (edition == Edition::Classic) {
            // _NET_WM_STATE_ADD of both maximised states.
            SendClientMessage(
                dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 1,
                static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 1);
            // The classic edition maps the window whatever its state; the full edition does so
            // only for an iconic one.
            XMapRaised(dpy, w);
        } else if (iconic) {
            XMapRaised(dpy, w);
        }
        // The requests above are only queued. Without this wait, an error for a window closed
        // meanwhile would arrive after the flag is read.
        XSync(dpy, False);
        found = !g_xError;
    }
    // The handler belongs to the whole process, so the previous one must come back on this path
    // whether or not the window was found.
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    // The full edition gives the window manager a moment to act on the requests.
    if (found && edition == Edition::Full)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return found;
}

void RaisePriority() {
    // getpriority may return -1 as a valid nice value, so only errno tells a failure apart, and it
    // must be cleared first.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0) return;
    // Kept from the first raise only, so repeated raises do not add up: from 0 the target is -10
    // each time. From -15 it would be -25, which the limit below turns into -20.
    if (!g_savedNice) g_savedNice = nice;
    // Refused without the privilege; the run then goes on at normal priority.
    setpriority(PRIO_PROCESS, 0, std::max(-20, *g_savedNice - 10));
}

void RestorePriority() {
    if (!g_savedNice) return;
    setpriority(PRIO_PROCESS, 0, *g_savedNice);
    // Emptied so that the next raise records the nice value of that moment.
    g_savedNice.reset();
}

}  // namespace tisk
