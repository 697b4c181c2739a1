// The saver's frame loop with Bezier at its default controls (10 symmetric copies, 12-pixel pen),
// the throttle at 0, and the presentation of a shown frame (the palette conversion).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/module_lists.h"
#include "platform/surface/front_buffer.h"
#include "platform/window/presenter.h"
#include "runtime/draw_thread.h"
#include "runtime/saver_runtime.h"

namespace vivix {
namespace {

// A saver playing one default Bezier on a virtual clock, the palette in lock-step, started.
std::unique_ptr<SaverRuntime> startedBezierSaver(int32_t width, int32_t height) {
    auto rt = std::make_unique<SaverRuntime>();
    SaverOptions options;
    options.sharedBlock = false;
    options.paletteThread = false;
    options.adjustPriorities = false;
    options.renderKind = kModuleBezier;
    initSaverRuntime(*rt, options, true, 1);
    initSurface(rt->surface, width, height);
    startDrawing(*rt);
    return rt;
}

// One pass of the frame loop: overlays, the module as Strength says, the sound range, the
// flush into the front buffer, the throttle (0) and the requests.
void BM_SaverFrameBezier(benchmark::State& state) {
    auto rt = startedBezierSaver(int32_t(state.range(0)), int32_t(state.range(1)));
    if (!rt->fw.running.load()) {
        state.SkipWithError("Bezier is not built in");
        return;
    }
    for (auto _ : state) {
        runFrame(*rt);
        stepLockStepPalette(*rt);
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    endDrawing(*rt);
    finishSaverRuntime(*rt);
}
BENCHMARK(BM_SaverFrameBezier)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The module's own share: DoDrawFrame of the Bezier instance alone.
void BM_BezierDrawFrame(benchmark::State& state) {
    auto rt = startedBezierSaver(int32_t(state.range(0)), int32_t(state.range(1)));
    ModuleInstance* m = rt->fw.moduleLists[kModuleBezier];
    if (m == nullptr) {
        state.SkipWithError("Bezier is not built in");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(m->entries.DoDrawFrame(m));
    endDrawing(*rt);
    finishSaverRuntime(*rt);
}
BENCHMARK(BM_BezierDrawFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The presentation of one shown frame: taking the newest frame and palette, and converting the
// 8-bit slots through the palette into XRGB8888 pixels.
void BM_PresentShownFrame(benchmark::State& state) {
    auto rt = startedBezierSaver(int32_t(state.range(0)), int32_t(state.range(1)));
    for (int i = 0; i < 50; ++i)
        runFrame(*rt);
    Presenter p;
    std::vector<uint32_t> screen(size_t(rt->surface.width) * size_t(rt->surface.height));
    for (auto _ : state) {
        state.PauseTiming();
        publishSurface(rt->surface, rt->front);
        stepLockStepPalette(*rt);
        advanceClock(rt->clock, 40);
        state.ResumeTiming();
        updatePresenter(p, rt->surface, rt->front);
        presentXrgb(p, screen.data(), rt->surface.width * 4);
        benchmark::DoNotOptimize(screen.data());
    }
    endDrawing(*rt);
    finishSaverRuntime(*rt);
}
BENCHMARK(BM_PresentShownFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
