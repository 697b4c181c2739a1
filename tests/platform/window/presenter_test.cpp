#include "platform/window/presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vivix;

TEST(Presenter, ConvertsThroughThePaletteWithPitches) {
    std::array<Rgb, kSlotCount> slots{};
    slots[0] = {0, 0, 0};
    slots[10] = {0x12, 0x34, 0x56};
    slots[245] = {255, 0, 128};
    slots[255] = {255, 255, 255};
    auto lut = buildXrgbLut(slots);
    EXPECT_EQ(lut[10], 0x00123456u);
    EXPECT_EQ(lut[245], 0x00FF0080u);

    // 5 x 2 slots in rows of 8 bytes, into rows of 7 pixels: the padding stays untouched.
    const uint8_t src[16] = {0, 10, 245, 255, 10, 99, 99, 99, 255, 245, 10, 0, 0, 99, 99, 99};
    std::vector<uint32_t> dst(14, 0xDEADBEEF);
    convertToXrgb(src, 5, 2, 8, lut, dst.data(), 7 * 4);
    const uint32_t want[14] = {0,          0x123456,   0xFF0080,   0xFFFFFF,  0x123456,
                               0xDEADBEEF, 0xDEADBEEF, 0xFFFFFF,   0xFF0080,  0x123456,
                               0,          0,          0xDEADBEEF, 0xDEADBEEF};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(dst[i], want[i]) << i;
}

TEST(Presenter, ShowsWhatWasPublishedAndFollowsThePalette) {
    Surface s;
    FrontBuffer f;
    Presenter p;
    initSurface(s, 3, 2);
    EXPECT_FALSE(updatePresenter(p, s, f));  // nothing published yet

    s.pixels = {10, 11, 255, 0, 10, 11};
    publishSurface(s, f);
    s.pixels[0] = 0;  // drawn after the flush: not shown yet
    ASSERT_TRUE(updatePresenter(p, s, f));
    std::vector<uint32_t> out(6);
    presentXrgb(p, out.data(), 3 * 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{0, 0, 0xFFFFFF, 0, 0, 0}));  // animated slots black
    EXPECT_FALSE(updatePresenter(p, s, f));                            // nothing changed

    const Rgb entries[2] = {{1, 2, 3}, {4, 5, 6}};
    animatePalette(s, 0, 2, entries);
    ASSERT_TRUE(updatePresenter(p, s, f));  // same frame, new colours
    presentXrgb(p, out.data(), 3 * 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x010203, 0x040506, 0xFFFFFF, 0, 0x010203, 0x040506}));

    publishSurface(s, f);
    ASSERT_TRUE(updatePresenter(p, s, f));
    presentXrgb(p, out.data(), 3 * 4);
    EXPECT_EQ(out[0], 0u);
}

// The drawing thread paints whole frames of one slot and publishes them while the presenter and a
// palette thread run beside it: every frame the presenter sees is whole, and (under TSan) no
// pixel is read while it is written.
TEST(PresenterThread, HandoffNeverTearsAFrame) {
    Surface s;
    FrontBuffer f;
    initSurface(s, 64, 48);
    std::atomic<bool> done{false};
    std::thread drawing([&] {
        for (int k = 0; k < 400; ++k) {
            std::fill(s.pixels.begin(), s.pixels.end(), uint8_t(10 + k % 236));
            publishSurface(s, f);
        }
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
    Presenter p;
    std::vector<uint32_t> out(64 * 48);
    int frames = 0;
    bool whole = true;
    for (;;) {
        bool finished = done.load();
        if (updatePresenter(p, s, f)) {
            ++frames;
            presentXrgb(p, out.data(), 64 * 4);
            for (uint8_t px : p.frame)
                whole = whole && px == p.frame[0];
        } else if (finished) {
            break;
        }
    }
    drawing.join();
    palette.join();
    EXPECT_TRUE(whole);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(p.frame[0], uint8_t(10 + 399 % 236));  // the last frame is shown in the end
}
