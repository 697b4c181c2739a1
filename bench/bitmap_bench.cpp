// Cost of one Bitmap picture on a full-HD surface: with Duration 0 every call paints the picture
// its loader has ready and waits while the next loader loads, converts and smooths the next one
// (on the virtual clock the drawing thread waits for the loader to stand still). The picture is
// a 1920 x 1080 8-bit bitmap file, or the screen itself.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "module_bench_fixture.h"
#include "modules/raster/bitmap.h"
#include "platform/clock.h"
#include "platform/surface/image_file.h"

namespace vivix {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A full-HD picture of soft rings, written once into a temporary folder.
const std::string& pictureFile() {
    static const std::string path = [] {
        std::string folder =
            (std::filesystem::temp_directory_path() / "vivix-bench-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr)
            return std::string();
        std::vector<uint8_t> px(size_t(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                px[size_t(y) * kWidth + size_t(x)] =
                    uint8_t(((x - 960) * (x - 960) + (y - 540) * (y - 540)) / 900 % 236);
        std::array<Rgb, kSlotCount> colours{};
        for (int i = 0; i < kSlotCount; ++i)
            colours[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
        const std::string file = folder + "/rings.bmp";
        writeBmp8(file, PictureRows{px.data(), kWidth, kHeight, kWidth}, colours);
        return file;
    }();
    return path;
}

void pictureCycle(benchmark::State& state, int32_t displayType, int32_t smoothing,
                  int32_t fromScreen) {
    ModuleBench b(kModuleBitmap, kWidth, kHeight, 1);
    ModuleInstance* m = b.m;
    std::snprintf(m->path, sizeof m->path, "%s", pictureFile().c_str());
    m->value[bitmap::kSlotDisplayType] = displayType;
    m->value[bitmap::kSlotSmoothing] = smoothing;
    m->value[bitmap::kSlotFileOrScreen] = fromScreen;
    m->value[kDurationSlot] = 0;
    b.start();
    for (auto _ : state) {
        m->entries.DoDrawFrame(m);
        advanceClock(b.clock, 1000);  // past the screen capture's wait
    }
}

void BM_BitmapPictureStretched(benchmark::State& state) {
    pictureCycle(state, bitmap::kStretched, 0, 0);
}
void BM_BitmapPictureStretchedSmoothed(benchmark::State& state) {
    pictureCycle(state, bitmap::kStretched, 2, 0);
}
void BM_BitmapPictureMirroredTiles(benchmark::State& state) {
    pictureCycle(state, bitmap::kMirroredTiles, 0, 0);
}
void BM_BitmapScreenFeedback(benchmark::State& state) {
    pictureCycle(state, bitmap::kStretched, 2, 1);
}
BENCHMARK(BM_BitmapPictureStretched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BitmapPictureStretchedSmoothed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BitmapPictureMirroredTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BitmapScreenFeedback)->Unit(benchmark::kMillisecond)->UseRealTime();

// A call between pictures: the lock given up and taken back.
void BM_BitmapIdleCall(benchmark::State& state) {
    ModuleBench b(kModuleBitmap, kWidth, kHeight, 1);
    ModuleInstance* m = b.m;
    std::snprintf(m->path, sizeof m->path, "%s", pictureFile().c_str());
    m->value[kDurationSlot] = 1000;
    b.start();
    m->entries.DoDrawFrame(m);  // the first picture; the next waits 1000 s
    for (auto _ : state)
        m->entries.DoDrawFrame(m);
}
BENCHMARK(BM_BitmapIdleCall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vivix
