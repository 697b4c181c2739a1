// Test helper: finding a process's window on the X display and sending it keys.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

namespace vivix::test {

// The viewable top-level window that process `pid` put up, or 0.
inline Window windowOfProcess(Display* d, pid_t pid) {
    const Atom netPid = XInternAtom(d, "_NET_WM_PID", True);
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (netPid == None || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], netPid, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid)) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

// A press and a release of `key` sent straight to window `w`: the keycode goes as it is, to this
// window whoever holds the focus or a grab. True when the press was sent; the release may find
// the window gone when the press ended its program (callers that expect that ignore X errors).
inline bool sendKeyTo(Display* d, Window w, KeySym key) {
    XKeyEvent e{};
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.subwindow = None;
    e.time = CurrentTime;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, key);
    e.type = KeyPress;
    const bool sent = XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e)) != 0;
    e.type = KeyRelease;
    XSendEvent(d, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XSync(d, False);
    return sent;
}

}  // namespace vivix::test
