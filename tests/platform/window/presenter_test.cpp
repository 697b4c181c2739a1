#include "platform/window/presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/surface/convert.h"

using namespace vivix;

namespace {

// A window of w x h pixels that records what each put showed.
struct FakeWindow {
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    bool available = true;
    int puts = 0;
    std::vector<uint32_t> shown;  // the pixels at the last put
    bool wholeFrames = true;      // every put showed one slot everywhere
    bool checkWhole = false;

    static bool prepare(void* c, FrontBuffer& f) {
        auto& w = *static_cast<FakeWindow*>(c);
        if (!w.available)
            return false;
        if (w.pixels.size() != size_t(w.width) * size_t(w.height))
            w.pixels.assign(size_t(w.width) * size_t(w.height), 0);
        f.pixels = w.pixels.data();
        f.width = w.width;
        f.height = w.height;
        f.pitch = w.width * 4;
        return true;
    }
    static void put(void* c, FrontBuffer&) {
        auto& w = *static_cast<FakeWindow*>(c);
        ++w.puts;
        w.shown = w.pixels;
        if (w.checkWhole)
            for (uint32_t px : w.pixels)
                w.wholeFrames = w.wholeFrames && (px >> 24) == (w.pixels[0] >> 24);
    }
    PresentTarget target() { return PresentTarget{prepare, put, this}; }
};

// A surface, the front buffer and presenter, and a window (of the surface's size unless said).
struct Scene {
    Surface s;
    FrontBuffer f;
    Presenter p;
    FakeWindow w;
    Scene(int32_t width, int32_t height, int32_t windowWidth = -1, int32_t windowHeight = -1) {
        initSurface(s, width, height);
        w.width = windowWidth < 0 ? width : windowWidth;
        w.height = windowHeight < 0 ? height : windowHeight;
    }
};

void setEntry(Surface& s, int entry, Rgb c) {
    animatePalette(s, entry, 1, &c);
}

}  // namespace

