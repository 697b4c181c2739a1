/*
 * Finds saver windows by listing the direct children of a parent window and comparing their class,
 * then sends them synthetic events. Each public call builds an XConnection, works through it and
 * drops it on return, so no window ids are kept between calls. Windows belong to other clients and
 * may disappear between the listing and the sending, which the error handler turns into failed
 * calls.
 */
#include "platform/window/saver_child_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace vivix {

namespace {

// Xlib's default handler ends the process on a protocol error such as a window that no longer
// exists. The return value is ignored by Xlib.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// One short-lived connection; a window that vanishes meanwhile only makes calls fail.
struct XConnection {
    Display* display = nullptr;
    XConnection() {
        // The handler applies to the whole process, not to one connection, so it can be set before
        // the display opens.
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(nullptr);
    }
    ~XConnection() {
        if (display)
            XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
};

// Compares the class part of WM_CLASS, not the instance name. Xlib allocates both strings, so both
// are freed after the comparison, match or not.
bool isSaverWindow(Display* d, Window w) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const bool match = hint.res_class && std::strcmp(hint.res_class, kSaverWindowClass) == 0;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// Looks one level down only; grandchildren are not found. A parent that no longer exists gives an
// empty list.
std::vector<Window> saverChildren(Display* d, uint64_t parent) {
    std::vector<Window> found;
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, Window(parent), &root, &parentOut, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i)
        if (isSaverWindow(d, children[i]))
            found.push_back(children[i]);
    if (children)
        XFree(children);
    return found;
}

}  // namespace

bool hasSaverChild(uint64_t parent) {
    XConnection x;
    return x.display && parent != 0 && !saverChildren(x.display, parent).empty();
}

bool closeSaverChild(uint64_t parent) {
    XConnection x;
    if (!x.display || parent == 0)
        return false;
    const std::vector<Window> children = saverChildren(x.display, parent);
    const Atom protocols = XInternAtom(x.display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
    for (Window w : children) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        // Format 32 makes the receiver read the data as longs, which is why the l array is filled.
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        // An empty event mask delivers the event to the client that created the window.
        XSendEvent(x.display, w, False, NoEventMask, &e);
    }
    XSync(x.display, False);
    // True means that a request was sent, not that the window has closed.
    return !children.empty();
}

bool sendKeyToSaverChild(uint64_t parent, uint32_t keysym, bool down) {
    XConnection x;
    if (!x.display || parent == 0)
        return false;
    const std::vector<Window> children = saverChildren(x.display, parent);
    if (children.empty())
        return false;
    // Key events carry a keycode, which depends on the server's keyboard map, so the symbol is
    // looked up on this same connection.
    const KeyCode code = XKeysymToKeycode(x.display, KeySym(keysym));
    for (Window w : children) {
        XEvent e{};
        e.xkey.type = down ? KeyPress : KeyRelease;
        e.xkey.display = x.display;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(x.display);
        e.xkey.subwindow = None;
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = code;
        XSendEvent(x.display, w, False, NoEventMask, &e);
    }
    // Waits until the server has handled the events, so errors from vanished windows arrive while
    // the connection is still open.
    XSync(x.display, False);
    return true;
}

}  // namespace vivix
