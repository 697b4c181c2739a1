// Cost of one Ray call (the strip turned and modulated, three rings and their tile copies) on
// full-HD and 4K surfaces: the default folded rays, plain rays, and plain rays in 4 x 4 tiles.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/ray.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void ringStep(benchmark::State& state, int32_t folding, int32_t tiles) {
    ModuleBench b(kModuleRay, int32_t(state.range(0)), int32_t(state.range(1)), 1);
    ModuleInstance* m = b.m;
    m->value[ray::kSlotFolding] = folding;
    m->value[kXTilingSlot] = tiles;
    m->value[kYTilingSlot] = tiles;
    b.start();
    auto& s = *static_cast<RayState*>(m->state);
    const RingRect whole{0, 0, s.maxX, s.maxY};
    for (auto _ : state) {
        m->entries.DoDrawFrame(m);
        if (s.ring == whole || !ringHasPixels(s.ring)) {
            // A finished picture: start the next one outside the timing, without the hold.
            state.PauseTiming();
            m->entries.DoInitialize(m);
            s.nextStart = tickCount(b.clock);
            state.ResumeTiming();
        }
    }
}

void BM_RayRingStep(benchmark::State& state) {
    ringStep(state, 2, 1);
}
void BM_RayRingStepPlain(benchmark::State& state) {
    ringStep(state, 0, 1);
}
void BM_RayRingStepPlainTiled4x4(benchmark::State& state) {
    ringStep(state, 0, 4);
}

BENCHMARK(BM_RayRingStep)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayRingStepPlain)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayRingStepPlainTiled4x4)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
