// The SDL kind of saver window: full screen over every display, or an ordinary window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/stat.h>

#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/frame_backend.h"
#include "platform/window/sdl_events.h"

namespace vivix {

namespace {

struct SdlFrame {
    SDL_Window* window = nullptr;
    SDL_Surface* windowSurface = nullptr;  // the window's pixels, as last prepared
    void* windowPixels = nullptr;
    // Where the window's pixels are not 32-bit XRGB (or carry alpha, which our slots would fill):
    // the picture in XRGB, copied into the window's format on every put.
    std::vector<uint32_t> canvas;
    uint32_t wakeEvent = 0;  // a registered event type that only ends a wait
};

SdlFrame& state(SaverFrame& f) {
    return *static_cast<SdlFrame*>(f.backendState);
}

// The union of every display's bounds: the virtual screen.
SDL_Rect virtualScreen() {
    SDL_Rect all{0, 0, 0, 0};
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0)
            continue;
        if (all.w == 0)
            all = r;
        else
            SDL_UnionRect(&all, &r, &all);
    }
    return all;
}

// Display refreshes per second: the display mode's rate, 60 when it does not say.
uint32_t refreshRate(SDL_Window* w) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(w);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return uint32_t(mode.refresh_rate);
    return 60;
}

// True when the machine has a graphics device a GL driver could drive.
bool haveGraphicsDevice() {
    glob_t found{};
    const bool any = glob("/dev/dri/card*", 0, nullptr, &found) == 0 ||
                     glob("/dev/nvidia[0-9]*", GLOB_APPEND, nullptr, &found) == 0;
    globfree(&found);
    return any;
}

void closeSdl(SaverFrame& f) {
    if (!f.backendState)
        return;
    SdlFrame& s = state(f);
    if (s.window)
        SDL_DestroyWindow(s.window);
    delete &s;
    f.backendState = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL shuts it down completely.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

// Without a session bus libdbus would try to launch one for SDL (leaving a bus daemon behind, or,
// where none can start, leaking its attempt). The saver needs no bus: point SDL at none.
void avoidSessionBusLaunch() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string bus = std::string(runtime ? runtime : "/nonexistent") + "/bus";
    struct stat st {};
    if (runtime && stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return;  // the standard per-user bus, which libdbus finds by itself
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 0);
}

// SDL falls back to drivers that draw nowhere when no display server answers; a saver would
// then run unseen until killed. They are taken only when SDL_VIDEODRIVER names them (see
// docs/DEVIATIONS.md, "No X display").
bool drawsNowhereUnasked(const char* driver) {
    if (driver == nullptr ||
        (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr)
        return true;
    // The variable may list several drivers, separated by commas.
    const std::string list = asked;
    const size_t n = std::strlen(driver);
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos)
            end = list.size();
        if (end - at == n && SDL_strncasecmp(list.c_str() + at, driver, n) == 0)
            return false;
        at = end + 1;
    }
    return true;
}

bool openSdl(SaverFrame& f, std::string& error) {
    avoidSessionBusLaunch();
    // The frame watches SIGTERM itself; SDL must not turn it into a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // We are the screen saver: the desktop's own saver and locker must stay free to start.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The picture is converted into the window's own pixels, which go up through X shared
    // memory. Only where a GPU could do better may SDL back them with an accelerated texture
    // (it does so for a GL driver it knows to be fast); without one no GL driver is loaded.
    if (!haveGraphicsDevice())
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    if (drawsNowhereUnasked(SDL_GetCurrentVideoDriver())) {
        error = "cannot open the X display";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        return false;
    }
    auto* s = new SdlFrame;
    f.backendState = s;
    SDL_Rect r{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(f.options.width, 1),
               std::max(f.options.height, 1)};
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (f.options.mode == FrameMode::FullScreen) {
        r = virtualScreen();
        if (r.w <= 0 || r.h <= 0) {
            error = "no display found";
            closeSdl(f);
            return false;
        }
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    }
    s->window = SDL_CreateWindow("Vivix", r.x, r.y, r.w, r.h, flags);
    if (!s->window) {
        error = std::string("cannot create the saver window: ") + SDL_GetError();
        closeSdl(f);
        return false;
    }
    s->wakeEvent = SDL_RegisterEvents(1);
    if (f.options.mode == FrameMode::FullScreen) {
        SDL_ShowCursor(SDL_DISABLE);
        SDL_RaiseWindow(s->window);
        SDL_SetWindowInputFocus(s->window);
    }
    SDL_GetWindowSize(s->window, &f.width, &f.height);
    // Black at once, before the first picture.
    if (SDL_Surface* ws = SDL_GetWindowSurface(s->window)) {
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
        SDL_UpdateWindowSurface(s->window);
    }
    f.refreshHz = refreshRate(s->window);
    return true;
}

void pumpSdl(SaverFrame& f, int timeoutMs) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, std::max(timeoutMs, 1)))
        return;
    do {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
            f.presentPending = true;
        Message m;
        if (translateSdlEvent(e, m))
            dispatchFrameMessage(f, m);
    } while (!f.quit && SDL_PollEvent(&e));
}

