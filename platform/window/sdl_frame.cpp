// The SDL kind of saver window: full screen over every display, or an ordinary window.
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window/frame_backend.h"
#include "platform/window/sdl_events.h"

namespace vivix {

namespace {

struct SdlFrame {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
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

uint32_t refreshPeriodMs(SDL_Window* w) {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(w);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return uint32_t(std::max(1, 1000 / mode.refresh_rate));
    return 16;
}

void closeSdl(SaverFrame& f) {
    if (!f.backendState)
        return;
    SdlFrame& s = state(f);
    if (s.texture)
        SDL_DestroyTexture(s.texture);
    if (s.renderer)
        SDL_DestroyRenderer(s.renderer);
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
    // The window's framebuffer goes up through the X server directly, not through a GL driver.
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
    // The picture is converted on the CPU anyway; SDL's software renderer only copies it to the
    // window, needs no GL driver and works the same on every X server. Pacing is ours.
    s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_SOFTWARE);
    if (!s->renderer) {
        error = std::string("cannot draw into the saver window: ") + SDL_GetError();
        closeSdl(f);
        return false;
    }
    if (f.options.mode == FrameMode::FullScreen) {
        SDL_ShowCursor(SDL_DISABLE);
        SDL_RaiseWindow(s->window);
        // Focus only: a keyboard or pointer grab could lock the desktop out if we hung.
        SDL_SetWindowInputFocus(s->window);
    }
    SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
    SDL_RenderClear(s->renderer);
    SDL_RenderPresent(s->renderer);
    SDL_GetWindowSize(s->window, &f.width, &f.height);
    f.refreshMs = refreshPeriodMs(s->window);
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

void presentSdl(SaverFrame& f) {
    SdlFrame& s = state(f);
    const Presenter& p = f.presenter;
    if (!s.texture || s.textureWidth != p.width || s.textureHeight != p.height) {
        if (s.texture)
            SDL_DestroyTexture(s.texture);
        s.texture =
            SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              std::max(p.width, 1), std::max(p.height, 1));
        s.textureWidth = p.width;
        s.textureHeight = p.height;
        if (!s.texture)
            return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (p.width > 0 && p.height > 0 && SDL_LockTexture(s.texture, nullptr, &pixels, &pitch) == 0) {
        presentXrgb(p, static_cast<uint32_t*>(pixels), pitch);
        SDL_UnlockTexture(s.texture);
    }
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

}  // namespace

const FrameBackendOps kSdlFrameBackend = {
    .open = openSdl,
    .pump = pumpSdl,
    .present = presentSdl,
    .close = closeSdl,
};

}  // namespace vivix
