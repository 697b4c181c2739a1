#include "modules/raster/ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "framework/waves/waves.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace ray;

constexpr int32_t kW = 48;
constexpr int32_t kH = 36;

// A framework on a virtual clock with one Ray instance on a 48 x 36 surface.
struct RayTest : ::testing::Test, test::ModuleEnv {
    RayTest() : ModuleEnv(kModuleRay, 17) {}
    void SetUp() override { make(kW, kH); }
    RayState& state() { return *static_cast<RayState*>(m->state); }
    int32_t draw() { return m->entries.DoDrawFrame(m); }
    std::vector<uint8_t> strip() {
        return {state().rayStrip.get(), state().rayStrip.get() + state().rayLength};
    }
    uint8_t pixel(int32_t x, int32_t y) const {
        return surface.pixels[size_t(y * surface.width + x)];
    }
    bool allAnimated() const {
        return std::all_of(surface.pixels.begin(), surface.pixels.end(),
                           [](uint8_t p) { return p >= 10 && p <= 245; });
    }
};

TEST_F(RayTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Ray");
    EXPECT_STREQ(m->controlName[kSlotShiftRate], "Shift Rate");
    EXPECT_EQ(m->storeIndex[kDurationSlot], 6);
    EXPECT_EQ(m->minimum[kSlotShiftRate], -500);
    EXPECT_EQ(m->value[kSlotFolding], 2);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const bool live = slot == kSlotFrequency || slot == kSlotAmplitude ||
                          slot == kSlotFolding || slot == kSlotShiftRate || slot == kXTilingSlot ||
                          slot == kYTilingSlot || slot == kSlotDiffuse;
        EXPECT_EQ(bool(m->animatable[slot]), live) << slot;
    }
}

// The first strip is a triangle wave of slope density x 0.05 (density = Density + 0..5) that
// turns at 235 and at 0; the spare entries past it stay 0.
TEST_F(RayTest, FirstStripIsATriangleWave) {
    for (int32_t density : {1, 40}) {
        SCOPED_TRACE(density);
        make(kW, kH);
        m->value[kSlotDensity] = density;
        start();
        EXPECT_GE(state().density, density);
        EXPECT_LE(state().density, density + 5);
        EXPECT_EQ(state().rayLength, 2 * (kW + kH));
        double step = state().density * 0.05, v = 0.0;
        for (int32_t i = 0; i < state().rayLength; ++i) {
            v += step;
            if (int(v) > 235) {
                v = 235;
                step = -step;
            } else if (v < 0) {
                v = 0;
                step = -step;
            }
            ASSERT_EQ(state().rayStrip[size_t(i)], int(v)) << i;
        }
        for (int32_t i = 0; i < kRayStripSpare; ++i)
            EXPECT_EQ(state().rayStrip[size_t(state().rayLength + i)], 0);
    }
}

// Positive rates turn the strip left, negative ones right, by the rate modulo the strip's length
// (the 168 entries here are fewer than 500).
TEST_F(RayTest, ShiftRateTurnsTheStrip) {
    start();
    std::iota(state().rayStrip.get(), state().rayStrip.get() + state().rayLength, uint8_t(0));
    const std::vector<uint8_t> before = strip();
    const int32_t L = state().rayLength;
    for (int32_t rate : {3, 0, -500, 500, -1}) {
        SCOPED_TRACE(rate);
        std::copy(before.begin(), before.end(), state().rayStrip.get());
        state().shiftRate = rate;
        rotateStrip(state());
        for (int32_t i = 0; i < L; ++i)
            ASSERT_EQ(state().rayStrip[size_t(i)], before[size_t(((i + rate) % L + L) % L)]) << i;
    }
}

