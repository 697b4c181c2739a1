// Cost of one frame of each kind seen through the perspective camera (Squiggle, Cube, Flow),
// with the default controls, at full HD: each frame's drawing and its black replay of an older
// frame, and the restart after Duration as it comes. Flow's default is the flat funnel; the
// tube (X Rotation 10) projects every corner through the camera as well.
#include <benchmark/benchmark.h>

#include "module_bench_fixture.h"
#include "modules/vector/flow.h"
#include "platform/clock.h"

namespace vivix {
namespace {

void cameraKindFrame(benchmark::State& state, int32_t kind, int xRotationSlot = -1) {
    ModuleBench b(kind, int32_t(state.range(0)), int32_t(state.range(1)), 7);
    ModuleInstance* m = b.m;
    if (m == nullptr) {
        state.SkipWithError("kind not built in");
        return;
    }
    if (xRotationSlot >= 0)
        m->value[xRotationSlot] = 10;
    b.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
        advanceClock(b.clock, 10);
    }
}

void BM_SquiggleFrame(benchmark::State& state) {
    cameraKindFrame(state, kModuleSquiggle);
}
void BM_CubeFrame(benchmark::State& state) {
    cameraKindFrame(state, kModuleCube);
}
void BM_FlowFrame(benchmark::State& state) {
    cameraKindFrame(state, kModuleFlow);
}
void BM_FlowTubeFrame(benchmark::State& state) {
    cameraKindFrame(state, kModuleFlow, flow::kSlotXRotation);
}

BENCHMARK(BM_SquiggleFrame)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CubeFrame)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlowFrame)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlowTubeFrame)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
