// Cost of getting a full-screen picture ready on the Bitmap module's loader thread: loading a
// 1920 x 1080 JPEG (through the built-in import filter) and a 1920 x 1080 8-bit run-length
// bitmap (our own reader), then the grey conversion and one smoothing pass of that size. The
// inputs are made here, in a temporary folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "modules/raster/grey_conversion.h"
#include "modules/raster/image_loading.h"
#include "modules/raster/image_smoothing.h"
#include "platform/files.h"
#include "platform/little_endian.h"
#include "platform/surface/jpeg_file.h"
#include "platform/surface/memory_surface.h"

namespace vivix {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A picture like the ones the saver shows: soft rings of 236 palette indices with some noise, so
// that the run-length coding meets both long runs and literal stretches.
uint8_t sample(int32_t x, int32_t y) {
    const double d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0);
    const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 29;
    return uint8_t((int(d / 6) + (noise == 0 ? 3 : 0)) % 236);
}

// One row of run-length coded 8-bit pixels: runs of 3 or more as (count, value), the rest as
// literal runs (3 or more, padded to 16 bits) or single runs, then the end-of-line code.
void encodeRow(const std::vector<uint8_t>& row, std::vector<uint8_t>& out) {
    size_t x = 0;
    while (x < row.size()) {
        size_t run = 1;
        while (x + run < row.size() && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 3) {
            out.insert(out.end(), {uint8_t(run), row[x]});
            x += run;
            continue;
        }
        size_t lit = 0;  // literal pixels until the next run of 3
        while (x + lit < row.size() && lit < 255 &&
               !(x + lit + 2 < row.size() && row[x + lit] == row[x + lit + 1] &&
                 row[x + lit] == row[x + lit + 2]))
            ++lit;
        if (lit < 3) {
            for (size_t i = 0; i < lit; ++i)
                out.insert(out.end(), {1, row[x + i]});
        } else {
            out.insert(out.end(), {0, uint8_t(lit)});
            out.insert(out.end(), row.begin() + ptrdiff_t(x), row.begin() + ptrdiff_t(x + lit));
            if (lit % 2)
                out.push_back(0);
        }
        x += lit;
    }
    out.insert(out.end(), {0, 0});
}

std::vector<uint8_t> runLengthBitmap() {
    std::vector<uint8_t> coded;
    std::vector<uint8_t> row(kWidth);
    for (int32_t y = kHeight - 1; y >= 0; --y) {  // stored bottom-up
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = sample(x, y);
        encodeRow(row, coded);
    }
    coded.insert(coded.end(), {0, 1});
    const size_t pixelsAt = 14 + 40 + 4 * 256;
    std::vector<uint8_t> b(pixelsAt, 0);
    b[0] = 'B';
    b[1] = 'M';
    writeLe32(b.data() + 2, uint32_t(pixelsAt + coded.size()));
    writeLe32(b.data() + 10, uint32_t(pixelsAt));
    writeLe32(b.data() + 14, 40);
    writeLe32(b.data() + 18, kWidth);
    writeLe32(b.data() + 22, kHeight);
    writeLe32(b.data() + 26, 1 | (8 << 16));  // planes, bits per pixel
    writeLe32(b.data() + 30, 1);              // run-length 8-bit
    writeLe32(b.data() + 34, uint32_t(coded.size()));
    writeLe32(b.data() + 46, 256);
    for (int i = 0; i < 256; ++i)
        b[54 + 4 * size_t(i)] = b[55 + 4 * size_t(i)] = b[56 + 4 * size_t(i)] = uint8_t(i);
    b.insert(b.end(), coded.begin(), coded.end());
    return b;
}

struct BenchPictures {
    std::string root;
    std::string jpeg, bitmap;
    size_t jpegBytes = 0, bitmapBytes = 0;

    BenchPictures() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vivix-bench-XXXXXX");
        root = mkdtemp(pattern.data());
        jpeg = root + "/picture.jpg";
        bitmap = root + "/picture.rle";
        std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
                const uint8_t v = sample(x, y);
                p[0] = uint8_t(v + x / 8);
                p[1] = v;
                p[2] = uint8_t(255 - v + y / 8);
            }
        writeJpegFile(jpeg, bgr.data(), kWidth, kHeight, kWidth * 3, 90);
        std::error_code ignored;
        jpegBytes = size_t(std::filesystem::file_size(jpeg, ignored));
        const std::vector<uint8_t> rle = runLengthBitmap();
        bitmapBytes = rle.size();
        writeFileAtomic(bitmap, rle);
    }
    ~BenchPictures() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

BenchPictures& pictures() {
    static BenchPictures p;
    return p;
}

void loadPicture(benchmark::State& state, const std::string& path) {
    ImageLoading loading;  // no registry: ".jpg" goes through its fall-back filter
    int32_t number = 1, step = 1;
    for (auto _ : state) {
        auto s = loadImageFile(loading, path, false, number, step);
        if (!s || s->header.width != kWidth) {
            state.SkipWithError("the picture did not load");
            return;
        }
        benchmark::DoNotOptimize(s->bits.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_LoadJpeg1080p(benchmark::State& state) {
    state.counters["file_bytes"] = double(pictures().jpegBytes);
    loadPicture(state, pictures().jpeg);
}
BENCHMARK(BM_LoadJpeg1080p)->Unit(benchmark::kMillisecond);

void BM_LoadRunLengthBitmap1080p(benchmark::State& state) {
    state.counters["file_bytes"] = double(pictures().bitmapBytes);
    // The coder above and the reader must agree on every pixel.
    ImageLoading loading;
    int32_t number = 1, step = 1;
    auto s = loadImageFile(loading, pictures().bitmap, false, number, step);
    for (int32_t y = 0; s && y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (s->bits[size_t(kHeight - 1 - y) * size_t(s->stride) + size_t(x)] != sample(x, y)) {
                state.SkipWithError("the run-length bitmap reads back wrong");
                return;
            }
    loadPicture(state, pictures().bitmap);
}
BENCHMARK(BM_LoadRunLengthBitmap1080p)->Unit(benchmark::kMillisecond);

void BM_ConvertToGrey1080p(benchmark::State& state) {
    auto source = create24BitSection(nullptr, kWidth, kHeight);
    for (size_t i = 0; i < source->bits.size(); ++i)
        source->bits[i] = uint8_t(i * 7);
    auto grey = create8BitSection(nullptr, true, kWidth, kHeight);
    for (auto _ : state) {
        convertToGrey(*source, *grey);
        benchmark::DoNotOptimize(grey->bits.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_ConvertToGrey1080p)->Unit(benchmark::kMillisecond);

void BM_SmoothImage1080p(benchmark::State& state) {
    auto grey = create8BitSection(nullptr, true, kWidth, kHeight);
    for (size_t i = 0; i < grey->bits.size(); ++i)
        grey->bits[i] = uint8_t(i * 13);
    for (auto _ : state) {
        smoothImage(grey->bits.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(grey->bits.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_SmoothImage1080p)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vivix
