// The running saver's state: one explicit record per saver holding everything the window
// procedure, the drawing thread and the palette thread share, so that two savers can run side by
// side in one process (tests do).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/framework.h"
#include "framework/sound_sync.h"
#include "framework/sound_sync_block.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/front_buffer.h"
#include "platform/surface/surface.h"
#include "platform/window/beep.h"
#include "platform/worker_thread.h"
#include "runtime/overlays.h"
#include "runtime/video_mode.h"
#include "store/store.h"

namespace vivix {

struct SaverFrame;  // platform/window/saver_window.h

// BlankTimeout that never blanks.
inline constexpr int32_t kBlankNever = 241;

// How a saver is wired to the world; fixed before the window is created.
struct SaverOptions {
    // The registry the settings key lives in (null: none, the built-in settings stand).
    Registry* registry = nullptr;
    // Attach to the shared sound-sync block under these names; empty: use the record's own
    // private block (headless runs and most tests).
    std::string mappingName = kSoundSyncMappingName;
    std::string eventName = kSoundSyncEventName;
    bool sharedBlock = true;
    // Preview inside a parent window (the command line held "/P" or "/L").
    bool previewMode = false;
    // The words after the run switch (a display file to test-run, and the word after it).
    std::string displayFile;
    std::string extraWord;
    // The controls a --render run sets on its instance.
    std::vector<std::pair<std::string, int32_t>> renderSets;
    // The "Path" a --render run gives its instance (empty: the kind's own default).
    std::string renderPath;
    // Start real drawing and palette threads; false steps the palette in lock-step with the
    // frames on the drawing caller's thread (headless runs).
    bool paletteThread = true;
    // Change the process priority class and the drawing thread's priority (off in tests and
    // headless runs, whose process should keep its own).
    bool adjustPriorities = true;
    // The overlay boxes and their text at the desktop's scale (1 at 96 dpi; kept within 1..4).
    float overlayScale = 1.0f;
    // Played when nothing stored can be played (no registry, or no display loads): one default
    // instance of this kind.
    int32_t fallbackKind = kModuleBezier;
    // A --render run: keep the last frame's picture before the instances close (lastFramePixels).
    bool keepLastFrame = false;
    // The kind and controls of a --render run: when kind >= 0 the display is this one instance
    // and nothing is loaded from the store.
    int32_t renderKind = -1;
    // A --render run of a saved display: the name loaded instead of the active display.
    std::string renderDisplay;
};

// Breadcrumb stage texts are short: a stage name or an instance name with a prefix.
inline constexpr int kStageTextSize = 64;

// Who may touch a field: "window" is the window thread (the frame's loop and the procedure),
// "drawing" the drawing thread (in a --render run the caller's thread), "palette" the palette
// thread. A field owned by the drawing thread is also the window thread's while no drawing thread
// runs (before the first start, after a stop: starting and joining the thread orders them).
struct SaverRuntime {
    // Fixed before the window is created; read by every thread.
    SaverOptions options;
    Clock
        clock;  // set up with the options; every thread reads it (a virtual one: drawing advances)
    // moduleLists, kindActive, running, surface, palette, shiftState: see framework.h.
    Framework fw;
    // The settings store: the registry, the saver settings and the running display's name,
    // clearFirst and sequence. Window thread at creation and destruction, drawing thread while it
    // draws.
    Store store;
    SaverSettings& settings = store.settings;
    // Why the saver could not start: written by the window's creation (window thread), or by a
    // --render run's display load (its drawing, on the caller's thread); printed by the caller
    // after the frame's loop or the run ended.
    std::string startError;

    // The sound-sync block: `sync` when attached to the shared one, else `ownBlock`. `block` and
    // `blockOpen` are set by the window thread at creation and destruction, while no drawing
    // thread runs; the block's fields are shared with other processes and have no owner here.
    SoundSync sync;
    SoundSyncBlock ownBlock{};
    SoundSyncBlock* block = nullptr;
    bool blockOpen = false;  // window: between the window's creation and its destruction

    // The surface all modules draw on and its drawing context: drawing. The palette inside the
    // surface has its own lock; the front buffer is the hand-over to the window thread's
    // presenter (its own lock).
    Surface surface;
    DrawContext dc;
    FrontBuffer front;
    SaverFrame* frame = nullptr;  // window sets it at creation; drawing reads it (overlay set-up)

    // Threads and their flags.
    Worker drawWorker;              // window
    Worker paletteWorker;           // drawing starts and joins it; window suspends it (paletteLock)
    bool drawThreadExists = false;  // window
    bool drawSuspended = false;     // window
    bool paletteSuspended = false;  // window
    std::atomic<bool> paletteThreadStarted{false};  // drawing writes; window and tests read
    // The window thread's way to the palette engine and thread (hot keys): set while both
    // exist, under the lock, which the drawing thread takes before it replaces either.
    std::mutex paletteLock;
    PaletteEngine* keyPalette = nullptr;  // guarded by paletteLock
    uint32_t nextLockStepPaletteMs = 0;   // drawing: the lock-step palette's next step
    uint32_t virtualFrameMs = 0;  // set before drawing starts (headless: a frame's least length)

