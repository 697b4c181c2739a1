#include "runtime/draw_thread.h"

#include <atomic>
#include <thread>

#include "framework/control_source.h"
#include "framework/controls.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "framework/version_records.h"
#include "palette/palette_engine.h"
#include "palette/palette_thread.h"
#include "platform/clock.h"
#include "platform/fault_guard.h"
#include "platform/surface/draw.h"
#include "platform/surface/front_buffer.h"
#include "platform/window/saver_window.h"
#include "platform/worker_thread.h"
#include "runtime/captures.h"
#include "runtime/display_link.h"
#include "runtime/frame_requests.h"
#include "runtime/saver_runtime.h"
#include "runtime/video_mode.h"
#include "sequencing/sequencing_kinds.h"

namespace vivix {

namespace {

constexpr uint32_t kPauseAfterDoneMs = 10;
constexpr uint32_t kSnapshotSpacingMs = 1000;

// Windows priority classes as the "Priority" setting stores them.
PriorityClass priorityClassOf(int32_t stored) {
    switch (stored) {
        case 0x80:
            return PriorityClass::high;
        case 0x40:
            return PriorityClass::idle;
        default:
            return PriorityClass::normal;
    }
}

// The palette thread: the engine's body, and the "AnimatePalette" breadcrumb after a fault.
void paletteThreadBody(SaverRuntime& rt, Worker& worker) {
    setCurrentThreadName("vivix-palette");
    FaultInfo fault;
    if (!paletteThread(*rt.fw.palette, worker, rt.fw.running, &fault)) {
        noteFault(rt);
        writeExceptionValue(rt, "AnimatePalette");
    }
}

void startPalette(SaverRuntime& rt) {
    PaletteEngine& engine = *rt.fw.palette;
    if (!rt.options.paletteThread) {
        // Lock-step: the thread's first steps, then one step each time the clock passes the
        // interval (stepLockStepPalette, between frames).
        startPaletteChannels(engine);
        engine.paletteReady.store(true);
        rt.nextLockStepPaletteMs = tickCount(rt.clock);
        rt.paletteThreadStarted.store(true);
        return;
    }
    {
        std::lock_guard<std::mutex> g(rt.paletteLock);
        if (!startWorker(
                rt.paletteWorker, [&rt](Worker& w) { paletteThreadBody(rt, w); },
                ThreadPriority::normal))
            return;
    }
    rt.paletteThreadStarted.store(true);
    while (!engine.paletteReady.load()) {
        sleepMs(rt.clock, 0);
        std::this_thread::yield();
    }
}

void endPalette(SaverRuntime& rt) {
    if (!rt.paletteThreadStarted.load())
        return;
    rt.paletteThreadStarted.store(false);
    if (!rt.options.paletteThread)
        return;
    // Wakes a palette thread held by F5 or F7, so that it sees `running` cleared.
    stopWorker(rt.paletteWorker);
    if (!joinWorker(rt.paletteWorker, kWorkerStopTimeoutMs)) {
        // The abandoned thread may still touch the engine: it is left alive rather than freed
        // under it (see docs/DEVIATIONS.md, "Threads that miss their deadline").
        rt.fw.palette = nullptr;
    }
}

void prepareInstances(SaverRuntime& rt) {
    for (int k = 0; k < kModuleKindCount; ++k)
        for (ModuleInstance* m = rt.fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            clampControlRanges(*m);
            if (m->entries.DoPreInitialize != nullptr)
                m->entries.DoPreInitialize(m);
            if (m->entries.DoInitialize != nullptr)
                m->entries.DoInitialize(m);
        }
}

// True when no instance draws after `m` (of kind `k`) in this frame: the surface then holds the
// frame's whole picture already.
bool drawsLastInFrame(Framework& fw, int k, const ModuleInstance& m) {
    if (m.next != nullptr)
        return false;
    for (int later = k + 1; later < kModuleKindCount; ++later)
        if (std::atomic_ref<uint32_t>(fw.kindActive[size_t(later)]).load() != 0 &&
            fw.moduleLists[size_t(later)] != nullptr)
            return false;
    return true;
}

bool pastDeadline(uint32_t now, uint32_t deadline) {
    return tickAfter(now, deadline);
}

// The snapshot request is taken once each time the flag is raised (the snapshot clears it, and
// it must be seen down again before it counts anew) and at most once a second, so that a peer
// that keeps the flag set cannot fill the disk with captures (see docs/DEVIATIONS.md, "Snapshot
// requests"). A request within the second after a snapshot waits for its end.
void takeRequestedSnapshot(SaverRuntime& rt) {
    if (rt.block->snapshotRequest == 0) {
        rt.snapshotArmed = true;
        return;
    }
    const uint32_t now = tickCount(rt.clock);
    if (!rt.snapshotArmed || (rt.snapshotTaken && now - rt.lastSnapshotTick < kSnapshotSpacingMs))
        return;
    takeSnapshot(rt);
    rt.snapshotArmed = false;
    rt.snapshotTaken = true;
    rt.lastSnapshotTick = now;
}

// The picture and colours as the last frame left them (a --render run writes them).
void keepLastFrame(SaverRuntime& rt) {
    rt.lastFramePixels = rt.surface.pixels;
    rt.lastFrameColours = snapshotPalette(rt.surface);
}

struct Session {
    SaverRuntime& rt;
    Worker* worker;
    uint32_t maxFrames;
    uint32_t frames = 0;
    FrameOutcome last = FrameOutcome::Drawn;
};

void runSession(Session& s) {
    SaverRuntime& rt = s.rt;
    startDrawing(rt);
    while (rt.fw.running.load() && (s.worker == nullptr || safePoint(*s.worker))) {
        if (s.maxFrames != 0 && s.frames >= s.maxFrames)
            break;
        const uint32_t frameStart = tickCount(rt.clock);
        s.last = runFrame(rt);
        if (s.last != FrameOutcome::Drawn)
            break;
        ++s.frames;
        if (rt.virtualFrameMs != 0) {
            const uint32_t spent = tickCount(rt.clock) - frameStart;
            if (spent < rt.virtualFrameMs)
                advanceClock(rt.clock, rt.virtualFrameMs - spent);
        }
        stepLockStepPalette(rt);
    }
}

}  // namespace

uint32_t throttleSleepMs(uint32_t t, uint32_t frameCounter) {
    if (t == 0)
        return 0;
    if (t <= 15)
        return frameCounter % 16 < t ? 10 : 0;
    // 10 t - 150 fits: t is at most 2^32 / 10 here in any sane setting; clamp the rest.
    const uint64_t ms = uint64_t(t) * 10 - 150;
    return ms > UINT32_MAX ? UINT32_MAX : uint32_t(ms);
}

void fillClientBlack(SaverRuntime& rt) {
    resetClip(rt.dc);
    patternFill(rt.dc, 0, 0, rt.surface.width, rt.surface.height, PatternOp::Blackness);
    noteOverlaysCovered(rt);
    // Shown even when the presenter is not waiting for a frame: it may be the last one.
    publishSurfaceNow(rt.surface, rt.front);
}

void startDrawing(SaverRuntime& rt) {
    Framework& fw = rt.fw;
    setStage(rt, "Entered");
    // Settling after a mode switch (modeChanged is set only by one).
    if (rt.modeChanged.load())
        sleepMs(rt.clock, 100);
    // The surface and an empty display.
    fw.running.store(true);
    rt.blanked = false;
    rt.snapshotArmed = true;
    seedRandomFromClock(fw);
    initDrawContext(rt.dc, rt.surface);
    fw.surfaceDc = &rt.dc;
    fw.surfaceWidth = rt.surface.width;
    fw.surfaceHeight = rt.surface.height;
    freeAllModuleLists(fw);
    // The palette engine and the overlays (the full-screen frame hides the cursor itself).
    {
        std::lock_guard<std::mutex> g(rt.paletteLock);
        rt.keyPalette = createPaletteEngine(fw, rt.clock, &rt.surface);
    }
    setupOverlays(rt);
    // The active display (or a --render run's own).
    if (rt.options.renderKind >= 0) {
        if (!loadKindDisplay(rt, rt.options.renderKind, rt.options.renderSets, rt.startError))
            fw.running.store(false);
    } else if (!loadActiveDisplay(rt) && !rt.options.renderDisplay.empty()) {
        fw.running.store(false);  // a --render run without its display draws nothing
    }
    // The mouse setting, and the sound peer when AutoRun asks for it.
    rt.mouseIgnored.store(rt.settings.disableMouse != 0);
    setStage(rt, "Pos1");
    if (rt.settings.autoRunSoundPeer != 0 && rt.block->soundRunning == 0 &&
        rt.options.registry != nullptr) {
        startSoundPeer(*rt.options.registry, rt.surface.height, rt.surface.height, false);
        loadActiveDisplay(rt);
        rt.startedPeer = true;
    }
    // Process priority.
    if (rt.options.adjustPriorities)
        setProcessPriorityClass(rt.block->soundRunning != 0
                                    ? PriorityClass::normal
                                    : priorityClassOf(rt.settings.priorityClass));
    // ClearFirst.
    if (rt.store.display.clearFirst != 0)
        fillClientBlack(rt);
    // The palette thread.
    setStage(rt, "Pos2");
    startPalette(rt);
    // A sequence is played by a Random instance walking the sequence list.
    setStage(rt, "Pos3");
    convertSequencerDisplay(fw);
    // DurationMod.
    adjustDurations(fw.moduleLists, rt.settings.durationMod, kModuleKindCount);
    // Every instance's start.
    setStage(rt, "Pos4");
    prepareInstances(rt);
    // The blank deadline.
    const uint32_t now = tickCount(rt.clock);
    if (rt.firstDrawTick.load() == 0)
        rt.firstDrawTick.store(now);
    rt.blankDeadline = now + uint32_t(rt.settings.blankTimeout) * 60000u;
    setStage(rt, "Pos5");
}

FrameOutcome runFrame(SaverRuntime& rt) {
    Framework& fw = rt.fw;
    SoundSyncBlock& b = *rt.block;
    if (!fw.running.load())
        return FrameOutcome::Stopped;
    // Blank test.
    if (rt.settings.blankTimeout != kBlankNever &&
        (rt.settings.blankTimeout == 0 || pastDeadline(tickCount(rt.clock), rt.blankDeadline)))
        return FrameOutcome::Blank;
    ++rt.frameCounter;
    // Overlays.
    redrawCoveredBoxes(rt);
    drawTrackInfoBox(rt);
    drawDisplayNameBox(rt);
    drawSloganBox(rt);
    drawFrameRateBox(rt);
    // The modules, in drawing order.
    setStage(rt, "Msg");
    for (int k = 0; k < kModuleKindCount; ++k) {
        // Tab flips the Random kind's flag from the window thread.
        if (std::atomic_ref<uint32_t>(fw.kindActive[size_t(k)]).load() == 0)
            continue;
        for (ModuleInstance* m = fw.moduleLists[size_t(k)]; m != nullptr; m = m->next) {
            setStage(rt, m->name);
            if (!drawInstanceFrame(*m, rt.frameCounter))
                continue;
            // The pause after the frame's last drawing may hand the finished frame over.
            if (drawsLastInFrame(fw, k, *m))
                sleepPublishing(rt.clock, kPauseAfterDoneMs, rt.surface, rt.front);
            else
                sleepMs(rt.clock, kPauseAfterDoneMs);
        }
    }
    // Sound range and flush.
    setStage(rt, "Pos6");
    updateSoundRange(fw, rt.settings.homingRate);
    publishSurface(rt.surface, rt.front);
    // Throttle.
    if (uint32_t pause = throttleSleepMs(rt.speedThrottle.load(), rt.frameCounter); pause != 0)
        sleepPublishing(rt.clock, pause, rt.surface, rt.front);
    // Requests: snapshot, screen shot, wallpaper.
    takeRequestedSnapshot(rt);
    if (rt.screenShotKey.load() || b.screenShotRequest != 0 || b.screenShotOnce != 0)
        captureScreen(rt);
    if (rt.wallpaperKey.load() || b.wallpaperRequest != 0)
        captureWallpaper(rt);
    // Restart and the preview switch.
    setStage(rt, "Pos7");
    if (b.restartRequest != 0)
        restartInstances(rt);
    if (b.previewRequest != 0) {
        switchDisplay(rt, "Preview");
        b.previewRequest = 0;
    }
    return fw.running.load() ? FrameOutcome::Drawn : FrameOutcome::Stopped;
}

void stepLockStepPalette(SaverRuntime& rt) {
    if (rt.options.paletteThread || !rt.paletteThreadStarted.load() || rt.fw.palette == nullptr)
        return;
    PaletteEngine& engine = *rt.fw.palette;
    const uint32_t now = tickCount(rt.clock);
    while (!pastDeadline(rt.nextLockStepPaletteMs, now)) {
        uint32_t interval = paletteStepInterval(engine);
        if (engine.paletteHold.load() == 0) {
            paletteStep(engine);
            paletteEventRate(engine);
            interval = paletteStepInterval(engine);
        }
        rt.nextLockStepPaletteMs += interval;
    }
}

void blankScreen(SaverRuntime& rt) {
    if (rt.modeChanged.load()) {
        restoreVideoMode(rt);
        rt.modeChanged.store(false);
    }
    fillClientBlack(rt);
    rt.blanked = true;
    rt.fw.running.store(false);
    // The black screen waits for the user, but the keyboard and pointer go back to the desktop.
    if (rt.frame != nullptr)
        holdFrameInput(*rt.frame, false);
}

void endDrawing(SaverRuntime& rt) {
    FaultInfo fault;
    // A module that faults while closing leaves its breadcrumb; the end goes on.
    if (!runGuarded(fault, [&rt] { closeAllInstances(rt, "Close."); })) {
        noteFault(rt);
        writeExceptionValue(rt, drawingBreadcrumb(rt));
    }
    rt.fw.running.store(false);
    endPalette(rt);
    {
        std::lock_guard<std::mutex> g(rt.paletteLock);
        rt.keyPalette = nullptr;
        if (rt.fw.palette != nullptr)
            destroyPaletteEngine(rt.fw.palette);
        rt.fw.palette = nullptr;
    }
    if (rt.modeChanged.load())
        restoreVideoMode(rt);
    if (rt.startedPeer)
        rt.block->peerQuitRequest = 1;
}

uint32_t runDrawing(SaverRuntime& rt, Worker* worker, uint32_t maxFrames) {
    Session s{rt, worker, maxFrames};
    FaultInfo fault;
    if (!runGuarded(fault, [&s] { runSession(s); })) {
        rt.fw.running.store(false);
        noteFault(rt);
        writeExceptionValue(rt, drawingBreadcrumb(rt));
    } else if (s.last == FrameOutcome::Blank) {
        blankScreen(rt);
    }
    if (rt.options.keepLastFrame)
        keepLastFrame(rt);
    endDrawing(rt);
    return s.frames;
}

bool startDrawThread(SaverRuntime& rt) {
    rt.drawSuspended = false;
    rt.paletteSuspended = false;
    const ThreadPriority priority =
        rt.options.adjustPriorities ? ThreadPriority::belowNormal : ThreadPriority::normal;
    if (!startWorker(
            rt.drawWorker,
            [&rt](Worker& w) {
                setCurrentThreadName("vivix-draw");
                runDrawing(rt, &w, 0);
            },
            priority))
        return false;
    rt.drawThreadExists = true;
    // Held again after a blank: a full-screen saver that draws keeps what is typed to itself.
    if (rt.frame != nullptr)
        holdFrameInput(*rt.frame, true);
    return true;
}

void stopDrawThread(SaverRuntime& rt) {
    rt.fw.running.store(false);
    stopWorker(rt.drawWorker);  // also wakes a thread held by F5 or F6
    joinWorker(rt.drawWorker, kWorkerStopTimeoutMs);
    rt.drawThreadExists = false;
    rt.drawSuspended = false;
    rt.paletteSuspended = false;
}

bool drawThreadRunning(SaverRuntime& rt) {
    if (!rt.drawThreadExists || !rt.drawWorker.shared)
        return false;
    std::lock_guard<std::mutex> g(rt.drawWorker.shared->lock);
    return !rt.drawWorker.shared->finished;
}

}  // namespace vivix
