// The X11 kind of saver window: a child of a foreign window (the preview of /P, the host window of
// -window-id), sized to its parent and following it; pictures go up with XPutImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/window/frame_backend.h"
#include "platform/window/saver_child_window.h"
#include "platform/window/x11_keys.h"

namespace vivix {

namespace {

struct X11Child {
    Display* display = nullptr;
    Window parent = 0;
    Window child = 0;
    GC gc = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    Atom protocols = 0;  // WM_PROTOCOLS and WM_DELETE_WINDOW: the starter's close request
    Atom deleteWindow = 0;
    std::vector<uint32_t> xrgb;  // the converted picture
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
};

X11Child& state(SaverFrame& f) {
    return *static_cast<X11Child*>(f.backendState);
}

// Xlib reports protocol errors through one process-wide handler. A foreign window may vanish at any
// moment; the calls that matter check their results, so an error must never end the process.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

void closeChild(SaverFrame& f) {
    if (!f.backendState)
        return;
    X11Child& s = state(f);
    if (s.display) {
        if (s.gc)
            XFreeGC(s.display, s.gc);
        if (s.child)
            XDestroyWindow(s.display, s.child);
        XCloseDisplay(s.display);
    }
    delete &s;
    f.backendState = nullptr;
}

bool openChild(SaverFrame& f, std::string& error) {
    XSetErrorHandler(ignoreXError);
    auto* s = new X11Child;
    f.backendState = s;
    s->display = XOpenDisplay(nullptr);
    if (!s->display) {
        error = "cannot open the X display";
        closeChild(f);
        return false;
    }
    s->parent = Window(f.options.parentWindow);
    XWindowAttributes pa;
    if (!XGetWindowAttributes(s->display, s->parent, &pa)) {
        error = "no window " + windowIdText(f.options.parentWindow, f.options.parentWindowHex);
        closeChild(f);
        return false;
    }
    // Watch the parent for its size and its end before anything else can happen to it.
    XSelectInput(s->display, s->parent, StructureNotifyMask);
    int screen = DefaultScreen(s->display);
    s->visual = DefaultVisual(s->display, screen);
    s->depth = DefaultDepth(s->display, screen);
    if (s->visual->red_mask != 0xFF0000 || s->visual->green_mask != 0xFF00 ||
        s->visual->blue_mask != 0xFF || (s->depth != 24 && s->depth != 32)) {
        error = "the X display is not a 24-bit true-colour display";
        closeChild(f);
        return false;
    }
    XSetWindowAttributes wa{};
    wa.background_pixel = BlackPixel(s->display, screen);
    wa.event_mask = ExposureMask | StructureNotifyMask;
    wa.colormap = DefaultColormap(s->display, screen);
    wa.border_pixel = 0;
    s->child = XCreateWindow(s->display, s->parent, 0, 0, unsigned(std::max(pa.width, 1)),
                             unsigned(std::max(pa.height, 1)), 0, s->depth, InputOutput, s->visual,
                             CWBackPixel | CWEventMask | CWColormap | CWBorderPixel, &wa);
    // See docs/DEVIATIONS.md, "Saver child windows".
    // The class lets the program that started us find this window among its children; the
    // close request and keys it sends arrive here without any input selected.
    char resName[] = "vivix";
    char resClass[64];
    std::snprintf(resClass, sizeof resClass, "%s", kSaverWindowClass);
    XClassHint hint{resName, resClass};
    XSetClassHint(s->display, s->child, &hint);
    s->protocols = XInternAtom(s->display, "WM_PROTOCOLS", False);
    s->deleteWindow = XInternAtom(s->display, "WM_DELETE_WINDOW", False);
    s->gc = XCreateGC(s->display, s->child, 0, nullptr);
    XMapWindow(s->display, s->child);
    XSync(s->display, False);
    // The parent may already be gone again by now.
    if (!XGetWindowAttributes(s->display, s->parent, &pa)) {
        error = "no window " + windowIdText(f.options.parentWindow, f.options.parentWindowHex);
        closeChild(f);
        return false;
    }
    f.width = pa.width;
    f.height = pa.height;
    f.refreshMs = 16;
    return true;
}

void handleEvent(SaverFrame& f, const XEvent& e) {
    X11Child& s = state(f);
    switch (e.type) {
        case DestroyNotify:
            if (e.xdestroywindow.window == s.parent || e.xdestroywindow.window == s.child) {
                // Our child went with its parent: nothing left to destroy on the server.
                s.child = 0;
                destroySaverWindow(f);
            }
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == s.parent &&
                (e.xconfigure.width != f.width || e.xconfigure.height != f.height)) {
                XResizeWindow(s.display, s.child, unsigned(std::max(e.xconfigure.width, 1)),
                              unsigned(std::max(e.xconfigure.height, 1)));
                Message m = makeMessage(MessageKind::Size);
                m.x = e.xconfigure.width;
                m.y = e.xconfigure.height;
                dispatchFrameMessage(f, m);
                f.presentPending = true;
            }
            break;
        case ClientMessage:
            if (e.xclient.window == s.child && Atom(e.xclient.message_type) == s.protocols &&
                Atom(e.xclient.data.l[0]) == s.deleteWindow) {
                Message m = makeMessage(MessageKind::Close);
                dispatchFrameMessage(f, m);
            }
            break;
        case KeyPress:
        case KeyRelease:
            // Only keys the starter sends on (its preview window passes them to us); the user's
            // own keys go to the starter's window.
            if (e.xkey.send_event && e.xkey.window == s.child) {
                XKeyEvent key = e.xkey;
                Message m =
                    makeMessage(e.type == KeyPress ? MessageKind::KeyDown : MessageKind::KeyUp);
                m.vk = x11KeysymToVk(uint32_t(XLookupKeysym(&key, 0)), &m.sideVk);
                if (m.vk != 0)
                    dispatchFrameMessage(f, m);
            }
            break;
        case Expose:
            if (e.xexpose.window == s.child && e.xexpose.count == 0)
                f.presentPending = true;
            break;
        default:
            break;
    }
}

void pumpChild(SaverFrame& f, int timeoutMs) {
    X11Child& s = state(f);
    if (XPending(s.display) == 0) {
        pollfd pfd{ConnectionNumber(s.display), POLLIN, 0};
        poll(&pfd, 1, std::max(timeoutMs, 0));
    }
    while (!f.quit && XPending(s.display) > 0) {
        XEvent e;
        XNextEvent(s.display, &e);
        handleEvent(f, e);
    }
}

void presentChild(SaverFrame& f) {
    X11Child& s = state(f);
    const Presenter& p = f.presenter;
    if (!s.child || p.width <= 0 || p.height <= 0)
        return;
    s.xrgb.resize(size_t(p.width) * size_t(p.height));
    presentXrgb(p, s.xrgb.data(), p.width * 4);
    XImage* image = XCreateImage(s.display, s.visual, unsigned(s.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(s.xrgb.data()), unsigned(p.width),
                                 unsigned(p.height), 32, p.width * 4);
    if (!image)
        return;
    XPutImage(s.display, s.child, s.gc, image, 0, 0, 0, 0, unsigned(std::min(p.width, f.width)),
              unsigned(std::min(p.height, f.height)));
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
    XFlush(s.display);
}

}  // namespace

const FrameBackendOps kX11ChildFrameBackend = {
    .open = openChild,
    .pump = pumpChild,
    .present = presentChild,
    .close = closeChild,
};

}  // namespace vivix