bool directlyUsable(const SDL_Surface* ws) {
    const SDL_PixelFormat* pf = ws->format;
    return pf->BytesPerPixel == 4 && pf->Rmask == 0xFF0000 && pf->Gmask == 0xFF00 &&
           pf->Bmask == 0xFF && pf->Amask == 0;
}

bool prepareSdl(SaverFrame& f) {
    SdlFrame& s = state(f);
    FrontBuffer& front = *f.front;
    // The same surface until the window changes size; then SDL makes a new one.
    SDL_Surface* ws = SDL_GetWindowSurface(s.window);
    if (ws == nullptr) {
        s.windowSurface = nullptr;
        s.windowPixels = nullptr;
        front.pixels = nullptr;
        return false;
    }
    // A new surface may come back at the old one's address: its pixels and size tell.
    if (ws == s.windowSurface && ws->pixels == s.windowPixels && ws->w == front.width &&
        ws->h == front.height && front.pixels != nullptr)
        return true;
    s.windowSurface = ws;
    s.windowPixels = ws->pixels;
    front.width = ws->w;
    front.height = ws->h;
    if (directlyUsable(ws) && !SDL_MUSTLOCK(ws)) {
        s.canvas.clear();
        s.canvas.shrink_to_fit();
        SDL_FillRect(ws, nullptr, 0);
        front.pixels = static_cast<uint32_t*>(ws->pixels);
        front.pitch = ws->pitch;
    } else {
        s.canvas.assign(size_t(ws->w) * size_t(ws->h), 0);
        front.pixels = s.canvas.data();
        front.pitch = ws->w * 4;
    }
    return true;
}

void presentSdl(SaverFrame& f) {
    SdlFrame& s = state(f);
    SDL_Surface* ws = s.windowSurface;
    if (ws == nullptr)
        return;
    if (!s.canvas.empty() && SDL_LockSurface(ws) == 0) {
        SDL_ConvertPixels(ws->w, ws->h, SDL_PIXELFORMAT_RGB888, s.canvas.data(), ws->w * 4,
                          ws->format->format, ws->pixels, ws->pitch);
        SDL_UnlockSurface(ws);
    }
    SDL_UpdateWindowSurface(s.window);
}

void wakeSdl(SaverFrame& f) {
    SDL_Event e{};
    e.type = state(f).wakeEvent;
    SDL_PushEvent(&e);
}

void holdSdlInput(SaverFrame& f, bool hold) {
    SdlFrame& s = state(f);
    SDL_SetWindowKeyboardGrab(s.window, hold ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMouseGrab(s.window, hold ? SDL_TRUE : SDL_FALSE);
}

// The pointer on the desktop, also while it is outside our window. On X11 the server is asked
// (SDL's global state follows only the pointer's own motion, not a warp by another client).
bool sdlPointer(SaverFrame& f, int32_t& x, int32_t& y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(state(f).window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* d = info.info.x11.display;
        Window root = 0, under = 0;
        int rootX = 0, rootY = 0, winX = 0, winY = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(d, DefaultRootWindow(d), &root, &under, &rootX, &rootY, &winX, &winY,
                           &buttons))
            return false;
        x = rootX;
        y = rootY;
        return true;
    }
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    x = gx;
    y = gy;
    return true;
}

// Exclusive full screen on one display in the closest mode of the asked size, or (mode null)
// back to the desktop's mode with the window over every display again.
bool switchSdlMode(SaverFrame& f, int display, const DisplayMode* mode) {
    SdlFrame& s = state(f);
    if (f.options.mode != FrameMode::FullScreen)
        return false;
    if (mode == nullptr) {
        if ((SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN) == 0)
            return true;
        SDL_SetWindowFullscreen(s.window, 0);
        const SDL_Rect all = virtualScreen();
        SDL_SetWindowPosition(s.window, all.x, all.y);
        SDL_SetWindowSize(s.window, all.w, all.h);
        SDL_GetWindowSize(s.window, &f.width, &f.height);
        return true;
    }
    SDL_DisplayMode want{0, mode->width, mode->height, mode->refreshHz, nullptr};
    SDL_DisplayMode got;
    if (SDL_GetClosestDisplayMode(display, &want, &got) == nullptr || got.w != want.w ||
        got.h != want.h)
        return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    SDL_SetWindowPosition(s.window, bounds.x, bounds.y);
    if (SDL_SetWindowDisplayMode(s.window, &got) != 0 ||
        SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(s.window, 0);
        return false;
    }
    SDL_DisplayMode now;
    if (SDL_GetCurrentDisplayMode(display, &now) != 0 || now.w != got.w || now.h != got.h) {
        // The server kept its mode (it offers no other): the switch did not happen.
        switchSdlMode(f, display, nullptr);
        return false;
    }
    SDL_GetWindowSize(s.window, &f.width, &f.height);
    f.refreshHz = refreshRate(s.window);
    return true;
}

}  // namespace

const FrameBackendOps kSdlFrameBackend = {
    .open = openSdl,
    .pump = pumpSdl,
    .prepare = prepareSdl,
    .present = presentSdl,
    .wake = wakeSdl,
    .holdInput = holdSdlInput,
    .pointer = sdlPointer,
    .close = closeSdl,
    .switchMode = switchSdlMode,
};

}  // namespace vivix
