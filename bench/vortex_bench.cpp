// Cost of one painted Vortex frame with the default controls, at full HD and at 4K.
#include <benchmark/benchmark.h>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "modules/builtin_kinds.h"
#include "modules/vector/vortex.h"
#include "platform/clock.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"

namespace {

using namespace vivix;

void BM_VortexFrame(benchmark::State& state) {
    Clock clock;
    initVirtualClock(clock, 1000);
    Surface surface;
    initSurface(surface, int32_t(state.range(0)), int32_t(state.range(1)));
    DrawContext dc;
    initDrawContext(dc, surface);
    Framework fw;
    fw.clock = &clock;
    fw.surfaceDc = &dc;
    fw.surfaceWidth = surface.width;
    fw.surfaceHeight = surface.height;
    fw.running = true;
    seedRandom(fw, 7);
    registerBuiltinKinds(fw);
    ModuleInstance* m = addModuleInstance(fw, kModuleVortex);
    if (!m) {
        state.SkipWithError("no Vortex instance");
        return;
    }
    m->entries.DoPreInitialize(m);
    m->entries.DoInitialize(m);
    int64_t rings = 0;
    for (auto _ : state) {
        // Only painted frames are timed: a collapsed ring starts again outside the clock.
        if (!static_cast<VortexState*>(m->state)->alive) {
            state.PauseTiming();
            m->entries.DoInitialize(m);
            ++rings;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
        advanceClock(clock, 10);
    }
    state.counters["rings"] = double(rings);
    m->entries.DoClose(m);
    freeAllModuleLists(fw);
}
BENCHMARK(BM_VortexFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace
