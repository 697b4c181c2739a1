// The X11 kind of saver window: a child of a foreign window (the preview of /P, the host window of
// -window-id), sized to its parent and following it. The picture is converted into an image the
// X server shares with us (MIT-SHM) and put from there; where the server cannot share memory
// (a remote display) the same image goes up with XPutImage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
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
    Atom protocols = 0;  // WM_PROTOCOLS and WM_DELETE_WINDOW: the starter's close request
    Atom deleteWindow = 0;
    Colormap colormap = 0;  // ours when the visual is not the default one
    int wakeFd = -1;        // an eventfd that ends a pump's wait
    bool shmUsable = false;
    // The window's pixels: an image in shared memory, or in `plain` without it.
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shmAttached = false;
    std::vector<uint32_t> plain;
};

X11Child& state(SaverFrame& f) {
    return *static_cast<X11Child*>(f.backendState);
}

// Xlib reports protocol errors through one process-wide handler with no room for a context, so
// the one piece of state it needs is process-wide too: errors counted while a shared-memory
// attachment is tried. A foreign window may vanish at any moment; the calls that matter check
// their results, so an error must never end the process.
struct XErrorCount {
    std::atomic<int> errors{0};
};
XErrorCount gXErrors;

int countXError(Display*, XErrorEvent*) {
    gXErrors.errors.fetch_add(1);
    return 0;
}

void freeImage(X11Child& s) {
    if (s.image == nullptr)
        return;
    if (s.shmAttached) {
        XShmDetach(s.display, &s.shm);
        XSync(s.display, False);
        s.shmAttached = false;
    }
    if (s.shm.shmaddr != nullptr) {
        shmdt(s.shm.shmaddr);
        s.shm.shmaddr = nullptr;
    }
    s.image->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(s.image);
    s.image = nullptr;
    s.plain.clear();
}

// An image of w x h pixels in shared memory, or null when the server does not share it.
XImage* makeSharedImage(X11Child& s, int w, int h) {
    XImage* image = XShmCreateImage(s.display, s.visual, 24, ZPixmap, nullptr, &s.shm, unsigned(w),
                                    unsigned(h));
    if (image == nullptr)
        return nullptr;
    s.shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (s.shm.shmid >= 0) {
        void* at = shmat(s.shm.shmid, nullptr, 0);
        s.shm.shmaddr = at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(at);
    }
    if (s.shm.shmaddr != nullptr) {
        image->data = s.shm.shmaddr;
        s.shm.readOnly = False;
        const int before = gXErrors.errors.load();
        s.shmAttached = XShmAttach(s.display, &s.shm) != 0;
        XSync(s.display, False);
        s.shmAttached = s.shmAttached && gXErrors.errors.load() == before;
    }
    // Once both sides hold it, the segment goes away with the last of them, even after a crash.
    if (s.shm.shmid >= 0)
        shmctl(s.shm.shmid, IPC_RMID, nullptr);
    if (!s.shmAttached) {
        if (s.shm.shmaddr != nullptr)
            shmdt(s.shm.shmaddr);
        s.shm.shmaddr = nullptr;
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

bool makeImage(X11Child& s, int w, int h) {
    freeImage(s);
    if (s.shmUsable) {
        s.image = makeSharedImage(s, w, h);
        if (s.image != nullptr) {
            std::fill_n(reinterpret_cast<uint32_t*>(s.image->data),
                        size_t(s.image->bytes_per_line / 4) * size_t(h), 0u);
            return true;
        }
        s.shmUsable = false;  // refused once: the server cannot share our memory
    }
    s.plain.assign(size_t(w) * size_t(h), 0);
    s.image =
        XCreateImage(s.display, s.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(s.plain.data()),
                     unsigned(w), unsigned(h), 32, w * 4);
    return s.image != nullptr;
}

void closeChild(SaverFrame& f) {
    if (!f.backendState)
        return;
    X11Child& s = state(f);
    if (s.display) {
        freeImage(s);
        if (s.gc)
            XFreeGC(s.display, s.gc);
        if (s.child)
            XDestroyWindow(s.display, s.child);
        if (s.colormap)
            XFreeColormap(s.display, s.colormap);
        XCloseDisplay(s.display);
    }
    if (s.wakeFd >= 0)
        close(s.wakeFd);
    delete &s;
    f.backendState = nullptr;
}

bool openChild(SaverFrame& f, std::string& error) {
    XSetErrorHandler(countXError);
    auto* s = new X11Child;
    f.backendState = s;
    s->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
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
    // A 24-bit true-colour visual, whatever the default is: the top byte of each pixel is then
    // free for the slot the presenter keeps there.
    XVisualInfo vi{};
    if (!XMatchVisualInfo(s->display, screen, 24, TrueColor, &vi) || vi.red_mask != 0xFF0000 ||
        vi.green_mask != 0xFF00 || vi.blue_mask != 0xFF) {
        error = "the X display is not a 24-bit true-colour display";
        closeChild(f);
        return false;
    }
    s->visual = vi.visual;
    XSetWindowAttributes wa{};
    wa.background_pixel = BlackPixel(s->display, screen);
    wa.event_mask = ExposureMask | StructureNotifyMask;
    wa.border_pixel = 0;
    if (vi.visual == DefaultVisual(s->display, screen)) {
        wa.colormap = DefaultColormap(s->display, screen);
    } else {
        s->colormap = XCreateColormap(s->display, s->parent, vi.visual, AllocNone);
        wa.colormap = s->colormap;
        wa.background_pixel = 0;
    }
    s->child = XCreateWindow(s->display, s->parent, 0, 0, unsigned(std::max(pa.width, 1)),
                             unsigned(std::max(pa.height, 1)), 0, 24, InputOutput, vi.visual,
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
    s->shmUsable = XShmQueryExtension(s->display) != 0;
    f.width = pa.width;
    f.height = pa.height;
    f.refreshHz = 60;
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
        pollfd pfd[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
        poll(pfd, s.wakeFd >= 0 ? 2 : 1, std::max(timeoutMs, 0));
        uint64_t count = 0;
        if (s.wakeFd >= 0 && read(s.wakeFd, &count, sizeof count) < 0)
            count = 0;  // nothing was pending
    }
    while (!f.quit && XPending(s.display) > 0) {
        XEvent e;
        XNextEvent(s.display, &e);
        handleEvent(f, e);
    }
}

bool prepareChild(SaverFrame& f) {
    X11Child& s = state(f);
    FrontBuffer& front = *f.front;
    const int w = std::max(f.width, 1), h = std::max(f.height, 1);
    if (!s.child)
        return false;
    if (s.image == nullptr || s.image->width != w || s.image->height != h) {
        // The pixels are written as 32-bit words: a server that packs 24-bit pixels into three
        // bytes gets no picture.
        if (!makeImage(s, w, h) || s.image->bits_per_pixel != 32) {
            freeImage(s);
            front.pixels = nullptr;
            return false;
        }
    }
    front.pixels = reinterpret_cast<uint32_t*>(s.image->data);
    front.width = w;
    front.height = h;
    front.pitch = s.image->bytes_per_line;
    return true;
}

void presentChild(SaverFrame& f) {
    X11Child& s = state(f);
    if (!s.child || s.image == nullptr)
        return;
    const unsigned w = unsigned(s.image->width), h = unsigned(s.image->height);
    if (s.shmAttached)
        XShmPutImage(s.display, s.child, s.gc, s.image, 0, 0, 0, 0, w, h, False);
    else
        XPutImage(s.display, s.child, s.gc, s.image, 0, 0, 0, 0, w, h);
    // The server has read the pixels once this returns: they are ours to write again.
    XSync(s.display, False);
}

void wakeChild(SaverFrame& f) {
    const uint64_t one = 1;
    if (state(f).wakeFd >= 0 && write(state(f).wakeFd, &one, sizeof one) < 0)
        return;  // already pending
}

// Input belongs to the host window.
void holdChildInput(SaverFrame&, bool) {}

// The pointer on the screen of the host's window, wherever it is.
bool childPointer(SaverFrame& f, int32_t& x, int32_t& y) {
    X11Child& s = state(f);
    Window root = 0, under = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(s.display, DefaultRootWindow(s.display), &root, &under, &rootX, &rootY,
                       &winX, &winY, &buttons))
        return false;
    x = rootX;
    y = rootY;
    return true;
}

}  // namespace

const FrameBackendOps kX11ChildFrameBackend = {
    .open = openChild,
    .pump = pumpChild,
    .prepare = prepareChild,
    .present = presentChild,
    .wake = wakeChild,
    .holdInput = holdChildInput,
    .pointer = childPointer,
    .close = closeChild,
};

}  // namespace vivix
