// Cost of one frame of each kind that draws with the shape pen (Star, Whip, Wander), with the
// default controls, at full HD. Whip's restart after Duration and Star's stars placed again are
// part of what a frame costs over time, so they stay inside the timing. The third argument is
// the seed: the pen draws the sizes of its derived levels at random, and seed 7 (a small seed,
// whose first draws are near 0) gives Wander the largest figures the derivation makes, its
// costliest frames; 98765432 gives middling ones.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void penKindFrame(benchmark::State& state, int32_t kind) {
    ModuleBench b(kind, int32_t(state.range(0)), int32_t(state.range(1)), uint32_t(state.range(2)));
    ModuleInstance* m = b.m;
    if (m == nullptr) {
        state.SkipWithError("kind not built in");
        return;
    }
    b.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
        advanceClock(b.clock, 10);
    }
}

void BM_StarFrame(benchmark::State& state) {
    penKindFrame(state, kModuleStar);
}
void BM_WhipFrame(benchmark::State& state) {
    penKindFrame(state, kModuleWhip);
}
void BM_WanderFrame(benchmark::State& state) {
    penKindFrame(state, kModuleWander);
}

BENCHMARK(BM_StarFrame)->Args({1920, 1080, 7})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WhipFrame)->Args({1920, 1080, 7})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WanderFrame)
    ->Args({1920, 1080, 7})
    ->Args({1920, 1080, 98765432})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