// Each ray type adds amplitude + wave + 1 modulo 236; type 2 steps through the sine table by
// trunc(frequency) entries per strip entry, and its negative waves still give indices 0..235.
TEST_F(RayTest, ModulationAddsTheWaveOfItsType) {
    start();
    const int32_t L = state().rayLength;
    struct Case {
        int32_t type;
        double frequency;
        int32_t amplitude;
    };
    for (const Case& c :
         {Case{0, 50.0, 12}, Case{1, 3.5, 30}, Case{2, 53.0, 200}, Case{3, 7.0, 9}}) {
        SCOPED_TRACE(c.type);
        for (int32_t i = 0; i < L; ++i)
            state().rayStrip[size_t(i)] = uint8_t((7 * i) % 236);
        const std::vector<uint8_t> before = strip();
        modulateStrip(state(), c.type, c.frequency, c.amplitude);
        for (int32_t i = 0; i < L; ++i) {
            const int32_t e = before[size_t(i)], a = c.amplitude;
            int32_t wave = 0;
            switch (c.type) {
                case 0:
                    wave = int32_t(std::sin(i / c.frequency) * a);
                    break;
                case 1:
                    wave = int32_t(std::sin(e / c.frequency) * a);
                    break;
                case 2:
                    wave = (sineTable[size_t((53 * i) % 2048)] * a) >> 12;
                    break;
                default:
                    wave =
                        int32_t(float(sineTable[size_t(int32_t(i / c.frequency * 2048) & 2047)]) *
                                0.00006103888f * float(a));
            }
            const int32_t want = ((e + a + wave + 1) % 236 + 236) % 236;
            ASSERT_EQ(state().rayStrip[size_t(i)], want) << i;
        }
    }
}

// Plain rings: the outermost ring is the strip once around the perimeter (bottom left to right,
// right bottom to top, top right to left, left top to bottom, whose bottom sample is the spare 0
// past the strip's end); the next ring shows the same parts squeezed to its size, the surface
// dropping samples as its stretch rule says.
TEST_F(RayTest, PlainRingsAreTheStripAroundThePerimeter) {
    m->value[kSlotFolding] = 0;
    start();
    draw();
    const std::vector<uint8_t> P = strip();  // as the call turned and modulated it
    const auto at = [&](int32_t i) { return i < int32_t(P.size()) ? P[size_t(i)] : 0; };
    for (int32_t x = 1; x < kW - 1; ++x) {
        EXPECT_EQ(pixel(x, kH - 1), 10 + at(x)) << x;
        EXPECT_EQ(pixel(x, 0), 10 + at(2 * kW + kH - x)) << x;
    }
    for (int32_t y = 0; y < kH; ++y) {
        EXPECT_EQ(pixel(0, y), 10 + at(2 * kW + 2 * kH - (kH - 1 - y))) << y;
        EXPECT_EQ(pixel(kW - 1, y), 10 + at(kW + (kH - 1 - y))) << y;
    }
    EXPECT_EQ(pixel(0, kH - 1), 10) << "the bottom-left pixel of the left edge is index 0";
    const int32_t n = kW - 2;
    for (int32_t k = 1; k < n - 1; ++k)
        EXPECT_EQ(pixel(1 + k, kH - 2), 10 + at(k * kW / n)) << k;
}

// Folding doubles at the start (the default 2 folds by 4) but a driven Folding is taken as it is;
// a folded picture is whole and stays in the palette.
TEST_F(RayTest, FoldingAndFoldedPictures) {
    start();
    EXPECT_EQ(state().fold, 4);
    m->source[kSlotFolding] = kSourceOscillate;
    m->rangeLo[kSlotFolding] = 3;
    m->rangeHi[kSlotFolding] = 3;
    m->value[kSlotDiffuse] = 64;
    m->entries.DoInitialize(m);
    EXPECT_EQ(state().fold, 6);
    for (int i = 0; i < 3; ++i)
        draw();
    EXPECT_EQ(state().fold, 3);
    for (int i = 0; i < 4; ++i)  // the picture is done after 6 calls
        draw();
    EXPECT_TRUE(allAnimated());
}

TEST_F(RayTest, TinySurfacesPaintWithoutFault) {
    struct Size {
        int32_t w, h;
    };
    for (const Size& sz : {Size{1, 1}, Size{1, 5}, Size{7, 1}, Size{2, 2}, Size{64, 48}}) {
        for (int32_t folding : {0, 2}) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " folding " << folding);
            make(sz.w, sz.h);
            m->value[kSlotFolding] = folding;
            m->value[kSlotShiftRate] = -500;
            m->value[kSlotRayType] = 2;
            m->value[kXTilingSlot] = 2;
            m->value[kDurationSlot] = 0;
            start();
            for (int i = 0; i < 60; ++i)
                draw();
        }
    }
}

}  // namespace
}  // namespace vivix
