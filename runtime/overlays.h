// The text boxes over the running picture (track information, display name, slogan, frame rate):
// the entry points the saver calls. The boxes themselves are drawn by a later stage of the
// runtime; until then every step leaves the picture alone.
#pragma once

#include <atomic>

namespace vivix {

struct SaverRuntime;

// The overlay state the window thread and the drawing thread share.
struct OverlayState {
    std::atomic<bool> namePinned{false};  // T: keep the display-name box up
    std::atomic<bool> fpsPinned{false};   // Esc: show the frame-rate box
    bool fullScreen = false;              // the surface covers the whole virtual screen
    bool sloganPending = false;
};

// Window creation: reads the saver setting "Slogan". Window thread.
void readSlogan(SaverRuntime& rt);

// Drawing start: takes the surface and window, notes a full-screen surface (counted in the
// block's fullScreenCount). Drawing thread.
void setupOverlays(SaverRuntime& rt);

// The four overlay steps at the start of each frame, in this order. Drawing thread.
void drawTrackInfoBox(SaverRuntime& rt);
void drawDisplayNameBox(SaverRuntime& rt);
void drawSloganBox(SaverRuntime& rt);
void drawFrameRateBox(SaverRuntime& rt);

}  // namespace vivix