TEST(Presenter, ConvertsThroughThePaletteAndRecoloursInPlace) {
    std::array<Rgb, kSlotCount> slots{};
    slots[10] = {0x12, 0x34, 0x56};
    slots[245] = {255, 0, 128};
    slots[255] = {255, 255, 255};
    auto lut = buildXrgbLut(slots);
    EXPECT_EQ(lut[10], 0x0A123456u);  // the slot rides in the top byte
    EXPECT_EQ(lut[245], 0xF5FF0080u);

    // 5 x 2 slots in rows of 8 bytes, into rows of 7 pixels: the padding stays untouched.
    const uint8_t src[16] = {0, 10, 245, 255, 10, 99, 99, 99, 255, 245, 10, 0, 0, 99, 99, 99};
    std::vector<uint32_t> dst(14, 0xDEADBEEF);
    convertSlotsToXrgb(src, 5, 2, 8, lut, dst.data(), 7 * 4);
    auto colours = [&dst] {
        std::vector<uint32_t> c;
        for (uint32_t px : dst)
            c.push_back(px == 0xDEADBEEF ? px : px & 0xFFFFFF);
        return c;
    };
    const std::vector<uint32_t> want = {0,          0x123456,   0xFF0080,   0xFFFFFF,  0x123456,
                                        0xDEADBEEF, 0xDEADBEEF, 0xFFFFFF,   0xFF0080,  0x123456,
                                        0,          0,          0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(colours(), want);

    // Another palette applied to the converted picture, without its slots.
    slots[10] = {1, 2, 3};
    slots[255] = {0, 0, 0};
    const auto next = buildXrgbLut(slots);
    relookupXrgb(dst.data(), 5, 1, 7 * 4, next);
    relookupXrgb(dst.data() + 7, 5, 1, 7 * 4, next);
    const std::vector<uint32_t> recoloured = {
        0, 0x010203, 0xFF0080, 0, 0x010203, 0xDEADBEEF, 0xDEADBEEF,
        0, 0xFF0080, 0x010203, 0, 0,        0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(colours(), recoloured);
    EXPECT_EQ(dst[1] >> 24, 10u);
}

// Every width and alignment of the window's rows takes the same pixels: the wide kernels' head,
// body and tail meet without a gap or overlap.
TEST(Presenter, ConvertsRowsOfAnyWidthAndAlignment) {
    std::array<Rgb, kSlotCount> slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[size_t(i)] = Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    const auto lut = buildXrgbLut(slots);
    for (int w : {1, 7, 8, 9, 15, 33, 64, 100, 131}) {
        for (int offset = 0; offset < 4; ++offset) {
            const int h = 3, pitch = w + 5;  // pixels per destination row, padding after each
            std::vector<uint8_t> src(size_t(w) * size_t(h));
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = uint8_t(i * 37 + size_t(w));
            std::vector<uint32_t> dst(size_t(pitch) * size_t(h) + 8, 0xDEADBEEF);
            convertSlotsToXrgb(src.data(), w, h, w, lut, dst.data() + offset, pitch * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < pitch; ++x) {
                    const uint32_t got = dst[size_t(offset + y * pitch + x)];
                    const uint32_t want = x < w ? lut[src[size_t(y * w + x)]] : 0xDEADBEEF;
                    ASSERT_EQ(got, want)
                        << "width " << w << " offset " << offset << " at " << x << "," << y;
                }
        }
    }
}

// One refresh after another on one thread: what is converted when, and what goes up.
TEST(Presenter, TakesAFrameOnlyWhenOfferedAndShowsPaletteStepsWithoutOne) {
    Scene scene(3, 2);
    auto& [s, f, p, w] = scene;
    const PresentTarget t = w.target();

    s.pixels = {10, 11, 255, 0, 10, 11};
    EXPECT_FALSE(publishSurface(s, f)) << "no presenter yet: nothing is converted";
    presentAtRefresh(p, s, f, false, t);
    EXPECT_EQ(w.puts, 0);
    ASSERT_TRUE(publishSurface(s, f));
    s.pixels[0] = 0;  // drawn after the flush: not in this frame
    EXPECT_FALSE(publishSurface(s, f)) << "one frame per refresh";
    presentNewFrame(p, s, f, t);
    ASSERT_EQ(w.puts, 1);
    EXPECT_EQ(w.shown[0] >> 24, 10u);
    EXPECT_EQ(w.shown[2] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(w.shown[0] & 0xFFFFFF, 0u) << "animated entries start black";

    // Drawing goes on: a palette step between frames shows with the next frame, not before it.
    setEntry(s, 0, {1, 2, 3});
    presentAtRefresh(p, s, f, false, t);
    EXPECT_EQ(w.puts, 1);
    ASSERT_TRUE(publishSurface(s, f));
    presentNewFrame(p, s, f, t);
    ASSERT_EQ(w.puts, 2);
    EXPECT_EQ(w.shown[0], 0u);  // slot 0, drawn before this flush
    EXPECT_EQ(w.shown[4], 0x0A010203u);

    // Drawing stands still for a whole refresh: the palette goes on without it, in place.
    presentAtRefresh(p, s, f, false, t);
    setEntry(s, 0, {7, 8, 9});
    presentAtRefresh(p, s, f, false, t);
    ASSERT_EQ(w.puts, 3);
    EXPECT_EQ(w.shown[4], 0x0A070809u);
    presentAtRefresh(p, s, f, false, t);
    EXPECT_EQ(w.puts, 3) << "nothing changed";
    presentAtRefresh(p, s, f, true, t);
    EXPECT_EQ(w.puts, 4) << "exposed";

    // A frame that comes after a picture went up in this refresh waits for the next one.
    setEntry(s, 0, {4, 4, 4});
    presentAtRefresh(p, s, f, false, t);
    ASSERT_EQ(w.puts, 5);
    ASSERT_TRUE(publishSurface(s, f));
    presentNewFrame(p, s, f, t);
    EXPECT_EQ(w.puts, 5);
    presentAtRefresh(p, s, f, false, t);
    EXPECT_EQ(w.puts, 6);

    // A picture that must be shown is converted unasked.
    std::fill(s.pixels.begin(), s.pixels.end(), 0);
    publishSurfaceNow(s, f);
    presentAtRefresh(p, s, f, false, t);
    EXPECT_EQ(w.puts, 7);
    EXPECT_EQ(w.shown, std::vector<uint32_t>(6, 0));

    // Without a window nothing is offered or converted, even on demand.
    w.available = false;
    presentAtRefresh(p, s, f, false, t);
    detachFrontBuffer(f);
    EXPECT_FALSE(publishSurface(s, f));
    publishSurfaceNow(s, f);
    EXPECT_FALSE(f.converted.load());
}

// A window larger than the surface keeps black where the surface does not reach; a smaller one
// shows the part that fits.
TEST(Presenter, ConvertsTheOverlapOfSurfaceAndWindow) {
    for (const auto& [ww, wh] : {std::pair{4, 3}, std::pair{2, 1}}) {
        Scene scene(3, 2, ww, wh);
        auto& [s, f, p, w] = scene;
        std::fill(s.pixels.begin(), s.pixels.end(), kWhiteSlot);
        presentAtRefresh(p, s, f, false, w.target());
        publishSurfaceNow(s, f);
        presentNewFrame(p, s, f, w.target());
        ASSERT_EQ(w.puts, 1);
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x)
                EXPECT_EQ(w.shown[size_t(y * ww + x)] & 0xFFFFFF, x < 3 && y < 2 ? 0xFFFFFFu : 0u)
                    << ww << "x" << wh << " at " << x << "," << y;
    }
}

// The drawing thread paints whole frames of one slot and publishes each while the presenter
// refreshes and a palette thread runs beside it: every picture put up is one whole frame, and
// (under TSan) no pixel is read while it is written. The last frame, published on demand, shows.
TEST(PresenterThread, HandoffNeverTearsAFrame) {
    Scene scene(64, 48);
    auto& [s, f, p, w] = scene;
    w.checkWhole = true;
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    int drawn = 0;
    presentAtRefresh(p, s, f, false, w.target());
    std::thread drawing([&] {
        // At least 2000 frames, and on until the presenter took some (however late it runs).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (; drawn < 2000 || (taken < 20 && std::chrono::steady_clock::now() < deadline);
             ++drawn) {
            std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(10 + drawn % 236));
            taken += publishSurface(s, f);
        }
        std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(77));
        publishSurfaceNow(s, f);
        done = true;
    });
    std::thread palette([&] {
        Rgb e[kAnimatedCount];
        for (int step = 0; !done; ++step) {
            for (int i = 0; i < kAnimatedCount; ++i)
                e[i] = Rgb{uint8_t(i), uint8_t(step), 7};
            animatePalette(s, 0, kAnimatedCount, e);
        }
    });
    for (int i = 0; !done.load() || f.converted.load(); ++i) {
        if (i % 8 == 0)
            presentAtRefresh(p, s, f, false, w.target());
        presentNewFrame(p, s, f, w.target());
        std::this_thread::yield();
    }
    drawing.join();
    palette.join();
    EXPECT_TRUE(w.wholeFrames);
    EXPECT_GT(taken.load(), 0);
    EXPECT_LT(taken.load(), drawn) << "frames nobody asked for are not converted";
    ASSERT_FALSE(w.shown.empty());
    EXPECT_EQ(w.shown[0] >> 24, 77u) << "the last frame is shown in the end";
}

// A drawing thread pausing after its flush hands the finished frame over as soon as the offer
// comes, not at its next flush, and still pauses as long as it was told.
TEST(PresenterThread, PauseAfterAFlushTakesAnOfferAtOnce) {
    Scene scene(4, 2);
    auto& [s, f, p, w] = scene;
    std::fill(s.pixels.begin(), s.pixels.end(), kWhiteSlot);
    Clock clock = makeRealClock();
    std::atomic<bool> pausing{true};
    const auto start = std::chrono::steady_clock::now();
    std::thread drawing([&] {
        sleepPublishing(clock, 300, s, f);
        pausing = false;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    presentAtRefresh(p, s, f, false, w.target());
    bool takenDuringPause = false;
    while (pausing.load() && !takenDuringPause) {
        takenDuringPause = f.converted.load();
        std::this_thread::yield();
    }
    drawing.join();
    EXPECT_TRUE(takenDuringPause);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    presentNewFrame(p, s, f, w.target());
    ASSERT_EQ(w.puts, 1);
    EXPECT_EQ(w.shown[0] & 0xFFFFFF, 0xFFFFFFu);
}
