// Cost of the filled kinds at full HD. Line and Polygon: one frame, with the default controls and
// with heavier ones (Line: strips, a trail erased every frame, more copies; Polygon: more
// vertices and copies, outlined). Their restarts after Duration stay inside the timing, as they
// are part of what frames cost over time. Wipe: one whole wipe (which the saver spreads over the
// pauses between its steps; here nothing pauses) per type, X Step and tiling.
#include <benchmark/benchmark.h>

#include "framework/control_source.h"
#include "module_bench_fixture.h"
#include "modules/vector/line.h"
#include "modules/vector/polygon.h"
#include "modules/vector/wipe.h"
#include "platform/clock.h"

namespace vivix {
namespace {

// Sets a control to a fixed value (source "Set").
void setControl(ModuleInstance& m, int slot, int32_t value) {
    m.value[slot] = value;
    m.source[slot] = kSourceSet;
}

void runFrames(benchmark::State& state, ModuleBench& b) {
    b.start();
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.m->entries.DoDrawFrame(b.m));
        advanceClock(b.clock, 10);
    }
}

// Arguments: width, height, Colors, Trail Length, Symmetry.
void BM_LineFrame(benchmark::State& state) {
    ModuleBench b(kModuleLine, int32_t(state.range(0)), int32_t(state.range(1)), 7);
    if (b.m == nullptr) {
        state.SkipWithError("no Line instance");
        return;
    }
    setControl(*b.m, line::kSlotColors, int32_t(state.range(2)));
    setControl(*b.m, line::kSlotType, 1);
    setControl(*b.m, line::kSlotTrailLength, int32_t(state.range(3)));
    setControl(*b.m, kSymmetrySlot, int32_t(state.range(4)));
    runFrames(state, b);
}
BENCHMARK(BM_LineFrame)
    ->Args({1920, 1080, 1, 100, 3})  // the defaults
    ->Args({1920, 1080, 1, 1, 3})    // erased three frames later
    ->Args({1920, 1080, 400, 100, 3})
    ->Args({1920, 1080, 1, 100, 20})
    ->Unit(benchmark::kMicrosecond);

// Arguments: width, height, Vertices, Symmetry, Outline.
void BM_PolygonFrame(benchmark::State& state) {
    ModuleBench b(kModulePolygon, int32_t(state.range(0)), int32_t(state.range(1)), 7);
    if (b.m == nullptr) {
        state.SkipWithError("no Polygon instance");
        return;
    }
    setControl(*b.m, polygon_kind::kSlotVertices, int32_t(state.range(2)));
    setControl(*b.m, kSymmetrySlot, int32_t(state.range(3)));
    setControl(*b.m, polygon_kind::kSlotOutline, int32_t(state.range(4)));
    runFrames(state, b);
}
BENCHMARK(BM_PolygonFrame)
    ->Args({1920, 1080, 3, 10, 0})  // the defaults
    ->Args({1920, 1080, 20, 10, 1})
    ->Args({1920, 1080, 3, 50, 1})
    ->Unit(benchmark::kMicrosecond);

// Arguments: width, height, Type, X Step (Y Step the same), X and Y Tiling. One iteration is one
// whole wipe.
void BM_Wipe(benchmark::State& state) {
    ModuleBench b(kModuleWipe, int32_t(state.range(0)), int32_t(state.range(1)), 7);
    if (b.m == nullptr) {
        state.SkipWithError("no Wipe instance");
        return;
    }
    setControl(*b.m, wipe::kSlotType, int32_t(state.range(2)));
    setControl(*b.m, wipe::kSlotXStep, int32_t(state.range(3)));
    setControl(*b.m, wipe::kSlotYStep, int32_t(state.range(3)));
    setControl(*b.m, kXTilingSlot, int32_t(state.range(4)));
    setControl(*b.m, kYTilingSlot, int32_t(state.range(4)));
    setControl(*b.m, kDurationSlot, 0);  // every call wipes
    runFrames(state, b);
}
BENCHMARK(BM_Wipe)
    ->Args({1920, 1080, 0, 8, 4})  // the default steps and tiling
    ->Args({1920, 1080, 1, 8, 4})
    ->Args({1920, 1080, 2, 8, 4})
    ->Args({1920, 1080, 3, 8, 4})
    ->Args({1920, 1080, 0, 8, 1})
    ->Args({1920, 1080, 0, 1, 1})  // the most steps
    ->Args({1920, 1080, 2, 1, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vivix
