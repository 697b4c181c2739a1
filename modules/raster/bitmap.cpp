// Bitmap: DoInitialize starts a loader thread that gets the next picture ready (loaded,
// converted to 8 bits, smoothed) and then waits at the gate. Once Duration has passed since the
// last picture, DoDrawFrame opens the gate and gives the loader 10 ms with the paint lock free to
// paint; a loader that has ended is followed by the next one.
#include "modules/raster/bitmap.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/module_kit.h"
#include "modules/raster/grey_conversion.h"
#include "modules/raster/image_loading.h"
#include "modules/raster/image_smoothing.h"
#include "platform/clock.h"
#include "platform/fault_guard.h"
#include "platform/folders.h"
#include "platform/surface/blit.h"
#include "platform/surface/dib.h"
#include "platform/surface/draw.h"
#include "platform/surface/memory_surface.h"

namespace vivix {
namespace {

using namespace bitmap;

constexpr uint32_t kGateOpenMs = 10;     // the drawing thread's pause with the gate open
constexpr uint32_t kCaptureStepMs = 50;  // the screen capture's wait, step by step
constexpr int32_t kExitNoPicture = 100;  // the loader's exit codes
constexpr int32_t kExitNoSection = 200;
constexpr int32_t kExitFault = -1;
// How long the drawing thread waits, in real time, for a loader to stand still on a virtual
// clock before it goes on regardless.
constexpr auto kSettleLimit = std::chrono::seconds(20);

constexpr ControlRow kRows[] = {
    {kSlotDisplayType, 0, "Display Type", 0, 3, 0, 3, 1, false},
    {kSlotForceGradient, 1, "Force Gradient", 0, 1, 0, 1, 0, false},
    {kSlotSmoothing, 3, "Smoothing", 0, 10, 0, 10, 2, false},
    {kSlotRandomOrder, 4, "Random Order", 0, 1, 0, 1, 0, false},
    {kSlotFileOrScreen, 5, "File or Screen", 0, 1, 0, 1, 0, false},
    {kDurationSlot, 2, "Duration", 0, 1000, 0, 1000, 12, false},
    kStrengthRow,
    kDrawStartRow,
    kDrawStopRow,
};

// ---- the loader thread ----------------------------------------------------------------------

void lockSurface(BitmapLoader& job) {
    job.phase = LoaderPhase::waitingForLock;
    job.shared->paintLock.acquire();
    job.holdsLock = true;
    job.phase = LoaderPhase::working;
}

void unlockSurface(BitmapLoader& job) {
    if (!job.holdsLock)
        return;
    job.holdsLock = false;
    job.shared->paintLock.release();
}

bool going(BitmapLoader& job) {
    return job.worker.running.load();
}

// The screen capture's wait: ((Duration / 2) + 1 s), in 50 ms steps and at most
// (that / 50 + 10) of them, over as soon as the loader is stopped. On a virtual clock the loader
// cannot sleep (that would move the clock under the drawing thread): it waits, in real time, for
// the drawing thread's clock to get there.
void waitBeforeCapture(BitmapLoader& job) {
    const uint32_t waitMs = uint32_t(job.durationMs >> 1) + 1000;
    const uint32_t start = tickCount(*job.clock);
    if (job.clock->virtualTime) {
        job.clockDeadline = start + waitMs;
        job.phase = LoaderPhase::waitingForClock;
        while (going(job) && int32_t(tickCount(*job.clock) - (start + waitMs)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        job.phase = LoaderPhase::working;
        return;
    }
    Clock& clock = const_cast<Clock&>(*job.clock);  // sleeping a real clock changes nothing
    for (uint32_t i = 0; i < waitMs / kCaptureStepMs + 10 && going(job); ++i) {
        if (tickCount(clock) - start >= waitMs)
            break;
        sleepMs(clock, kCaptureStepMs);
    }
}

// The file's picture in an 8-bit section: its own pixel values, or grey levels. False when
// there is none (exit 100).
bool pictureFromFile(BitmapLoader& job, int32_t& w, int32_t& h) {
    job.loadedBitmap = loadImageFile(*job.loading, job.path, job.randomOrder != 0,
                                     job.sequenceNumber, job.sequenceStep);
    if (!job.loadedBitmap || !going(job))
        return false;
    const ImageHeader& header = job.loadedBitmap->header;
    w = header.width;
    h = header.height < 0 ? -header.height : header.height;
    const int32_t depth = header.bitCount;
    lockSurface(job);
    if (going(job)) {
        job.scratchSurface1 = createMemorySurface(job.dc);
        selectSection(*job.scratchSurface1, job.loadedBitmap.get());
    }
    unlockSurface(job);
    if (!job.scratchSurface1)
        return false;
    job.section =
        create8BitSection(job.scratchSurface1.get(), job.forceGradient != 0 || depth > 8, w, h);
    if (!job.section)
        return false;
    lockSurface(job);
    if (going(job)) {
        job.scratchSurface2 = createMemorySurface(job.dc);
        selectSection(*job.scratchSurface2, job.section.get());
    }
    unlockSurface(job);
    if (!job.scratchSurface2)
        return false;
    if (depth <= 8)  // the same table keeps every value; the grey ramp takes the nearest grey
        bitBlt(*job.scratchSurface2, 0, 0, w, h, *job.scratchSurface1, 0, 0, RasterOp::SourceCopy);
    else
        convertToGrey(*job.loadedBitmap, *job.section);
    selectSection(*job.scratchSurface1, nullptr);
    job.scratchSurface1.reset();
    job.loadedBitmap.reset();
    return true;
}

// The surface shrunk to half its size in grey levels. False when the loader was stopped first,
// or there is no section (exit 200).
bool pictureFromScreen(BitmapLoader& job, int32_t& w, int32_t& h) {
    waitBeforeCapture(job);
    if (!going(job))
        return false;
    lockSurface(job);
    if (going(job)) {
        job.section = create8BitSection(nullptr, true, job.halfWidth, job.halfHeight);
        if (!job.section) {
            job.exitCode = kExitNoSection;
        } else {
            job.scratchSurface2 = createMemorySurface(job.dc);
            selectSection(*job.scratchSurface2, job.section.get());
            setStretchBltMode(job.scratchSurface2->dc, StretchMode::ColorOnColor);
            stretchBlt(*job.scratchSurface2, 0, 0, job.halfWidth, job.halfHeight, *job.dc, 0, 0,
                       job.width, job.height, RasterOp::SourceCopy);
        }
    }
    unlockSurface(job);
    w = job.halfWidth;
    h = job.halfHeight;
    return job.section != nullptr && going(job);
}

// Paints the section onto the surface as the display type says; the paint lock is held.
void paintPicture(BitmapLoader& job, int32_t w, int32_t h) {
    DrawContext& dc = *job.dc;
    const ImageHeader& header = job.section->header;
    const uint8_t* bits = job.section->bits.data();
    const size_t size = job.section->bits.size();
    const int32_t width = job.width, height = job.height;
    switch (job.displayType) {
        case kCentred:
            drawImageBits(dc, (width >> 1) - (w >> 1), (height >> 1) - (h >> 1), w, h, 0, 0, header,
                          bits, size);
            break;
        case kStretched:
            stretchImageBits(dc, 0, 0, width, height, 0, 0, w, h, header, bits, size,
                             RasterOp::SourceCopy);
            break;
        case kMirroredTiles:
            // Neighbouring tiles mirror each other: one pixel wider (higher) than the picture,
            // every other one turned.
            drawImageBits(dc, 0, 0, w, h, 0, 0, header, bits, size);
            for (int32_t k = 0, x = w; x < width; ++k, x += w) {
                if (k % 2 == 0)
                    stretchBlt(dc, x + w, 0, -(w + 1), h, dc, 0, 0, w, h, RasterOp::SourceCopy);
                else
                    stretchBlt(dc, x - 1, 0, w + 1, h, dc, 0, 0, w, h, RasterOp::SourceCopy);
            }
            for (int32_t k = 0, y = h; y < height; ++k, y += h) {
                if (k % 2 == 0)
                    stretchBlt(dc, 0, y + h, width, -(h + 1), dc, 0, 0, width, h,
                               RasterOp::SourceCopy);
                else
                    stretchBlt(dc, 0, y - 1, width, h + 1, dc, 0, 0, width, h,
                               RasterOp::SourceCopy);
            }
            break;
        case kPlainTiles:
            // Each copy overlaps the one before by a pixel.
            drawImageBits(dc, 0, 0, w, h, 0, 0, header, bits, size);
            for (int32_t x = w - 1; x < width; x += w)
                bitBlt(dc, x, 0, w, h, dc, 0, 0, RasterOp::SourceCopy);
            for (int32_t y = h - 1; y < height; y += h)
                bitBlt(dc, 0, y, width, h, dc, 0, 0, RasterOp::SourceCopy);
            break;
        default:
            break;
    }
}

void runLoader(BitmapLoader& job) {
    int32_t w = 0, h = 0;
    const bool ready =
        job.fromScreen != 0 ? pictureFromScreen(job, w, h) : pictureFromFile(job, w, h);
    if (!ready) {
        if (job.exitCode == 0 && going(job))
            job.exitCode = kExitNoPicture;
        return;
    }
    // Pixel value p is painted as palette entry p.
    ImageHeader& header = job.section->header;
    header.colorUse = ColorUse::PaletteIndices;
    header.colorCount = 256;
    for (int i = 0; i < 256; ++i)
        header.colors[size_t(i)] = uint32_t(i);
    for (int32_t i = 0; i < job.smoothing && going(job); ++i)
        smoothImage(job.section->bits.data(), w, h);

    job.phase = LoaderPhase::atGate;
    while (job.shared->paintGate.load() == 0 && going(job))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lockSurface(job);
    if (going(job)) {
        setStretchBltMode(*job.dc, StretchMode::ColorOnColor);
        paintPicture(job, w, h);
        job.painted = true;
    }
    unlockSurface(job);
    job.scratchSurface2.reset();
    job.section.reset();
}

// The loader's body: a fault or an exception inside ends the thread, never the saver, and
// leaves the paint lock free.
void loaderBody(const std::shared_ptr<BitmapLoader>& job) {
    setCurrentThreadName("vivix-bitmap");
    if (!job->clock->virtualTime && job->framework != nullptr)
        seedRandomFromClock(*job->framework);
    FaultInfo info;
    if (!runGuarded(info, [&] { runLoader(*job); }))
        job->exitCode = kExitFault;
    unlockSurface(*job);
}

// ---- the drawing thread's side --------------------------------------------------------------

// On a virtual clock what the loader paints, and when, must not depend on how the threads
// happen to be scheduled: the drawing thread waits in real time until the loader stands still
// (ended; at the closed gate; waiting for the lock the drawing thread holds, or for a tick the
// clock has not reached). On a real clock it never waits here (see docs/DEVIATIONS.md, "Bitmap
// on a virtual clock").
void settleLoader(const ModuleInstance& m, BitmapState& s, bool gateOpen) {
    BitmapLoader* job = s.loader.get();
    if (!job || !m.framework->clock || !m.framework->clock->virtualTime)
        return;
    const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
    while (std::chrono::steady_clock::now() < limit) {
        if (workerFinished(job->worker))
            return;
        const LoaderPhase phase = job->phase.load();
        if ((phase == LoaderPhase::atGate && !gateOpen) ||
            (phase == LoaderPhase::waitingForLock && s.holdsLock) ||
            (phase == LoaderPhase::waitingForClock &&
             int32_t(now(m) - job->clockDeadline.load()) < 0))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void releaseLock(BitmapState& s) {
    if (s.holdsLock) {
        s.holdsLock = false;
        s.shared->paintLock.release();
    }
}

void acquireLock(BitmapState& s) {
    if (!s.holdsLock) {
        s.shared->paintLock.acquire();
        s.holdsLock = true;
    }
}

// Stops the current loader and waits for it (2000 ms at most), with the paint lock free so that
// a loader waiting for it can end; the lock is taken back when `keepLock`. A loader that misses
// its deadline is left to end on its own: stopped, it never touches the surface again, and the
// lock is taken once more so that a paint it may be in the middle of is over before we go on.
// Then the loader's drawing objects go with it (see docs/DEVIATIONS.md, "Bitmap's loader stop").
void retireLoader(ModuleInstance& m, BitmapState& s, bool keepLock) {
    const bool held = s.holdsLock;
    if (s.loader) {
        BitmapLoader& job = *s.loader;
        stopWorker(job.worker);
        s.shared->paintGate = 1;
        releaseLock(s);
        if (joinWorker(job.worker)) {
            s.sequenceNumber = job.sequenceNumber;
            s.sequenceStep = job.sequenceStep;
            if (job.exitCode == kExitFault && m.framework != nullptr &&
                m.framework->faultHook.report != nullptr)
                m.framework->faultHook.report(m.framework->faultHook.context, m.name,
                                              "LoadAndConvertDIB");
        } else {
            acquireLock(s);
            releaseLock(s);
        }
        s.loader.reset();
        s.shared->paintGate = 0;
    }
    if (held && keepLock)
        acquireLock(s);
}

void startLoader(ModuleInstance& m, BitmapState& s) {
    Framework& fw = *m.framework;
    startControlValues(m);
    const int32_t* v = m.value;
    s.displayType = v[kSlotDisplayType];
    s.forceGradient = v[kSlotForceGradient];
    s.smoothing = v[kSlotSmoothing];
    s.randomOrder = v[kSlotRandomOrder];
    s.fromScreen = v[kSlotFileOrScreen];
    s.durationMs = 1000 * v[kDurationSlot];
    // The previous loader has ended by now (DoDrawFrame waits for it); one still running, when
    // the instance is started again without being closed, is stopped first.
    retireLoader(m, s, true);
    if (m.path[0] == '\0') {
        // The Windows folder's bitmaps, kept as the instance's path.
        const std::string pattern = specialFolderPath(SpecialFolder::windows) + "/*.BMP";
        pattern.copy(m.path, sizeof m.path - 1);
        m.path[std::min(pattern.size(), sizeof m.path - 1)] = '\0';
    }
    auto job = std::make_shared<BitmapLoader>();
    job->shared = s.shared;
    job->loading = s.loading;
    job->framework = &fw;
    job->clock = fw.clock;
    job->dc = m.dc;
    job->path = m.path;
    job->width = m.width;
    job->height = m.height;
    job->halfWidth = s.halfWidth;
    job->halfHeight = s.halfHeight;
    job->displayType = s.displayType;
    job->smoothing = s.smoothing;
    job->forceGradient = s.forceGradient;
    job->randomOrder = s.randomOrder;
    job->fromScreen = s.fromScreen;
    job->durationMs = s.durationMs;
    job->sequenceNumber = s.sequenceNumber;
    job->sequenceStep = s.sequenceStep;
    s.shared->paintGate = 0;
    if (fw.clock->virtualTime)
        seedRandomFromClock(fw);  // where the loader would, but at a tick of the drawing's own
    s.loader = job;
    if (!startWorker(
            job->worker, [job](Worker&) { loaderBody(job); }, ThreadPriority::belowNormal)) {
        s.loader.reset();
        return;
    }
    settleLoader(m, s, false);
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    BitmapState* s = makeState<BitmapState>(*m);
    // The loader's waits and the picture's timing need the framework's clock.
    if (!s || !m->framework || !m->framework->clock) {
        releaseState<BitmapState>(*m);
        return 0;
    }
    s->shared = std::make_shared<BitmapShared>();
    s->loading = m->framework->imageLoading;
    if (!s->loading) {
        s->loading = std::make_shared<ImageLoading>();
        s->loading->random = randomDraw(*m->framework);
    }
    acquireLock(*s);
    s->halfWidth = (m->width + 1) >> 1;
    s->halfHeight = (m->height + 1) >> 1;
    s->nextSwap = 0;
    s->sequenceNumber = 1;
    s->sequenceStep = 1;
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (BitmapState* s = runState<BitmapState>(*m))
        startLoader(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    BitmapState* s = runState<BitmapState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    releaseLock(*s);
    settleLoader(*m, *s, false);
    if (int32_t(now(*m) - s->nextSwap) > 0) {
        s->shared->paintGate = 1;
        settleLoader(*m, *s, true);
        sleepMs(const_cast<Clock&>(*m->framework->clock), kGateOpenMs);
        if (!s->loader || workerFinished(s->loader->worker)) {
            startLoader(*m, *s);
            s->nextSwap = now(*m) + uint32_t(s->durationMs);
        }
        s->shared->paintGate = 0;
    }
    acquireLock(*s);
    return 0;
}

int32_t DoClose(ModuleInstance* m) {
    if (BitmapState* s = stateOf<BitmapState>(*m)) {
        retireLoader(*m, *s, false);
        releaseLock(*s);
    }
    releaseState<BitmapState>(*m);
    return 0;
}

}  // namespace

extern const ModuleEntries kBitmapEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = DoClose,
};

}  // namespace vivix
