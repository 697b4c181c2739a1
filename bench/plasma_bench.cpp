// Cost of one Plasma call on a full-HD surface: 512 rectangles subdivided, alone and with the
// showing of the grown square stretched over the tile (and copied to the other tiles).
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/plasma.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void plasmaStep(benchmark::State& state, bool shown, int32_t tiles) {
    ModuleBench b(kModulePlasma, 1920, 1080, 1);
    ModuleInstance* m = b.m;
    m->value[kXTilingSlot] = tiles;
    m->value[kYTilingSlot] = tiles;
    b.start();
    auto& s = *static_cast<PlasmaState*>(m->state);
    const auto restart = [&] {
        m->entries.DoInitialize(m);
        s.holding = 0;
        // Past the first half second: the square is shown whenever it is large enough.
        advanceClock(b.clock, 1000);
    };
    restart();
    for (auto _ : state) {
        s.nextUpdate = shown ? tickCount(b.clock) - 1 : tickCount(b.clock) + 100000000;
        m->entries.DoDrawFrame(m);
        if (s.stackCount <= 0 || s.holding) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
    }
}

void BM_PlasmaGrowStep(benchmark::State& state) {
    plasmaStep(state, false, 1);
}
void BM_PlasmaShownStep(benchmark::State& state) {
    plasmaStep(state, true, 1);
}
void BM_PlasmaShownStepTiled4x4(benchmark::State& state) {
    plasmaStep(state, true, 4);
}
BENCHMARK(BM_PlasmaGrowStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlasmaShownStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlasmaShownStepTiled4x4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
