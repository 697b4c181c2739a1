// The saver's frame loop with Bezier at its default controls (10 symmetric copies, 12-pixel pen),
// the throttle at 0: a frame nobody shows, a frame the presenter takes (drawing plus publishing
// into the window's pixels), and the presentation of a shown frame into a real window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/module_lists.h"
#include "platform/surface/front_buffer.h"
#include "platform/window/frame_backend.h"
#include "platform/window/presenter.h"
#include "platform/window/saver_window.h"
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

void stopSaver(SaverRuntime& rt) {
    endDrawing(rt);
    finishSaverRuntime(rt);
}

// One pass of the frame loop that no presenter asks for (publishing costs nothing): overlays,
// the module as Strength says, the sound range, the flush, the throttle (0) and the requests.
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
    stopSaver(*rt);
}
BENCHMARK(BM_SaverFrameBezier)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The whole frame of a shown picture: the same pass with the presenter's offer open, so that the
// flush converts the surface into the window-sized front buffer (the saver does this at most once
// per display refresh).
void BM_SaverFramePublished(benchmark::State& state) {
    auto rt = startedBezierSaver(int32_t(state.range(0)), int32_t(state.range(1)));
    if (!rt->fw.running.load()) {
        state.SkipWithError("Bezier is not built in");
        return;
    }
    std::vector<uint32_t> window(size_t(rt->surface.width) * size_t(rt->surface.height));
    rt->front.pixels = window.data();
    rt->front.width = rt->surface.width;
    rt->front.height = rt->surface.height;
    rt->front.pitch = rt->surface.width * 4;
    for (auto _ : state) {
        rt->front.offered.store(true);
        runFrame(*rt);
        stepLockStepPalette(*rt);
    }
    if (!rt->front.converted.load())
        state.SkipWithError("the frame was not published");
    detachFrontBuffer(rt->front);
    stopSaver(*rt);
}
BENCHMARK(BM_SaverFramePublished)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

// The presentation of one shown frame in a real window on $DISPLAY: the conversion into the
// window's pixels and their put on the screen (through X shared memory), at the window's size.
// "CPU" is this process's share; "Time" also holds the X server's copy, which the put waits for.
void BM_PresentToWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display ($DISPLAY is unset)");
        return;
    }
    auto rt = startedBezierSaver(int32_t(state.range(0)), int32_t(state.range(1)));
    for (int i = 0; i < 50; ++i)
        runFrame(*rt);
    SaverFrame frame;
    FrameOptions options;
    options.mode = FrameMode::Window;
    options.width = rt->surface.width;
    options.height = rt->surface.height;
    std::string error;
    if (!openSaverFrame(frame, options, error)) {
        state.SkipWithError(error.c_str());
        stopSaver(*rt);
        return;
    }
    frame.front = &rt->front;
    {
        std::lock_guard<std::mutex> g(rt->front.lock);
        frame.backend->prepare(frame);
    }
    for (auto _ : state) {
        state.PauseTiming();
        stepLockStepPalette(*rt);
        advanceClock(rt->clock, 40);
        state.ResumeTiming();
        publishSurfaceNow(rt->surface, rt->front);
        std::lock_guard<std::mutex> g(rt->front.lock);
        frame.backend->present(frame);
    }
    closeSaverFrame(frame);
    stopSaver(*rt);
}
BENCHMARK(BM_PresentToWindow)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
