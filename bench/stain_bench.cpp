// Cost of one Stain call (a ring step: four growing rings and their tile copies) on full-HD and
// 4K surfaces: the default OR rings, the field type, and folded rings in 4 x 4 tiles.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/stain.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void ringStep(benchmark::State& state, int32_t type, int32_t folding, int32_t tiles) {
    ModuleBench b(kModuleStain, int32_t(state.range(0)), int32_t(state.range(1)), 1);
    ModuleInstance* m = b.m;
    m->value[stain::kSlotType] = type;
    m->value[stain::kSlotNodes] = 4;
    m->value[stain::kSlotFolding] = folding;
    m->value[kXTilingSlot] = tiles;
    m->value[kYTilingSlot] = tiles;
    b.start();
    auto& s = *static_cast<StainState*>(m->state);
    for (auto _ : state) {
        if (m->entries.DoDrawFrame(m) == kFrameDone || s.growth == 0) {
            // A finished stain: start the next one outside the timing, without the hold.
            state.PauseTiming();
            m->entries.DoInitialize(m);
            s.nextStart = tickCount(b.clock);
            state.ResumeTiming();
        }
    }
}

void BM_StainRingStep(benchmark::State& state) {
    ringStep(state, 4, 0, 1);
}
void BM_StainRingStepField(benchmark::State& state) {
    ringStep(state, 5, 0, 1);
}
void BM_StainRingStepFoldedTiled4x4(benchmark::State& state) {
    ringStep(state, 4, 3, 4);
}

BENCHMARK(BM_StainRingStep)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StainRingStepField)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StainRingStepFoldedTiled4x4)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
