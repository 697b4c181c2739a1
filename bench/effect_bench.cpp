// Cost of Effect at full HD: an idle frame between bursts, and one burst of each operation
// alone and of all of them, with the default strengths (100, 80), over a painted surface.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "module_bench_fixture.h"
#include "modules/vector/effect.h"
#include "platform/clock.h"

namespace {

using namespace vivix;

// The operations a burst runs: arg 0 is a bit set, 1 rectangles twice, 2 ellipses twice,
// 4 mirror nested six times, 8 checker, 16 balls (discs), 32 time of day; 0 an idle frame.
void BM_EffectBurst(benchmark::State& state) {
    ModuleBench b(kModuleEffect, 1920, 1080, 7);
    ModuleInstance* m = b.m;
    if (!m) {
        state.SkipWithError("no Effect instance");
        return;
    }
    const int64_t ops = state.range(0);
    m->value[effect::kSlotRectangle] = ops & 1 ? 2 : 0;
    m->value[effect::kSlotEllipse] = ops & 2 ? 2 : 0;
    m->value[effect::kSlotRedraw] = ops & 4 ? 13 : 0;
    m->value[effect::kSlotChecker] = ops & 8 ? 1 : 0;
    m->value[effect::kSlotBlocks] = ops & 16 ? 1 : 0;
    m->value[effect::kSlotTimeOfDay] = ops & 32 ? 1 : 0;
    m->value[kDurationSlot] = ops != 0 ? 0 : 1000;  // 0: a burst on every frame
    for (size_t i = 0; i < b.surface.pixels.size(); ++i)
        b.surface.pixels[i] = uint8_t(10 + (i / 7) % 236);
    b.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
        advanceClock(b.clock, 10);
    }
}
BENCHMARK(BM_EffectBurst)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(63)
    ->Unit(benchmark::kMillisecond);

}  // namespace
