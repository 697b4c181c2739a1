// The text boxes over the running picture: the sound peer's track information, the running
// display's name, the user's slogan and the frame rate. Each is a framed box in the stock font;
// while one is up, its rectangle (in the framework's overlay boxes) is kept out of every module's
// clip, and when it goes its place is filled black.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/surface/draw_context.h"
#include "platform/surface/geometry.h"

namespace vivix {

struct SaverRuntime;
struct SaverFrame;

// The four boxes, as indices into the framework's overlay boxes (Framework::overlays).
enum OverlayBoxId : int {
    kTrackBox = 0,
    kNameBox = 1,
    kSloganBox = 2,
    kFpsBox = 3,
};

// Expiry ticks of a box: not shown, and shown without a time limit. Any other value is the tick
// up to which the box stays; a box counts as shown whenever its expiry is not kBoxNotShown.
inline constexpr uint32_t kBoxNotShown = 0xFFFFFFFFu;
inline constexpr uint32_t kBoxNoLimit = 0xFFFFFFFEu;

// How long the boxes stay (milliseconds), and the frame-rate measurement's length.
inline constexpr uint32_t kTrackHoldMs = 4178;
inline constexpr uint32_t kSloganHoldMs = 6213;
inline constexpr uint32_t kSloganLongHoldMs = 0xFFFFFF;  // a slogan ending in "~": about 4.7 h
inline constexpr uint32_t kFpsStoreAfterMs = 20000;

// The slogan buffer: at most 79 characters and the terminating zero.
inline constexpr int kSloganSize = 80;

// The overlay state of one saver. The pins are flipped by the window thread (T, Esc); everything
// else belongs to the drawing thread, apart from the slogan, which the window thread reads at
// window creation before the drawing thread exists.
struct OverlayState {
    std::atomic<bool> namePinned{false};  // T: keep the display-name box up
    std::atomic<bool> fpsPinned{false};   // Esc: show the frame-rate box
    bool fullScreen = false;  // the surface covers the whole virtual screen (counted in the block)
    float scale = 1.0f;       // the boxes' and their font's scale, from SaverOptions::overlayScale

    // The surface and window given at set-up, and the client rectangle then.
    DrawContext* overlayDc = nullptr;
    const SaverFrame* overlayWindow = nullptr;
    Rect overlayRect;

    // Expiry tick per box (trackUntil, nameUntil, sloganUntil, fpsUntil by OverlayBoxId).
    uint32_t until[4] = {kBoxNotShown, kBoxNotShown, kBoxNotShown, kBoxNotShown};
    // The text each box was drawn with, and whether a black fill has covered it since.
    std::string boxText[4];
    bool covered[4] = {};

    uint32_t lastTrack = 0xFFFFFFFFu;  // track number last shown
    std::string lastName;              // display name last shown
    bool nameShown = false;
    bool eraseOnly = false;

    char sloganText[kSloganSize] = {};
    bool sloganPending = false;  // the slogan is still to be shown
    uint32_t sloganHoldMs = kSloganHoldMs;
    uint32_t sloganDue = 0;  // tick at which it is shown; all ones once it has been

    uint32_t frameCount = 0;
    uint32_t fpsStart = 0;  // 0: not started
    uint32_t fps = 0;
    uint32_t lastFps = 0;
    bool fpsShown = false;
    bool fpsStored = false;  // "FPS" has been written
};

// Window creation: reads the saver setting "Slogan" (at most 79 characters); sloganPending says
// whether it could be read. A trailing "~" is cut off and makes the slogan stay 0xFFFFFF ms.
// Window thread.
void readSlogan(SaverRuntime& rt);

// Drawing start: takes the surface (rt.dc) and the window (rt.frame), notes the client rectangle,
// marks a full-screen window (counted once per window in the block's fullScreenCount, which the
// window's destruction gives back) and selects the stock variable-pitch font, scaled with the
// boxes by SaverOptions::overlayScale (1..4). Drawing thread.
void setupOverlays(SaverRuntime& rt);

// Draws box `box` at rect with the text (one or more '\n'-separated lines): a sunken edge around
// rect filled in the button face, a raised edge 8 pixels in, an etched edge 6 pixels in, the text
// centred in rect inset 8 pixels on a transparent background; then excludeOverlays. The box's
// rectangle in the framework becomes rect. Drawing thread.
void drawBox(SaverRuntime& rt, int box, const Rect& rect, std::string_view text);

// Removes box `box`: resetClip, fills its rectangle black, marks it not shown, excludeOverlays.
// Drawing thread.
void eraseBox(SaverRuntime& rt, int box);

// A black fill of the whole client area has covered every shown box; the next frame draws them
// again (see docs/DEVIATIONS.md, "Overlay boxes under a clear"). Drawing thread, or the window
// thread while no drawing thread runs.
void noteOverlaysCovered(SaverRuntime& rt);

// Draws again, where they stood, the shown boxes a fill covered. Before the four overlay steps of
// a frame. Drawing thread.
void redrawCoveredBoxes(SaverRuntime& rt);

// The four overlay steps at the start of each frame, in this order. Drawing thread.
// Track information: while the peer runs, a new track shows its three lines for 4178 ms when the
// setting ShowInfo is set.
void drawTrackInfoBox(SaverRuntime& rt);
// Display name (the running display's, as the store loaded it): each new display shows it for
// ShowName seconds; T keeps it up until T is pressed again.
void drawDisplayNameBox(SaverRuntime& rt);
// Slogan: shown once from the first frame for its hold time.
void drawSloganBox(SaverRuntime& rt);
// Frame rate: measured from the first frame, stored once as "FPS" after 20 s; while Esc has
// pinned it, "%lu FPS" is shown top right and redrawn every frame.
void drawFrameRateBox(SaverRuntime& rt);

}  // namespace vivix