    // The frame loop: drawing, unless said otherwise.
    uint32_t frameCounter = 0;
    std::atomic<uint32_t> speedThrottle{0};  // window (creation, + and -); drawing reads
    uint32_t blankDeadline = 0;
    bool blanked = false;  // the blank timeout ended the loop; read after the thread ended
    char stageText[kStageTextSize] = {};
    // A snapshot request is taken once per raising of the flag and at most once a second (see
    // docs/DEVIATIONS.md, "Snapshot requests"): whether the flag was seen down since the last
    // snapshot, and when that snapshot was taken.
    bool snapshotArmed = true;
    bool snapshotTaken = false;
    uint32_t lastSnapshotTick = 0;
    // A --render run keeps the picture as its last frame left it, taken before the instances
    // close (a close may erase what it drew). Drawing writes; the caller reads after the run.
    std::vector<uint8_t> lastFramePixels;
    std::array<Rgb, kSlotCount> lastFrameColours{};

    // Window-procedure state: window, unless said otherwise.
    bool closeRequested = false;
    uint32_t startTick = 0;
    std::atomic<uint32_t> firstDrawTick{0};  // drawing writes it once; the password check reads
    uint32_t lastMoveTick = 0;
    uint32_t moveCount = 0;
    std::atomic<bool> mouseIgnored{false};  // window (creation, F9) and drawing (its start)
    // The saver switched the video mode for itself: set by the window thread's mode switch before
    // drawing starts, cleared by the drawing thread when blanking restores the mode, read by both
    // (the wake rules, drawing start and end).
    std::atomic<bool> modeChanged{false};
    // Where the displays and their modes come from and how the mode is switched; empty entries
    // take the saver window's displays (tests put fixed lists and recorders here).
    VideoSwitcher video;
    bool startedPeer = false;  // drawing: it started the sound peer (AutoRun)
    bool testRun = false;
    std::string savedActiveName;                     // "Active" as it was when the test run began
    std::atomic<bool> screenShotKey{false};          // window sets (S), drawing reads
    std::atomic<bool> wallpaperKey{false};           // window sets (W), drawing clears
    std::atomic<bool> snapshotStoresPalette{false};  // F3 (window) marks, the snapshot clears
    std::atomic<uint32_t> snapshotCount{0};          // snapshots taken (diagnostics, tests)
    // The numbers of the next screen shot and wallpaper files, 0 until first used: drawing.
    uint32_t screenShotNumber = 0;
    uint32_t wallpaperNumber = 0;
    // Puts a wallpaper file on the desktop (null: the platform's way); tests replace it. Set
    // before the window is created; called on the drawing thread.
    bool (*wallpaperHook)(SaverRuntime& rt, const std::string& path, bool tiled) = nullptr;

    OverlayState overlays;  // see its own comments

    // The acknowledgement beep (any thread: the beeper locks itself); tests replace it through
    // the hook, set before the window is created.
    Beeper beeper;
    void (*beepHook)(SaverRuntime& rt) = nullptr;

    SaverRuntime() = default;
    SaverRuntime(const SaverRuntime&) = delete;
    SaverRuntime& operator=(const SaverRuntime&) = delete;
};

// Readies a record for `options`: the clock (real, or virtual at `virtualStartMs` when
// `virtualClock`), the framework wired to the clock and the built-in kinds. Before the window is
// created. Window thread.
void initSaverRuntime(SaverRuntime& rt, const SaverOptions& options, bool virtualClock = false,
                      uint32_t virtualStartMs = 0);

// Releases what the record still holds (the block, the palette engine, the lists). After the
// threads have ended. Window thread.
void finishSaverRuntime(SaverRuntime& rt);

// Sets the drawing stage breadcrumb (cut to fit). Drawing thread.
void setStage(SaverRuntime& rt, const char* text);
void setStage(SaverRuntime& rt, const char* prefix, const char* name);

// Writes the string value "Exception" under the settings key; nothing without a registry. Any
// thread.
void writeExceptionValue(SaverRuntime& rt, const std::string& text);

// The drawing thread's breadcrumb: the block's display name (the running display's own name when
// the block holds none, as after it shrank away), a point and the stage ("%s.%s").
std::string drawingBreadcrumb(const SaverRuntime& rt);

// After a fault caught on any thread: when the shared block shrank or vanished under the saver,
// the saver goes on with a private copy of it, so that nothing faults on the block again and the
// breadcrumb can be written (see docs/DEVIATIONS.md, "A shrinking shared block"). Any thread.
void noteFault(SaverRuntime& rt);

// Plays the acknowledgement beep (or the test hook). Any thread.
void ackBeep(SaverRuntime& rt);

}  // namespace vivix
