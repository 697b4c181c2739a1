// The entry table each kind of saver window fills in (SDL window, X11 child, headless), used only
// by saver_window.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/display_modes.h"
#include "platform/window/saver_window.h"

namespace vivix {

struct FrameBackendOps {
    // Creates the window and sets f.width, f.height, f.refreshHz and f.backendState.
    bool (*open)(SaverFrame& f, std::string& error);
    // Waits up to timeoutMs for events, or until woken, and hands each event to
    // dispatchFrameMessage.
    void (*pump)(SaverFrame& f, int timeoutMs);
    // With the front buffer's lock held: points f.front at the window's current pixels, made anew
    // (black) after a size change; false when there are none.
    bool (*prepare)(SaverFrame& f);
    // With the front buffer's lock held: puts f.front's pixels on the screen.
    void (*present)(SaverFrame& f);
    // Ends a pump's wait early. Any thread.
    void (*wake)(SaverFrame& f);
    // Grabs the keyboard and pointer for the window, or lets them go.
    void (*holdInput)(SaverFrame& f, bool hold);
    // The pointer's position on the screen (desktop coordinates); false when there is none.
    bool (*pointer)(SaverFrame& f, int32_t& x, int32_t& y);
    // Destroys the window and frees f.backendState.
    void (*close)(SaverFrame& f);
    // Optional: switches the window's display to `mode` exclusively (null: back to the desktop's
    // mode, the window over every display) and sets f.width and f.height. False when it cannot.
    bool (*switchMode)(SaverFrame& f, int display, const DisplayMode* mode) = nullptr;
};

extern const FrameBackendOps kSdlFrameBackend;
extern const FrameBackendOps kX11ChildFrameBackend;
extern const FrameBackendOps kHeadlessFrameBackend;

}  // namespace vivix
