// Cost of Sphere at full HD: one frame of ball copies with the default controls and with a busy
// tiling, and the re-initialisation every Duration, which draws the ten ball images afresh.
#include <benchmark/benchmark.h>

#include "framework/control_source.h"
#include "module_bench_fixture.h"
#include "modules/vector/sphere.h"
#include "platform/clock.h"

namespace {

using namespace vivix;

// Args: symmetry, tiles across and down, reflect, clip to the wedge.
void BM_SphereFrame(benchmark::State& state) {
    ModuleBench b(kModuleSphere, 1920, 1080, 7);
    ModuleInstance* m = b.m;
    if (!m) {
        state.SkipWithError("no Sphere instance");
        return;
    }
    m->value[kSymmetrySlot] = int32_t(state.range(0));
    m->value[kXTilingSlot] = m->value[kYTilingSlot] = int32_t(state.range(1));
    m->value[sphere::kSlotReflect] = int32_t(state.range(2));
    m->source[sphere::kSlotReflect] = kSourceSet;
    m->value[sphere::kSlotClip] = int32_t(state.range(3));
    m->source[sphere::kSlotClip] = kSourceSet;
    m->value[kDurationSlot] = 1000;  // no re-initialisation inside the timed frames
    b.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
        advanceClock(b.clock, 10);
    }
}
BENCHMARK(BM_SphereFrame)
    ->Args({8, 1, 0, 0})
    ->Args({8, 1, 0, 1})
    ->Args({8, 1, 1, 1})
    ->Args({32, 4, 1, 1})
    ->Unit(benchmark::kMicrosecond);

// The ten ball images at Size (arg 0) drawn again, as every Duration does.
void BM_SphereInitialise(benchmark::State& state) {
    ModuleBench b(kModuleSphere, 1920, 1080, 7);
    ModuleInstance* m = b.m;
    if (!m) {
        state.SkipWithError("no Sphere instance");
        return;
    }
    m->value[sphere::kSlotSize] = int32_t(state.range(0));
    b.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(m->entries.DoInitialize(m));
}
BENCHMARK(BM_SphereInitialise)->Arg(100)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace
