// Cost of one Wave call (a ring step: two rings and their tile copies) on full-HD and 4K
// surfaces, with the cosine texture and the spline noise, and of starting a texture.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/wave.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void ringStep(benchmark::State& state, int32_t textureType, int32_t folding) {
    ModuleBench b(kModuleWave, int32_t(state.range(0)), int32_t(state.range(1)), 1);
    ModuleInstance* m = b.m;
    m->value[wave::kSlotTextureType] = textureType;
    m->value[wave::kSlotFolding] = folding;
    b.start();
    auto& s = *static_cast<WaveState*>(m->state);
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

void BM_WaveRingStepCosine(benchmark::State& state) {
    ringStep(state, 0, 0);
}
void BM_WaveRingStepSpline(benchmark::State& state) {
    ringStep(state, 1, 0);
}
void BM_WaveRingStepFolded(benchmark::State& state) {
    ringStep(state, 0, 1);
}

BENCHMARK(BM_WaveRingStepCosine)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveRingStepSpline)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveRingStepFolded)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Starting a texture: the noise tables and the warps.
void BM_WaveStart(benchmark::State& state) {
    ModuleBench b(kModuleWave, 1920, 1080, 1);
    ModuleInstance* m = b.m;
    m->entries.DoPreInitialize(m);
    for (auto _ : state)
        m->entries.DoInitialize(m);
}
BENCHMARK(BM_WaveStart)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
