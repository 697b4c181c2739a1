// Bitmap: every Duration seconds a picture - an image file, or a half-size grey capture of the
// screen itself - painted with its pixel values as palette indices, centred, stretched or tiled.
// Loading, conversion and smoothing run on a loader thread of the instance's own, which paints
// only while the drawing thread lets it, inside the instance's DoDrawFrame. The slot names and
// the private state are declared here so that tests and benchmarks can use them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>

#include "framework/module_instance.h"
#include "platform/worker_thread.h"

namespace vivix {

struct ImageLoading;
struct ImageSection;
struct MemorySurface;
struct Clock;

namespace bitmap {
// Bitmap's own control slots; the common ones are framework/module_instance.h's.
enum Slot : int {
    kSlotDisplayType = 3,
    kSlotForceGradient = 4,
    kSlotSmoothing = 5,
    kSlotRandomOrder = 6,
    kSlotFileOrScreen = 7,
};
// "Display Type".
enum DisplayType : int32_t { kCentred = 0, kStretched = 1, kMirroredTiles = 2, kPlainTiles = 3 };
}  // namespace bitmap

// What one instance's loaders share with it: the paint lock, which the drawing thread holds
// except inside DoDrawFrame and which the loader takes for every use of the drawing surface (a
// semaphore, so that whichever thread closes the instance may give it back), and the gate.
struct BitmapShared {
    std::binary_semaphore paintLock{1};
    std::atomic<int32_t> paintGate{0};  // written by the drawing thread only
};

// Where a loader stands, for the drawing thread's wait on a virtual clock.
enum class LoaderPhase : int32_t { working, waitingForLock, waitingForClock, atGate };

// One loader thread and everything it touches: a copy of the instance's settings, the pictures
// it makes and the surfaces holding them. The thread keeps the record alive, so a loader given up
// after its deadline never reaches freed memory; it never touches the drawing surface once its
// worker is stopped.
struct BitmapLoader {
    Worker worker;  // worker.running is the loader's "go on" flag
    std::shared_ptr<BitmapShared> shared;
    std::shared_ptr<ImageLoading> loading;
    Framework* framework = nullptr;  // reseeding the generator (real clock only)
    const Clock* clock = nullptr;
    DrawContext* dc = nullptr;
    std::string path;
    int32_t width = 0, height = 0;          // the surface
    int32_t halfWidth = 0, halfHeight = 0;  // (width + 1) >> 1, (height + 1) >> 1
    int32_t displayType = 0;
    int32_t smoothing = 0;
    int32_t forceGradient = 0;
    int32_t randomOrder = 0;
    int32_t fromScreen = 0;
    int32_t durationMs = 0;
    int32_t sequenceNumber = 1;  // the sequence counter, handed back when the loader ends
    int32_t sequenceStep = 1;
    // The drawing objects: the file's picture, the 8-bit section that is painted and the
    // surfaces that hold them.
    std::unique_ptr<ImageSection> loadedBitmap;
    std::unique_ptr<ImageSection> section;
    std::unique_ptr<MemorySurface> scratchSurface1;
    std::unique_ptr<MemorySurface> scratchSurface2;
    int32_t exitCode = 0;  // 0 painted (or stopped), 100 no picture, 200 no section, -1 a fault
    bool painted = false;
    bool holdsLock = false;  // loader thread only
    std::atomic<LoaderPhase> phase{LoaderPhase::working};
    std::atomic<uint32_t> clockDeadline{0};  // the tick a loader waitingForClock waits for
};

// Made whole by DoPreInitialize or not at all.
struct BitmapState {
    uint32_t nextSwap = 0;  // tick after which the next picture may be painted
    int32_t durationMs = 0;
    int32_t displayType = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t smoothing = 0;
    int32_t forceGradient = 0;
    int32_t randomOrder = 0;
    int32_t fromScreen = 0;
    int32_t sequenceNumber = 1;
    int32_t sequenceStep = 1;
    bool holdsLock = false;  // the drawing thread holds the paint lock
    std::shared_ptr<BitmapShared> shared;
    std::shared_ptr<ImageLoading> loading;
    std::shared_ptr<BitmapLoader> loader;  // the current loader, null before the first
};

extern const ModuleEntries kBitmapEntries;

}  // namespace vivix
