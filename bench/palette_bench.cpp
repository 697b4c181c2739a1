// The palette engine: one step applied to the surface's palette, in the steady state (blends and
// shifts) and in the worst case of an event on all three channels.
#include <benchmark/benchmark.h>

#include "framework/framework.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/surface/surface.h"

namespace vivix {
namespace {

struct BenchPalette {
    Clock clock;
    Framework fw;
    Surface surface;
    PaletteEngine* engine = nullptr;

    BenchPalette() {
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        initSurface(surface, 64, 64);
        engine = createPaletteEngine(fw, clock, &surface);
        startPaletteChannels(*engine);
    }
    ~BenchPalette() { destroyPaletteEngine(engine); }
};

// The reset settings at the default 30 ms cycle: shifts by one entry, an event every 16 s.
void BM_PaletteStep(benchmark::State& state) {
    BenchPalette p;
    for (auto _ : state) {
        advanceClock(p.clock, 30);
        paletteStep(*p.engine);
        paletteEventRate(*p.engine);
    }
    benchmark::DoNotOptimize(p.surface.palette.version.load());
}
BENCHMARK(BM_PaletteStep);

// Every step starts an event on all three channels: new waves (with spikes when coarse) and 3 x
// 236 fresh channel values, then the blend.
void BM_PaletteEventStep(benchmark::State& state) {
    BenchPalette p;
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        p.engine->settings.effect[c] = kEffectRandom;
    }
    for (auto _ : state) {
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            p.engine->blending[c] = 0;
        }
        forcePaletteEvent(*p.engine);
        advanceClock(p.clock, 30);
        paletteStep(*p.engine);
    }
    benchmark::DoNotOptimize(p.surface.palette.version.load());
}
BENCHMARK(BM_PaletteEventStep);

}  // namespace
}  // namespace vivix
