// The running saver's state: one explicit record per saver holding everything the window
// procedure, the drawing thread and the palette thread share, so that two savers can run side by
// side in one process (tests do).
#pragma once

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
    // Start real drawing and palette threads; false steps the palette in lock-step with the
    // frames on the drawing caller's thread (headless runs).
    bool paletteThread = true;
    // Change the process priority class and the drawing thread's priority (off in tests and
    // headless runs, whose process should keep its own).
    bool adjustPriorities = true;
    // Played when nothing stored can be played (no registry, or no display loads): one default
    // instance of this kind.
    int32_t fallbackKind = kModuleBezier;
    // The kind and controls of a --render run: when kind >= 0 the display is this one instance
    // and nothing is loaded from the store.
    int32_t renderKind = -1;
    // A --render run of a saved display: the name loaded instead of the active display.
    std::string renderDisplay;
};

// Breadcrumb stage texts are short: a stage name or an instance name with a prefix.
inline constexpr int kStageTextSize = 64;

struct SaverRuntime {
    SaverOptions options;
    Clock clock;
    Framework fw;  // moduleLists, kindActive, running, surface, palette, shiftState
    // The settings store: the registry, the saver settings and the running display's name,
    // clearFirst and sequence.
    Store store;
    SaverSettings& settings = store.settings;
    std::string startError;  // why the window could not be created (shown on stderr)

    // The sound-sync block: `sync` when attached to the shared one, else `ownBlock`.
    SoundSync sync;
    SoundSyncBlock ownBlock{};
    SoundSyncBlock* block = nullptr;
    bool blockOpen = false;  // between the window's creation and its destruction

    // The surface all modules draw on, its drawing context and the presenter's front buffer.
    Surface surface;
    DrawContext dc;
    FrontBuffer front;
    SaverFrame* frame = nullptr;  // the window, for invalidation and the close path

    // Threads and their flags.
    Worker drawWorker;
    Worker paletteWorker;
    bool drawThreadExists = false;  // window thread
    bool drawSuspended = false;     // window thread
    bool paletteSuspended = false;  // window thread
    std::atomic<bool> paletteThreadStarted{false};
    // The window thread's way to the palette engine and thread (hot keys): set while both
    // exist, under the lock, which the drawing thread takes before it replaces either.
    std::mutex paletteLock;
    PaletteEngine* keyPalette = nullptr;  // guarded by paletteLock
    uint32_t nextLockStepPaletteMs = 0;   // lock-step palette: tick of the next step
    uint32_t virtualFrameMs = 0;  // headless: each frame lasts at least this long (0: as it takes)

    // The frame loop.
    uint32_t frameCounter = 0;
    std::atomic<uint32_t> speedThrottle{0};
    uint32_t blankDeadline = 0;
    bool blanked = false;  // the blank timeout ended the loop
    char stageText[kStageTextSize] = {};

    // Window-procedure state.
    bool closeRequested = false;
    uint32_t startTick = 0;
    uint32_t firstDrawTick = 0;
    uint32_t lastMoveTick = 0;
    uint32_t moveCount = 0;
    std::atomic<bool> mouseIgnored{false};
    bool modeChanged = false;
    bool startedPeer = false;
    bool testRun = false;
    std::string savedActiveName;  // "Active" as it was when the test run began
    std::atomic<bool> screenShotKey{false};
    std::atomic<bool> wallpaperKey{false};
    std::atomic<bool> snapshotStoresPalette{false};  // F3: the snapshot keeps the colours
    std::atomic<uint32_t> snapshotCount{0};          // snapshots taken (diagnostics, tests)

    OverlayState overlays;

    // The acknowledgement beep; tests replace it to count beeps.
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

// The drawing thread's breadcrumb: the block's display name, a point and the stage ("%s.%s").
std::string drawingBreadcrumb(const SaverRuntime& rt);

// Plays the acknowledgement beep (or the test hook). Window thread.
void ackBeep(SaverRuntime& rt);

}  // namespace vivix
