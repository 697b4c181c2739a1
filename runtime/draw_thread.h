// The drawing thread: its start (surface, palette engine, overlays, the active display, the
// palette thread, the instances' start), the frame loop, blanking and its end; and starting and
// stopping it from the window procedure.
#pragma once

#include <cstdint>

namespace vivix {

struct SaverRuntime;
struct Worker;

// What one pass of the frame loop decided.
enum class FrameOutcome : uint8_t {
    Drawn,    // a frame was drawn; the loop goes on
    Blank,    // the blank timeout is due: leave the loop for blanking
    Stopped,  // `running` was cleared (from outside, or by a fault)
};

// Milliseconds the throttle sleeps after frame `frameCounter` with speedThrottle t: none for 0;
// 10 on frames whose counter mod 16 is below t for 1..15; 10 t - 150 on every frame for t >= 16.
uint32_t throttleSleepMs(uint32_t t, uint32_t frameCounter);

// Drawing start, in order: stage "Entered", surface, palette engine, overlays, the active
// display (or, for a --render run, the given kind), priorities, ClearFirst, the palette thread
// (or the lock-step palette), the sequence stand-in, DurationMod, every instance's range clamp,
// DoPreInitialize and DoInitialize, then the blank deadline. Drawing thread.
void startDrawing(SaverRuntime& rt);

// One pass of the frame loop (blank test, frame counter, overlays, modules as Strength says,
// sound range, flush, throttle, captures, snapshot, restart, preview switch). Drawing thread.
FrameOutcome runFrame(SaverRuntime& rt);

// Blanking after the blank timeout: restores the video mode, resets the clip, fills the client
// area black and clears `running`. Drawing thread.
void blankScreen(SaverRuntime& rt);

// Drawing end: DoClose of every instance, the palette thread's end (2000 ms, then abandoned),
// `running` cleared, the palette engine destroyed, the video mode, the peer's quit request.
// Drawing thread.
void endDrawing(SaverRuntime& rt);

// The whole life of the drawing thread: start and frame loop under the fault guard (a fault
// clears `running` and writes the "<display>.<stage>" breadcrumb to "Exception"), blanking when
// the timeout ended the loop, then the end. `worker` gives the safe points (null: none);
// maxFrames > 0 stops after that many frames (headless runs). Returns the frames drawn.
uint32_t runDrawing(SaverRuntime& rt, Worker* worker, uint32_t maxFrames);

// The lock-step palette of a headless run: every palette step that is due by the clock's time.
// Drawing thread.
void stepLockStepPalette(SaverRuntime& rt);

// Fills the client area black (clip reset first). Drawing thread, or the window thread while no
// drawing thread draws.
void fillClientBlack(SaverRuntime& rt);

// Creates the drawing thread at below-normal priority (after sizing the surface to the window).
// Window thread.
bool startDrawThread(SaverRuntime& rt);

// Stopping the drawing thread: `running` cleared, a wait of up to 2000 ms (then it is
// abandoned), the handle forgotten. Window thread.
void stopDrawThread(SaverRuntime& rt);

// True while the drawing thread's body still runs. Window thread.
bool drawThreadRunning(SaverRuntime& rt);

}  // namespace vivix
