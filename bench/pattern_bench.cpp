// Cost of one Pattern call (a ring step: three rings and their tile copies) with the default
// controls, on full-HD and 4K surfaces.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/pattern.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void ringStep(benchmark::State& state, int32_t folding, int32_t tiles) {
    ModuleBench b(kModulePattern, int32_t(state.range(0)), int32_t(state.range(1)), 1);
    ModuleInstance* m = b.m;
    m->value[pattern::kSlotFolding] = folding;
    m->value[kXTilingSlot] = tiles;
    m->value[kYTilingSlot] = tiles;
    b.start();
    auto& s = *static_cast<PatternState*>(m->state);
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

void BM_PatternRingStep(benchmark::State& state) {
    ringStep(state, 0, 1);
}
void BM_PatternRingStepFolded(benchmark::State& state) {
    ringStep(state, 5, 1);
}
void BM_PatternRingStepTiled4x4(benchmark::State& state) {
    ringStep(state, 0, 4);
}

BENCHMARK(BM_PatternRingStep)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternRingStepFolded)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PatternRingStepTiled4x4)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Starting a pattern: tables, wave table and scales.
void BM_PatternStart(benchmark::State& state) {
    ModuleBench b(kModulePattern, 1920, 1080, 1);
    ModuleInstance* m = b.m;
    m->entries.DoPreInitialize(m);
    for (auto _ : state)
        m->entries.DoInitialize(m);
}
BENCHMARK(BM_PatternStart)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
