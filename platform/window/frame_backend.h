// The entry table each kind of saver window fills in (SDL window, X11 child, headless), used only
// by saver_window.cpp.
#pragma once

#include <string>

#include "platform/window/saver_window.h"

namespace vivix {

struct FrameBackendOps {
    // Creates the window and sets f.width, f.height, f.refreshMs and f.backendState.
    bool (*open)(SaverFrame& f, std::string& error);
    // Waits up to timeoutMs for events and hands each to dispatchFrameMessage.
    void (*pump)(SaverFrame& f, int timeoutMs);
    // Shows f.presenter's picture.
    void (*present)(SaverFrame& f);
    // Destroys the window and frees f.backendState.
    void (*close)(SaverFrame& f);
};

extern const FrameBackendOps kSdlFrameBackend;
extern const FrameBackendOps kX11ChildFrameBackend;
extern const FrameBackendOps kHeadlessFrameBackend;

}  // namespace vivix
