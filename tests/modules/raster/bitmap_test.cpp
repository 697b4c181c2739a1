#include "modules/raster/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../module_fixture.h"
#include "modules/raster/grey_conversion.h"
#include "platform/clock.h"
#include "platform/surface/bitmap_file.h"
#include "platform/surface/image_file.h"
#include "platform/surface/memory_surface.h"
#include "tests/platform/temp_folder.h"

namespace vivix {
namespace {

using namespace bitmap;

const std::string kSuite = std::string(VIVIX_SOURCE_DIR) + "/tests/data/bmp/";

// Writes a w x h 8-bit bitmap file whose pixel (x, y) (y = 0 at the top) is value(x, y).
template <typename Value>
void writePicture(const std::string& path, int32_t w, int32_t h, Value value) {
    std::vector<uint8_t> px(size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px[size_t(y * w + x)] = uint8_t(value(x, y));
    std::array<Rgb, kSlotCount> colours{};
    for (int i = 0; i < kSlotCount; ++i)
        colours[size_t(i)] = Rgb{uint8_t(i), uint8_t(i), uint8_t(255 - i)};
    ASSERT_TRUE(writeBmp8(path, PictureRows{px.data(), w, h, w}, colours));
}

// The slot a pixel value shows through the palette-index table: entry p, past the 236 animated
// entries entry 0.
uint8_t slotOfValue(int p) {
    return uint8_t(p < 236 ? p + 10 : 10);
}

// The framework on a virtual clock (on which the loader's work is settled at every call, so
// that what is painted does not depend on how the threads run) and one Bitmap instance.
struct BitmapLoaderThread : ::testing::Test, test::ModuleEnv {
    BitmapLoaderThread() : ModuleEnv(kModuleBitmap, 3) {}
    void SetUp() override { make(160, 120); }
    BitmapState& state() { return *static_cast<BitmapState*>(m->state); }
    void setPath(const std::string& p) { std::snprintf(m->path, sizeof m->path, "%s", p.c_str()); }
    // Fixed controls: no smoothing, the given display type.
    void plain(int32_t displayType) {
        m->value[kSlotDisplayType] = displayType;
        m->value[kSlotSmoothing] = 0;
    }
    int32_t draw() {
        const int32_t r = m->entries.DoDrawFrame(m);
        advanceClock(clock, 10);
        return r;
    }
    uint8_t at(int32_t x, int32_t y) const { return surface.pixels[size_t(y * surface.width + x)]; }
    size_t lit() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
    test::TempFolder folder;
};

TEST_F(BitmapLoaderThread, DeclaresItsControls) {
    EXPECT_STREQ(m->controlName[kSlotFileOrScreen], "File or Screen");
    EXPECT_EQ(m->storeIndex[kDurationSlot], 2);
    EXPECT_EQ(m->storeIndex[kSlotSmoothing], 3);
    EXPECT_EQ(m->value[kSlotDisplayType], 1);
    EXPECT_EQ(m->value[kDurationSlot], 12);
    EXPECT_FALSE(m->declared[kXTilingSlot]);
}

// A 256-colour picture shows its raw pixel values as palette indices, unless Force Gradient maps
// its colours to the nearest grey; a true-colour picture shows its grey levels. Centred, without
// smoothing, every painted pixel is the picture's.
TEST_F(BitmapLoaderThread, PicturesShowTheirValuesOrTheirGreys) {
    struct Case {
        const char* file;
        int32_t forceGradient;
    };
    for (const Case& c : {Case{"pal8.bmp", 0}, Case{"pal8.bmp", 1}, Case{"rgb24.bmp", 0},
                          Case{"rgb32.bmp", 0}, Case{"pal4.bmp", 0}}) {
        SCOPED_TRACE(testing::Message() << c.file << " gradient " << c.forceGradient);
        make(160, 120);
        setPath(kSuite + c.file);
        plain(kCentred);
        m->value[kSlotForceGradient] = c.forceGradient;
        start();
        draw();

        std::unique_ptr<ImageSection> file = loadBitmapFile(kSuite + c.file);
        ASSERT_TRUE(file);
        const int32_t w = file->header.width, h = file->header.height;
        std::unique_ptr<ImageSection> grey = create8BitSection(nullptr, true, w, h);
        if (file->header.bitCount > 8) {
            convertToGrey(*file, *grey);
        } else {
            const std::array<Rgb, kSlotCount> table = tableColors(file->header);
            const std::array<Rgb, kSlotCount> ramp = greyRamp();
            for (size_t i = 0; i < file->bits.size(); ++i)
                grey->bits[i] =
                    c.forceGradient ? nearestEntry(ramp, table[file->bits[i]]) : file->bits[i];
        }
        const PixelView picture = sectionView(grey.get());
        const int32_t left = 80 - w / 2, top = 60 - h / 2;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(at(left + x, top + y), slotOfValue(picture.row(y)[x])) << x << "," << y;
    }
}

// The display types on a 30 x 20 picture whose pixel (x, y) is 1 + x + 40y % 200 (x up to 29):
// centred, stretched, mirrored tiles (neighbours mirror each other), plain tiles (each copy one
// pixel over the one before).
TEST_F(BitmapLoaderThread, DisplayTypesPlaceTheirCopies) {
    const std::string file = folder.path + "/p.bmp";
    const auto value = [](int32_t x, int32_t y) { return 1 + x + (40 * y) % 200; };
    writePicture(file, 30, 20, value);
    const auto shows = [&](int32_t x, int32_t y) { return slotOfValue(value(x, y)); };
    for (int32_t type : {kCentred, kStretched, kMirroredTiles, kPlainTiles}) {
        SCOPED_TRACE(type);
        make(100, 50);
        setPath(file);
        plain(type);
        start();
        draw();
        switch (type) {
            case kCentred:
                EXPECT_EQ(at(35, 15), shows(0, 0));
                EXPECT_EQ(at(64, 34), shows(29, 19));
                EXPECT_EQ(at(34, 15), 0);
                EXPECT_EQ(lit(), 600u);
                break;
            case kStretched:
                EXPECT_EQ(at(0, 0), shows(0, 0));
                EXPECT_EQ(at(99, 49), shows(29, 19));
                EXPECT_EQ(at(50, 25), shows(15, 10));
                EXPECT_EQ(lit(), 5000u);
                break;
            case kMirroredTiles:
                EXPECT_EQ(at(29, 0), shows(29, 0));
                EXPECT_EQ(at(30, 0), shows(29, 0));  // the first copy turned left to right
                EXPECT_EQ(at(58, 0), shows(1, 0));
                EXPECT_EQ(at(0, 20), shows(0, 19));  // the band below turned top to bottom
                EXPECT_EQ(at(30, 20), shows(29, 19));
                EXPECT_EQ(lit(), 5000u);
                break;
            case kPlainTiles:
                // Copies at x = 29, 59, 89 and y = 19, 39.
                for (int32_t x : {29, 59, 89})
                    EXPECT_EQ(at(x, 0), shows(0, 0)) << x;
                EXPECT_EQ(at(28, 0), shows(28, 0));
                EXPECT_EQ(at(99, 0), shows(10, 0));
                EXPECT_EQ(at(0, 19), shows(0, 0));
                EXPECT_EQ(at(0, 39), shows(0, 0));
                EXPECT_EQ(at(0, 38), shows(0, 19));
                EXPECT_EQ(lit(), 5000u);
                break;
        }
    }
}

// Three files in turn, cycling in directory order; the first picture at the first call, each
// next one once Duration has passed.
TEST_F(BitmapLoaderThread, FilesInTurnEveryDuration) {
    for (int i = 1; i <= 3; ++i)
        writePicture(folder.path + "/pic" + std::to_string(i) + ".bmp", 8, 8,
                     [i](int32_t, int32_t) { return 20 * i; });
    setPath(folder.path + "/*.bmp");
    plain(kStretched);
    m->value[kDurationSlot] = 2;
    start();
    std::vector<uint8_t> shown;
    const uint32_t t0 = tickCount(clock);
    std::vector<uint32_t> when;
    uint8_t last = 0;
    while (tickCount(clock) - t0 < 11000) {
        draw();
        if (at(80, 60) != last) {
            last = at(80, 60);
            shown.push_back(last);
            when.push_back(tickCount(clock) - t0);
        }
    }
    // The first pick in turn is the one after the last file index, which starts at 0.
    EXPECT_EQ(shown, (std::vector<uint8_t>{50, 70, 30, 50, 70, 30}));
    EXPECT_EQ(when[0], 20u);
    // Duration after the call that painted, at the first call past it (calls 20 ms apart).
    for (size_t i = 1; i < when.size(); ++i)
        EXPECT_EQ(when[i] - when[i - 1], 2020u) << i;
}

// A numbered sequence name.1 .. name.3 is shown 1, 2, 3, 3, 2, 1, 1, 2; Duration 0 shows each
// picture as soon as it is ready.
TEST_F(BitmapLoaderThread, SequenceTurnsAtItsEnds) {
    for (int i = 1; i <= 3; ++i)
        writePicture(folder.path + "/seq." + std::to_string(i), 4, 4,
                     [i](int32_t, int32_t) { return 20 * i; });
    setPath(folder.path + "/seq.1");
    plain(kStretched);
    m->value[kDurationSlot] = 0;
    start();
    std::vector<uint8_t> shown;
    for (int i = 0; i < 8; ++i) {
        draw();
        shown.push_back(uint8_t(at(0, 0) - 10));
    }
    EXPECT_EQ(shown, (std::vector<uint8_t>{20, 40, 60, 60, 40, 20, 20, 40}));
}

// Nothing matches: nothing is painted, and the loader is tried again at every call.
TEST_F(BitmapLoaderThread, NoPictureIsRetried) {
    setPath(folder.path + "/*.bmp");
    m->value[kDurationSlot] = 0;
    start();
    for (int i = 0; i < 5; ++i)
        draw();
    EXPECT_EQ(lit(), 0u);
    writePicture(folder.path + "/late.bmp", 4, 4, [](int32_t, int32_t) { return 7; });
    draw();
    draw();
    EXPECT_EQ(at(0, 0), slotOfValue(7));
}

// An empty Path shows the Windows folder's bitmaps and keeps that pattern as the path.
TEST_F(BitmapLoaderThread, EmptyPathShowsTheWindowsFolder) {
    test::ScopedEnv data("XDG_DATA_HOME", folder.path.c_str());
    std::filesystem::create_directories(folder.path + "/vivix/windows");
    writePicture(folder.path + "/vivix/windows/SETUP.BMP", 4, 4,
                 [](int32_t, int32_t) { return 9; });
    plain(kStretched);
    start();
    EXPECT_EQ(std::string(m->path), folder.path + "/vivix/windows/*.BMP");
    draw();
    EXPECT_EQ(at(0, 0), slotOfValue(9));
}

// "File or Screen" 1 with Display Type 1: after half the Duration and a second more, the screen
// is captured at half size in grey and stretched back over it: mid grey stays mid grey, as the
// palette index of its grey level.
TEST_F(BitmapLoaderThread, ScreenCaptureFeedsBack) {
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            surface.pixels[size_t(y * 160 + x)] = x < 80 ? 248 : 7;  // grey 128, grey 192
    plain(kStretched);
    m->value[kSlotFileOrScreen] = 1;
    m->value[kDurationSlot] = 2;  // the capture waits 2000 / 2 + 1000 ms
    start();
    const std::vector<uint8_t> before = surface.pixels;
    const uint32_t t0 = tickCount(clock);
    while (surface.pixels == before && tickCount(clock) - t0 < 5000)
        draw();
    const uint32_t took = tickCount(clock) - t0;
    EXPECT_GE(took, 2000u);
    EXPECT_LE(took, 2100u);
    EXPECT_EQ(at(20, 20), slotOfValue(128));
    EXPECT_EQ(at(140, 100), slotOfValue(192));
}

// Closing while the loader waits for the gate, for its capture time or for the paint lock ends
// the loader at once and paints nothing afterwards.
TEST_F(BitmapLoaderThread, ClosingStopsAWaitingLoader) {
    writePicture(folder.path + "/a.bmp", 4, 4, [](int32_t, int32_t) { return 5; });
    for (int32_t fromScreen : {0, 1}) {
        SCOPED_TRACE(fromScreen);
        make(40, 30);
        setPath(folder.path + "/a.bmp");
        m->value[kSlotFileOrScreen] = fromScreen;
        m->value[kDurationSlot] = 1000;
        start();
        draw();  // the first picture (or, from the screen, nothing yet)
        draw();  // the next loader waits for the gate, or for its capture time
        const std::vector<uint8_t> before = surface.pixels;
        std::shared_ptr<BitmapLoader> loader = state().loader;
        ASSERT_TRUE(loader);
        const auto t0 = std::chrono::steady_clock::now();
        m->entries.DoClose(m);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
        EXPECT_TRUE(workerFinished(loader->worker));
        EXPECT_FALSE(loader->painted);
        EXPECT_EQ(surface.pixels, before);
        EXPECT_FALSE(loader->section || loader->loadedBitmap);
        EXPECT_EQ(m->state, nullptr);
    }
}

// On the real clock too, a loader in the middle of the capture's long wait polls its flag:
// closing ends it well within the 2000 ms deadline, and nothing is abandoned.
TEST(BitmapRealClockThread, ClosingEndsTheCaptureWait) {
    test::ModuleEnv env(kModuleBitmap, 3);
    initRealClock(env.clock);
    env.make(40, 30);
    env.m->value[kSlotFileOrScreen] = 1;
    env.m->value[kDurationSlot] = 1000;
    env.start();
    env.m->entries.DoDrawFrame(env.m);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    env.m->entries.DoClose(env.m);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
    EXPECT_FALSE(anyAbandonedWorkers());
}

// On the real clock the loader runs beside the drawing thread and paints while DoDrawFrame holds
// the gate open: the picture arrives within a few calls, and the next ones follow.
TEST(BitmapRealClockThread, PicturesArriveThroughTheGate) {
    test::TempFolder folder;
    for (int i = 1; i <= 2; ++i)
        writePicture(folder.path + "/p" + std::to_string(i) + ".bmp", 8, 8,
                     [i](int32_t, int32_t) { return 30 * i; });
    test::ModuleEnv env(kModuleBitmap, 3);
    initRealClock(env.clock);
    env.make(40, 30);
    std::snprintf(env.m->path, sizeof env.m->path, "%s/*.bmp", folder.path.c_str());
    env.m->value[kSlotSmoothing] = 0;
    env.m->value[kDurationSlot] = 0;
    env.start();
    std::vector<uint8_t> seen;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.size() < 3 && std::chrono::steady_clock::now() < limit) {
        env.m->entries.DoDrawFrame(env.m);
        const uint8_t p = env.surface.pixels[0];
        if (p != 0 && (seen.empty() || seen.back() != p))
            seen.push_back(p);
    }
    EXPECT_EQ(seen, (std::vector<uint8_t>{slotOfValue(60), slotOfValue(30), slotOfValue(60)}));
}

}  // namespace
}  // namespace vivix
