// Cost of one Cyclic frame (every object's stroke, and the eraser's once the trail is full) on
// full-HD and 4K surfaces: the default wide-line pen, and a stamped pen with symmetry.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/raster/cyclic.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void frames(benchmark::State& state, bool stamped) {
    ModuleBench b(kModuleCyclic, int32_t(state.range(0)), int32_t(state.range(1)), 1);
    ModuleInstance* m = b.m;
    if (stamped) {
        m->value[cyclic::kSlotObjects] = 12;
        m->value[cyclic::kSlotTrailLength] = 10;
        m->value[kSymmetrySlot] = 4;
        m->value[kPenTypeSlot] = 4;
        m->value[kPenSidesSlots[0]] = 5;
        m->value[kPenSidesSlots[1]] = 3;
        m->value[kPenDiameterSlots[0]] = 80;
        m->value[kPenDiameterSlots[1]] = 20;
    } else {
        m->value[cyclic::kSlotTrailLength] = 20;  // the eraser draws every frame too
    }
    m->value[kDurationSlot] = 1000;
    b.start();
    for (auto _ : state) {
        m->entries.DoDrawFrame(m);
        advanceClock(b.clock, 10);
    }
}

void BM_CyclicFrame(benchmark::State& state) {
    frames(state, false);
}
void BM_CyclicFrameStampedSymmetry4(benchmark::State& state) {
    frames(state, true);
}

BENCHMARK(BM_CyclicFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CyclicFrameStampedSymmetry4)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
