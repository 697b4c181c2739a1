// Switching the video mode for the saver: each display device plays in the mode stored for it
// (store/video_modes.h) while the saver runs full screen, and goes back afterwards.
#pragma once

#include <functional>
#include <string>

#include "store/video_modes.h"

namespace vivix {

struct SaverFrame;
struct SaverRuntime;

// The displays, their modes and the switch. Every entry is called on the window thread except
// `restore`, which the drawing thread calls too.
struct VideoSwitcher {
    VideoModeSource source;
    // The client area the saver must cover to switch: the whole virtual screen.
    std::function<bool(int32_t& width, int32_t& height)> screenSize;
    // Switches the device to mode; false when it did not happen.
    std::function<bool(const std::string& device, const VideoMode& mode)> switchTo;
    std::function<void()> restore;
};

// platformVideoModeSource with the switch of `frame`'s window.
VideoSwitcher platformVideoSwitcher(SaverFrame& frame);

// Before the drawing thread starts: switches a full-screen saver (never a preview, nor a window
// that does not cover the screen) to the mode stored for its display and sets modeChanged when
// the switch happened. Window thread.
void applyVideoMode(SaverRuntime& rt);

// At blanking and drawing end when modeChanged: go back to the desktop's mode. Drawing thread.
void restoreVideoMode(SaverRuntime& rt);

}  // namespace vivix
