// The framework record: everything the module framework keeps per saver (or configuration
// program) in one explicit place, so that two savers can run side by side in one process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/module_instance.h"

namespace vivix {

struct Clock;           // platform/clock.h
struct SoundSyncBlock;  // framework/sound_sync_block.h
struct RandomPlay;      // sequencing/random_play.h
struct WaveNoise;       // modules/raster/wave_noise.h
struct ImageLoading;    // modules/raster/image_loading.h

inline constexpr int kOverlayBoxCount = 4;

// One overlay box (right and bottom exclusive). Modules keep their drawing out of shown boxes.
struct OverlayBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool shown = false;
};

// The observed range of sound levels behind automatic gain. Read and written by the drawing and
// the palette thread without a lock, as the original did; atomics keep each access whole.
struct SoundRange {
    std::atomic<float> volumeMax{1e-11f};
    std::atomic<float> volumeMin{1e11f};
    std::atomic<float> bandMax{1e-11f};
    std::atomic<float> bandMin{1e11f};
    // Drawing thread only. The first homing is due at once: nextHomingTick means nothing until
    // homingScheduled (see docs/DEVIATIONS.md, "Sound-range homing").
    uint32_t nextHomingTick = 0;
    bool homingScheduled = false;
};

// Receives the problems modules report (see Framework::problemHook).
struct ProblemHook {
    void (*report)(void* context, const char* from, const char* text) = nullptr;
    void* context = nullptr;
};

// Pauses a module that works through many visible steps inside one drawing call (see
// Framework::pauseHook).
struct PauseHook {
    void (*pause)(void* context, uint32_t ms) = nullptr;
    void* context = nullptr;
};

// Tells where the pointer is on the screen (see Framework::pointerHook).
struct PointerHook {
    bool (*read)(void* context, int32_t& x, int32_t& y) = nullptr;
    void* context = nullptr;
};

struct Framework {
    // The program's pseudo-random generator (see framework/random.h). Shared by the drawing and
    // the palette thread without a lock; each load and store is whole.
    std::atomic<uint32_t> randomState{0};

    // The running display: one list per kind, drawn in ModuleId order, and the kinds' flags.
    ModuleLists moduleLists{};
    std::array<uint32_t, kModuleKindCount> kindActive{};

    // Entry tables of the built-in kinds whose modules are present (registerBuiltinKind).
    std::array<ModuleEntries, kModuleKindCount> builtinEntries{};
    std::array<bool, kModuleKindCount> builtinRegistered{};

    // 1 while the saver's drawing thread is in its frame loop. Set by the saver; long module
    // loops (a trail flush, a big paint) poll it so that shutting down is not held up.
    std::atomic<bool> running{false};

    // The saver's current drawing surface, copied into every new instance.
    DrawContext* surfaceDc = nullptr;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    PaletteEngine* palette = nullptr;

    // The shared sound-sync block (null: no sound at all) and the millisecond clock.
    SoundSyncBlock* soundBlock = nullptr;
    const Clock* clock = nullptr;

    // 0: no Shift key held; 1: a Shift key other than the left one; 2: the left Shift key.
    // Written by the window thread, read by the drawing and palette threads.
    std::atomic<int32_t> shiftState{0};
    bool isConfigProgram = false;  // the configuration program keeps sound sources as loaded

    // Phase shared by every isInDrawWindow call (drawing thread).
    float drawWindowState = 0.5f;
    SoundRange soundRange;

    // The overlay boxes the clip protocol keeps free (filled by the overlays; drawing thread).
    std::array<OverlayBox, kOverlayBoxCount> overlays{};

    // Where modules report a problem they work around (a module that cannot get memory reports
    // "Could not allocate buffers" and draws nothing): `from` names the instance or kind. The
    // saver prints it on stderr; without a hook it is dropped. Drawing thread.
    ProblemHook problemHook;
    // Where the breadcrumb of a fault that ended a module's worker thread goes (Bitmap's loader:
    // "LoadAndConvertDIB"): the saver writes it as its "Exception" value. Drawing thread.
    ProblemHook faultHook;

    // How a module pauses between the steps of one long drawing call so that they are seen (a
    // wipe): the saver sleeps on its clock and lets the presenter take the picture meanwhile.
    // Without a hook a pause takes no time. Drawing thread.
    PauseHook pauseHook;

    // The tick of the next wipe, one for every Wipe instance of this record: whichever
    // initialises last sets it for all (modules/vector/wipe.cpp). Drawing thread.
    uint32_t wipeRestartTick = 0;

    // Where modules that follow the mouse read the pointer's position in screen coordinates: the
    // saver's window sets it; without a hook the pointer stands at (0, 0). Drawing thread.
    PointerHook pointerHook;

    // Releases a plug-in library an instance owns (set by the plug-in binding; null: none).
    void (*releasePluginLibrary)(void* library) = nullptr;

    // The Random module's play state, made by registerSequencingKinds (null: the Random kind
    // makes no choice). It outlives every drawing thread of this record. Drawing thread.
    std::shared_ptr<RandomPlay> randomPlay;

    // The noise library every Wave instance of this saver shares; each Wave start refills it
    // (made on first use; drawing thread).
    std::shared_ptr<WaveNoise> waveNoise;
    // The image loaders' shared state (the import filters' registry, the last file index), made
    // by the saver for its Bitmap instances (null: each instance keeps one of its own, without
    // registered filters). Loader threads share it as its own comments say.
    std::shared_ptr<ImageLoading> imageLoading;
};

// Makes `kind` creatable with the given entry table (its DoAbout is ignored; built-in kinds have
// none). Kinds 20 (PlugIn) and 21 (Sequencer) are never built in: ignored. Before any instance of
// the kind is created; drawing or dialog thread.
void registerBuiltinKind(Framework& fw, ModuleId kind, const ModuleEntries& entries);

// True when `kind` is built in and its module is present.
bool isBuiltinKindAvailable(const Framework& fw, int32_t kind);

// Passes a problem to the framework's problemHook (nothing without one). Drawing thread.
void reportProblem(Framework& fw, const char* from, const char* text);

}  // namespace vivix
