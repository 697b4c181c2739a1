// Cost of one painted Vortex frame with the default controls, at full HD and at 4K.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/vector/vortex.h"
#include "platform/clock.h"

namespace {

using namespace vivix;

void BM_VortexFrame(benchmark::State& state) {
    ModuleBench b(kModuleVortex, int32_t(state.range(0)), int32_t(state.range(1)), 7);
    ModuleInstance* m = b.m;
    if (!m) {
        state.SkipWithError("no Vortex instance");
        return;
    }
    b.start();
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
        advanceClock(b.clock, 10);
    }
    state.counters["rings"] = double(rings);
}
BENCHMARK(BM_VortexFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace
