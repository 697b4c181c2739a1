#include "modules/raster/plasma.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace plasma;

struct PlasmaTest : ::testing::Test, test::ModuleEnv {
    PlasmaTest() : ModuleEnv(kModulePlasma, 17) {}
    void SetUp() override { make(80, 60); }
    PlasmaState& state() { return *static_cast<PlasmaState*>(m->state); }
    int32_t draw() { return m->entries.DoDrawFrame(m); }
    uint8_t slot(int32_t x, int32_t y) const {
        return surface.pixels[size_t(y * surface.width + x)];
    }
    std::vector<uint8_t> cloud() {
        const PlasmaState& s = state();
        return {s.plasmaPixels.get(),
                s.plasmaPixels.get() + size_t(s.rowStride) * size_t(s.tileHeight)};
    }
    // Draws every 10 ms until the call that finishes a cloud and starts holding it; the cloud as
    // it was just before that call (without its effect).
    std::vector<uint8_t> growCloud() {
        for (int calls = 0; calls < 5000; ++calls) {
            std::vector<uint8_t> before = cloud();
            EXPECT_EQ(draw(), 0);
            if (state().holding)
                return before;
            advanceClock(clock, 10);
        }
        ADD_FAILURE() << "the cloud never finished";
        return {};
    }
    // The finished cloud as the effect leaves it, in a record of the same tile.
    std::vector<uint8_t> withEffect(std::vector<uint8_t> pixels, int32_t effect) {
        PlasmaState t;
        t.tileWidth = state().tileWidth;
        t.tileHeight = state().tileHeight;
        t.maxX = t.tileWidth - 1;
        t.maxY = t.tileHeight - 1;
        t.rowStride = state().rowStride;
        t.plasmaPixels.reset(new uint8_t[pixels.size()]);
        std::copy(pixels.begin(), pixels.end(), t.plasmaPixels.get());
        applyPlasmaEffect(fw, t, effect);
        std::copy_n(t.plasmaPixels.get(), pixels.size(), pixels.begin());
        return pixels;
    }
};

TEST_F(PlasmaTest, DeclaresItsControls) {
    EXPECT_STREQ(m->controlName[kSlotUpdateInterval], "Update Interval");
    EXPECT_EQ(m->defaultSource[kSlotEffect], kSourceRandom);
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->maximum[kXTilingSlot], 16);
    EXPECT_EQ(m->minimum[kDurationSlot], 1);
    for (int slot = 0; slot < kControlSlotCount; ++slot)
        EXPECT_FALSE(m->animatable[slot]) << slot;
}

// "Roughness" 100 draws a roughness of 20..79 for each cloud (a factor of 1.0..3.95); another
// value is fixed.
TEST_F(PlasmaTest, RoughnessHundredIsDrawnPerCloud) {
    m->value[kSlotRoughness] = 100;
    start();
    std::set<float> seen;
    for (int i = 0; i < 600; ++i) {
        m->entries.DoInitialize(m);
        seen.insert(state().roughness);
    }
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_FLOAT_EQ(*seen.begin(), 1.0f);
    EXPECT_FLOAT_EQ(*seen.rbegin(), 3.95f);
    m->value[kSlotRoughness] = 30;
    m->entries.DoInitialize(m);
    EXPECT_FLOAT_EQ(state().roughness, 1.5f);
}

// The cloud is first shown half a second after it starts, once its top-left square is past an
// eighth of the tile; then every Update Interval, a larger square each time, stretched over the
// whole tile; the finished cloud has every pixel computed.
TEST_F(PlasmaTest, GrowingCloudZoomsOut) {
    make(640, 480);
    m->value[kSlotUpdateInterval] = 1;
    start();
    const uint32_t t0 = tickCount(clock);
    std::vector<int32_t> shown;
    std::vector<uint32_t> when;
    while (!state().holding && tickCount(clock) - t0 < 60000) {
        const int32_t before = state().lastProgress;
        draw();
        if (state().lastProgress != before || state().holding) {
            shown.push_back(state().lastProgress);
            when.push_back(tickCount(clock) - t0);
        }
        advanceClock(clock, 10);
    }
    ASSERT_GE(shown.size(), 2u);
    EXPECT_GT(when[0], 500u);
    EXPECT_GT(shown[0], 480 / 8 + 2);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    for (size_t i = 1; i < when.size(); ++i)
        EXPECT_GE(when[i] - when[i - 1], 1000u);
    // Nothing of the tile was left unpainted by a stretched square.
    EXPECT_EQ(std::count(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)), 0);
}

// The finished cloud, its effect applied, stands unscaled on the tile (buffer row 0 at the
// bottom) for Duration seconds; then the next cloud grows over it.
TEST_F(PlasmaTest, FinishedCloudIsShownWholeAndHeld) {
    m->source[kSlotEffect] = kSourceSet;
    m->value[kSlotEffect] = 15;  // smoothing, then the bright horizontal mirror
    m->value[kDurationSlot] = 3;
    start();
    const std::vector<uint8_t> finished = withEffect(growCloud(), 15);
    const int32_t stride = state().rowStride;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(slot(x, y), finished[size_t((59 - y) * stride + x)] + 10) << x << "," << y;
    const std::vector<uint8_t> held = surface.pixels;
    const uint32_t finishedAt = tickCount(clock);
    while (tickCount(clock) - finishedAt <= 3000) {
        ASSERT_EQ(draw(), 0);
        ASSERT_EQ(surface.pixels, held);
        advanceClock(clock, 10);
    }
    for (int i = 0; i < 200 && surface.pixels == held; ++i) {
        draw();
        advanceClock(clock, 10);
    }
    EXPECT_NE(surface.pixels, held);
    EXPECT_FALSE(state().holding);
}

// Two tile columns with Tile Type 1: the cloud is painted mirrored into tile column 1 and the
// other odd tile is its copy turned top to bottom; the even tiles stay black.
TEST_F(PlasmaTest, TileTypeOnePaintsTheSecondColumnMirrored) {
    m->value[kXTilingSlot] = 2;
    m->value[kYTilingSlot] = 2;
    m->value[kTileTypeSlot] = 1;
    m->source[kSlotEffect] = kSourceSet;
    m->value[kSlotEffect] = 10;
    start();
    const std::vector<uint8_t> finished = withEffect(growCloud(), 10);
    const int32_t stride = state().rowStride;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const uint8_t expected = uint8_t(finished[size_t((29 - y) * stride + 39 - x)] + 10);
            ASSERT_EQ(slot(40 + x, y), expected) << x << "," << y;
            ASSERT_EQ(slot(x, 59 - y), expected) << x << "," << y;
            ASSERT_EQ(slot(x, y), 0);
            ASSERT_EQ(slot(40 + x, 30 + y), 0);
        }
}

// "Effect" 0 (or a random source landing on it) draws an effect 0..19 for each cloud: the same
// cloud comes out in many different ways.
TEST_F(PlasmaTest, EffectZeroDrawsAnEffectPerCloud) {
    m->source[kSlotEffect] = kSourceSet;
    m->value[kSlotEffect] = 0;
    start();
    const std::vector<uint8_t> cloudPixels = growCloud();
    std::set<std::vector<uint8_t>> outcomes;
    for (int i = 0; i < 200; ++i)
        outcomes.insert(withEffect(cloudPixels, 0));
    EXPECT_EQ(outcomes.size(), 20u);  // 20 effects, each different on a plasma
    EXPECT_EQ(outcomes.count(cloudPixels), 1u);
}

// A tile of 1920 x 1080 or 2048 x 2048 is subdivided to the last pixel within the rectangle
// stack.
TEST_F(PlasmaTest, LargeTilesFinishWithinTheStack) {
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{2048, 2048}}) {
        SCOPED_TRACE(w);
        make(w, h);
        start();
        state().nextUpdate = tickCount(clock) + 100000000;  // never shown: the cloud stays
        int32_t deepest = 0;
        while (state().stackCount > 0) {
            draw();
            deepest = std::max(deepest, state().stackCount);
            advanceClock(clock, 10);
        }
        EXPECT_LT(deepest, kPlasmaStackSize - 4);
        const std::vector<uint8_t> c = cloud();
        // A computed pixel may come out as 0 now and then; an unvisited region would be far more.
        EXPECT_LT(std::count(c.begin(), c.end(), uint8_t(0)), std::ptrdiff_t(c.size() / 50));
    }
}

// A tile too small to hold a pixel gets no buffers: the problem is reported and drawing idles.
TEST_F(PlasmaTest, NoBuffersIdles) {
    make(10, 10);
    m->value[kXTilingSlot] = 16;
    start();
    EXPECT_EQ(problems, std::vector<std::string>{"Plasma: Could not allocate buffers"});
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(draw(), kFrameDone);
        advanceClock(clock, 100);
    }
    EXPECT_EQ(std::count(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)), 100);
}

// The image effects on a 5 x 3 tile whose pixel (x, y) is 10y + x + 1 (the checkered swaps), or
// with a few bright pixels (the mirrors): the pixels that change and what they become.
TEST(PlasmaEffects, SwapsAndMirrorsOnASmallTile) {
    struct Change {
        int32_t x, y;
        uint8_t value;
    };
    struct Case {
        int32_t effect;
        bool bright;  // pixels (0, 0), (1, 1) and (4, 1) above 127
        std::vector<Change> changes;
    };
    const Case kCases[] = {
        {1, false, {{1, 0, 24}, {3, 2, 2}, {1, 1, 14}, {3, 1, 12}}},
        {2, false, {{1, 0, 4}, {3, 0, 2}, {1, 1, 14}, {3, 1, 12}}},
        {3, false, {{1, 0, 22}, {1, 2, 2}}},
        {4, true, {{0, 0, 25}, {1, 1, 14}}},  // (4, 1) is past the columns visited
        {5, true, {{0, 0, 5}, {1, 1, 14}}},
        {6, true, {{0, 0, 21}, {1, 1, 200}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.effect);
        PlasmaState s;
        s.tileWidth = 5;
        s.tileHeight = 3;
        s.maxX = 4;
        s.maxY = 2;
        s.rowStride = 8;
        s.plasmaPixels.reset(new uint8_t[24]());
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                plasmaPixel(s, x, y) = uint8_t(10 * y + x + 1);
        if (c.bright)
            plasmaPixel(s, 0, 0) = plasmaPixel(s, 1, 1) = plasmaPixel(s, 4, 1) = 200;
        std::vector<uint8_t> expected(s.plasmaPixels.get(), s.plasmaPixels.get() + 24);
        for (const Change& ch : c.changes)
            expected[size_t(ch.y * 8 + ch.x)] = ch.value;
        Framework fw;
        applyPlasmaEffect(fw, s, c.effect);
        EXPECT_EQ(std::vector<uint8_t>(s.plasmaPixels.get(), s.plasmaPixels.get() + 24), expected);
    }
}

// Effects past 10 smooth first; 7..9 are a bright mirror followed by the point swap.
TEST(PlasmaEffects, CombinedEffectsAreTheirParts) {
    struct Case {
        int32_t effect;
        std::vector<int32_t> parts;
    };
    const Case kCases[] = {
        {15, {10, 5}}, {7, {4, 1}}, {9, {6, 1}}, {20, {10, 10}}, {17, {10, 4, 1}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.effect);
        const auto run = [](const std::vector<int32_t>& effects) {
            PlasmaState s;
            s.tileWidth = 9;
            s.tileHeight = 7;
            s.maxX = 8;
            s.maxY = 6;
            s.rowStride = 12;
            s.plasmaPixels.reset(new uint8_t[84]());
            for (int i = 0; i < 84; ++i)
                s.plasmaPixels[size_t(i)] = uint8_t((i * 97 + 13) % 236);
            Framework fw;
            for (int32_t e : effects)
                applyPlasmaEffect(fw, s, e);
            return std::vector<uint8_t>(s.plasmaPixels.get(), s.plasmaPixels.get() + 84);
        };
        EXPECT_EQ(run({c.effect}), run(c.parts));
    }
}

}  // namespace
}  // namespace vivix
