/*
 * Answers questions about displays and their modes by asking SDL afresh on each call, so nothing
 * is cached here. The queries need SDL's video system running, which holdDisplayModes starts and
 * releaseDisplayModes gives back. Switching is not done here: it is passed to the frame's backend,
 * directly for a switch and as a flag plus a wake for the way back.
 */
#include "platform/window/display_modes.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window/frame_backend.h"

namespace vivix {

bool holdDisplayModes(std::string& why) {
    // Hints are read while SDL starts, so both must be set before SDL_InitSubSystem. Without this
    // one SDL would install its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The dialogs live on X11; other drivers would only be probed (and complain) in vain.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("the video system cannot start: ") + SDL_GetError();
        return false;
    }
    return true;
}

void releaseDisplayModes() {
    // SDL counts the holders of a subsystem, so this drops only our hold; the full SDL_Quit
    // follows only once no subsystem is in use.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

int displayCount() {
    // SDL reports an error as a negative number, which becomes 0 displays.
    return std::max(SDL_GetNumVideoDisplays(), 0);
}

std::string displayName(int display) {
    const char* name = SDL_GetDisplayName(display);
    return name != nullptr ? name : "";
}

std::vector<DisplayMode> displayModes(int display) {
    std::vector<DisplayMode> out;
    // Negative on error, in which case the loop does not run and the list stays empty.
    const int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(display, i, &m) != 0)
            continue;
        // SDL lists a size once per pixel format; the depth is ours, so one entry each.
        const DisplayMode mode{m.w, m.h, m.refresh_rate};
        // 1920x1080 at 60 Hz listed in two pixel formats is kept once; the same size at 50 Hz is a
        // separate entry. SDL's order is preserved.
        if (std::find(out.begin(), out.end(), mode) == out.end())
            out.push_back(mode);
    }
    return out;
}

bool desktopDisplayMode(int display, DisplayMode& out) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(display, &m) != 0)
        return false;
    out = DisplayMode{m.w, m.h, m.refresh_rate};
    return true;
}

bool displayModesSwitchable(std::string& why) {
    const int n = displayCount();
    for (int d = 0; d < n; ++d)
        if (displayModes(d).size() > 1)
            return true;
    why = n == 0 ? "No display was found."
                 : "This X server offers only the mode it runs in (a virtual or nested X server "
                   "has no other), so there is no mode to switch to.";
    return false;
}

bool switchFrameDisplayMode(SaverFrame& f, int display, const DisplayMode& mode) {
    if (f.backend == nullptr || f.backend->switchMode == nullptr)
        return false;
    return f.backend->switchMode(f, display, &mode);
}

void restoreFrameDisplayMode(SaverFrame& f) {
    if (f.backend == nullptr || f.backend->switchMode == nullptr)
        return;
    // Set before the wake, so that the window thread finds the request when it is roused.
    f.restoreModeWanted.store(true);
    f.backend->wake(f);
}

}  // namespace vivix
