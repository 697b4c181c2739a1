// The screen-saver frame: one saver window (full screen over every display, a child of a foreign
// X11 window, an ordinary window, or none at all), its message loop, its default procedure and the
// presentation of the 8-bit surface.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/surface/front_buffer.h"
#include "platform/surface/surface.h"
#include "platform/window/messages.h"
#include "platform/window/presenter.h"

namespace vivix {

enum class FrameMode : uint8_t {
    FullScreen,  // borderless, topmost, over the union of all displays, cursor hidden
    Child,       // a child window filling `parentWindow` (an X11 window id) and tracking its size
    Window,      // an ordinary window of `width` x `height`
    Headless,    // no window: messages and timers only, `width` x `height` client area
};

struct FrameOptions {
    FrameMode mode = FrameMode::FullScreen;
    uint64_t parentWindow = 0;
    bool parentWindowHex = false;  // the id was given in hexadecimal: messages show it so
    int32_t width = 640;
    int32_t height = 480;
    // Input does not end the saver (the preview inside a parent window, or a host that ends us).
    bool ignoreInput = false;
};

struct SaverFrame;

// The program's window procedure: sees every message first; returns true when it handled the
// message, false to hand it on to the default procedure. Window thread.
using WindowProc = bool (*)(void* context, SaverFrame& frame, Message& message);

struct FrameBackendOps;

struct FrameTimer {
    uint32_t id = 0;
    uint32_t intervalMs = 0;
    uint64_t dueMs = 0;
};

struct SaverFrame {
    FrameOptions options;
    int32_t width = 0;  // client area
    int32_t height = 0;
    WindowProc proc = nullptr;
    void* procContext = nullptr;
    // What the presenter shows; set both before running the loop (or neither).
    Surface* surface = nullptr;
    FrontBuffer* front = nullptr;
    Presenter presenter;
    uint32_t refreshHz = 60;  // display refreshes per second: the pace of presentation
    // Keyboard and pointer held (grabbed) while this is set; only a full-screen frame holds them.
    std::atomic<bool> holdInput{false};
    bool inputHeld = false;  // window thread: what the backend was last told
    // The display's desktop mode is wanted back (restoreFrameDisplayMode); the loop does it.
    std::atomic<bool> restoreModeWanted{false};
    bool alive = false;  // between Create and Destroy
    bool quit = false;
    int exitCode = 0;
    bool mouseOriginKnown = false;
    int32_t mouseX = 0, mouseY = 0;
    // The pointer's last position on the screen, sampled by the window thread at every turn of
    // the loop; read by any thread (framePointer).
    std::atomic<bool> pointerKnown{false};
    std::atomic<int32_t> pointerX{0}, pointerY{0};
    bool presentPending = false;  // the window was exposed: show the picture again
    int presentedFd = -1;         // VIVIX_PRESENTED_FD until the first drawn frame is shown
    std::vector<FrameTimer> timers;
    std::mutex postLock;
    std::deque<Message> posted;
    const FrameBackendOps* backend = nullptr;
    void* backendState = nullptr;
};

// A window id for messages, as the user gave it: "0x2a00007" or "44040199". Any thread.
std::string windowIdText(uint64_t id, bool hex);

// Mouse travel from the first position seen beyond which the default procedure ends the saver.
constexpr int32_t kMouseWakeDistance = 3;

// Creates the window for `options` (SDL is started here). False with a reason when it cannot be
// created. Window thread.
bool openSaverFrame(SaverFrame& f, const FrameOptions& options, std::string& error);

// Runs the message loop: Create, EraseBackground, then every event, timer and posted message;
// offers the front buffer to the drawing thread once per display refresh and shows what it
// converted there, or the last picture in a new palette (presenter.h). When the environment
// variable VIVIX_PRESENTED_FD names an open descriptor, the line "presented" is written to it
// (and it is closed) once the first drawn frame has been shown. Returns the exit code (0 after a
// normal end, 1 when Create failed). Window thread.
int runSaverFrame(SaverFrame& f, WindowProc proc, void* context);

// Destroys the window and shuts SDL down. Window thread, after runSaverFrame.
void closeSaverFrame(SaverFrame& f);

// The frame's default procedure: a key, a system key, a mouse button or mouse travel beyond
// kMouseWakeDistance posts Close (unless options.ignoreInput); Close destroys the window; Destroy
// ends the loop. Window thread.
void defaultSaverProc(SaverFrame& f, Message& m);

// Hands a message to the window procedure, then, unless it handled it, to defaultSaverProc.
// Window thread.
void dispatchFrameMessage(SaverFrame& f, Message& m);

// The pointer's position on the screen as the message loop last saw it; false (and (0, 0)) before
// it has seen one or without a pointer (a headless frame). Any thread.
bool framePointer(const SaverFrame& f, int32_t& x, int32_t& y);

// Queues a message for the loop. Any thread.
void postFrameMessage(SaverFrame& f, const Message& m);

// Ends the loop with `code` once the queued messages before it are handled. Any thread.
void postFrameQuit(SaverFrame& f, int code);

// Sends Destroy (once) and ends the loop. Window thread.
void destroySaverWindow(SaverFrame& f);

// Starts (or restarts) timer `id`: a Timer message every `intervalMs`. Window thread.
void setFrameTimer(SaverFrame& f, uint32_t id, uint32_t intervalMs);
void killFrameTimer(SaverFrame& f, uint32_t id);

// Queues EraseBackground again (the window was invalidated). Any thread.
void invalidateFrame(SaverFrame& f);

// Holds the keyboard and pointer for the saver (true) or lets them go (false). A full-screen
// frame holds them from its opening on; a window inside a host's window or an ordinary window
// never does. Takes effect in the message loop. Any thread.
void holdFrameInput(SaverFrame& f, bool hold);

}  // namespace vivix
