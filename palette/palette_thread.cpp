// The palette thread body.
#include "palette/palette_thread.h"

#include <algorithm>

#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/fault_guard.h"
#include "platform/worker_thread.h"

namespace vivix {

namespace {

struct ThreadRun {
    PaletteEngine& engine;
    Worker& worker;
    std::atomic<bool>& running;
};

void runPaletteLoop(ThreadRun& run) {
    PaletteEngine& engine = run.engine;
    // The original raised a step interval of 20 ms or less to 21 ms on NT 5.x systems only;
    // our platform counts as a later NT version, so CycleRate is used as it stands.
    engine.stepping.store(true);
    startPaletteChannels(engine);
    uint32_t interval = paletteStepInterval(engine);
    engine.stepping.store(false);
    engine.paletteReady.store(true);
    while (run.running.load() && safePoint(run.worker)) {
        // Announce the step before looking at the hold, so that holdPalette either sees the
        // step coming or the step sees the hold (both are sequentially consistent).
        engine.stepping.store(true);
        if (engine.paletteHold.load() == 0) {
            paletteStep(engine);
            paletteEventRate(engine);
            interval = paletteStepInterval(engine);
        }
        engine.stepping.store(false);
        sleepMs(*engine.clock, interval);
    }
}

}  // namespace

// A damaged display can hold any number here; 0 or a negative value would spin the thread or,
// cast to unsigned, put it to sleep for weeks so that it never answers a stop
// (docs/DEVIATIONS.md).
uint32_t paletteStepInterval(const PaletteEngine& engine) {
    const PaletteSettings& s = engine.settings;
    const int32_t v = s.controls[0][kPaletteCycleRate].value;
    const int32_t lo = s.minimum[kPaletteCycleRate], hi = s.maximum[kPaletteCycleRate];
    return uint32_t(lo <= hi ? std::clamp(v, lo, hi) : v < 1 ? 1 : v);
}

bool paletteThread(PaletteEngine& engine, Worker& worker, std::atomic<bool>& running,
                   FaultInfo* fault) {
    ThreadRun run{engine, worker, running};
    FaultInfo info;
    const bool ok = runGuarded(info, [&run] { runPaletteLoop(run); });
    if (!ok) {
        engine.stepping.store(false);
        running.store(false);
        if (fault != nullptr) {
            *fault = info;
        }
    }
    engine.paletteReady.store(true);
    return ok;
}

}  // namespace vivix
