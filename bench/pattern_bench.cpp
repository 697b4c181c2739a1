// Cost of one Pattern call (a ring step: three rings and their tile copies) with the default
// controls, on full-HD and 4K surfaces.
#include <benchmark/benchmark.h>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "modules/builtin_kinds.h"
#include "modules/raster/pattern.h"
#include "platform/clock.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

void ringStep(benchmark::State& state, int32_t folding, int32_t tiles) {
    Clock clock;
    initVirtualClock(clock, 1000);
    Surface surface;
    initSurface(surface, int32_t(state.range(0)), int32_t(state.range(1)));
    DrawContext dc;
    initDrawContext(dc, surface);
    Framework fw;
    fw.clock = &clock;
    fw.surfaceDc = &dc;
    fw.surfaceWidth = surface.width;
    fw.surfaceHeight = surface.height;
    fw.running = true;
    seedRandom(fw, 1);
    registerBuiltinKinds(fw);
    ModuleInstance* m = addModuleInstance(fw, kModulePattern);
    m->value[7] = folding;
    m->value[10] = tiles;
    m->value[11] = tiles;
    m->entries.DoPreInitialize(m);
    m->entries.DoInitialize(m);
    auto& s = *static_cast<PatternState*>(m->state);
    const RingRect whole{0, 0, s.maxX, s.maxY};
    for (auto _ : state) {
        m->entries.DoDrawFrame(m);
        if (s.ring == whole || !ringHasPixels(s.ring)) {
            // A finished picture: start the next one outside the timing, without the hold.
            state.PauseTiming();
            m->entries.DoInitialize(m);
            s.nextStart = tickCount(clock);
            state.ResumeTiming();
        }
    }
    m->entries.DoClose(m);
    freeAllModuleLists(fw);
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
    Clock clock;
    initVirtualClock(clock, 1000);
    Surface surface;
    initSurface(surface, 1920, 1080);
    DrawContext dc;
    initDrawContext(dc, surface);
    Framework fw;
    fw.clock = &clock;
    fw.surfaceDc = &dc;
    fw.surfaceWidth = surface.width;
    fw.surfaceHeight = surface.height;
    seedRandom(fw, 1);
    registerBuiltinKinds(fw);
    ModuleInstance* m = addModuleInstance(fw, kModulePattern);
    m->entries.DoPreInitialize(m);
    for (auto _ : state)
        m->entries.DoInitialize(m);
    m->entries.DoClose(m);
    freeAllModuleLists(fw);
}
BENCHMARK(BM_PatternStart)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
