// Wave tables: the fixed sine table and the generators.
#include "framework/waves/waves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace vivix {
namespace {

// The classic generator, seeded locally so the generator tests stay independent of the process's.
struct TestRandom {
    uint32_t state = 12345;
    static int32_t draw(void* self) {
        auto* r = static_cast<TestRandom*>(self);
        r->state = r->state * 214013u + 2531011u;
        return int32_t((r->state >> 16) & 0x7FFF);
    }
    RandomDraw bind() { return RandomDraw{&TestRandom::draw, this}; }
};

TEST(SineTable, MatchesTheFormulaWithItsNamedEntries) {
    for (int i = 0; i < kWaveLength; ++i) {
        const double x = 16382.0 * std::sin(2.0 * std::numbers::pi * (i + 1) / kWaveLength);
        ASSERT_EQ(sineTable[i], int32_t(std::lround(x))) << "entry " << i;
    }
    EXPECT_EQ(sineTable[0], 50);
    EXPECT_EQ(sineTable[511], 16382);
    EXPECT_EQ(sineTable[1023], 0);
    EXPECT_EQ(sineTable[1535], -16382);
    EXPECT_EQ(sineTable[2047], 0);
    // Odd symmetry around entry 1023, mirror symmetry around the peak.
    for (int i = 0; i < 1023; ++i) {
        ASSERT_EQ(sineTable[1022 - i], -sineTable[1024 + i]) << i;
    }
    for (int k = 1; k < 511; ++k) {
        ASSERT_EQ(sineTable[511 - k], sineTable[511 + k]) << k;
    }
}

TEST(Triangle, StandardStepGivesOnePeriod) {
    WaveTable t{};
    fillStandardTriangle(t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 31);
    EXPECT_EQ(t[2], 63);
    EXPECT_EQ(t[511], int32_t(511 * 31.998046875));
    EXPECT_EQ(t[512], 16383);
    EXPECT_EQ(t[513], 16383);
    EXPECT_EQ(t[514], int32_t(16383 - 31.998046875));
    EXPECT_LE(std::abs(t[1025]), 32);
    EXPECT_GT(t[1024], 0);
    EXPECT_LT(t[1026], 0);
    EXPECT_EQ(t[1537], -16383);
    EXPECT_EQ(t[1538], -16383);
    for (int32_t v : t) {
        ASSERT_LE(std::abs(v), 16383);
    }
}

TEST(Triangle, CopySineIsTheSineTable) {
    WaveTable t{};
    copySine(t);
    EXPECT_EQ(t, sineTable);
}

TEST(Smoothing, SpikeSmearsForwardFromTheSmoothedNeighbour) {
    WaveTable t{};
    t[100] = 3;
    smoothPass(t);
    EXPECT_EQ(t[99], 1);
    EXPECT_EQ(t[100], 1);
    EXPECT_EQ(t[101], 0);

    // The ends never change; negative means truncate toward zero.
    WaveTable e{};
    e[0] = 900;
    e[2047] = -900;
    e[1] = -4;
    smoothPass(e);
    EXPECT_EQ(e[0], 900);
    EXPECT_EQ(e[2047], -900);
    EXPECT_EQ(e[1], (900 - 4 + 0) / 3);
    EXPECT_EQ(e[2046], (0 + 0 - 900) / 3);
}

TEST(Spikes, StayWithinBoundsAndOffTheEnds) {
    // Without smoothing the spikes would land only in 31..2016; with the passes every sample still
    // stays below the wave peak, so a palette channel keeps to 0..255.
    for (uint32_t seed : {1u, 7u, 99u, 4242u, 31337u}) {
        TestRandom rng{seed};
        WaveTable t{};
        fillStandardTriangle(t);
        addSpikes(t, rng.bind());
        for (int32_t v : t) {
            ASSERT_LE(std::abs(v), 16383) << "seed " << seed;
            ASSERT_LE(std::abs(v) >> 6, 255);
        }
        EXPECT_EQ(t[0], 0);  // end entries are never written
    }
    // A zero table with spikes: entries 0 and 2047 stay 0, and spikes (centres 32..2015) only reach
    // entries 0..30 or 2017..2047 through smoothing, which can only shrink a value there.
    TestRandom rng{5};
    WaveTable z{};
    addSpikes(z, rng.bind());
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[2047], 0);
    for (int i = 1; i <= 30; ++i) {
        ASSERT_LT(std::abs(z[i]), 16383);
    }
}

TEST(Spikes, DrawOrderIsFixed) {
    // Replaying the same draws by hand gives the same unsmoothed spike positions.
    TestRandom a{77}, b{77};
    WaveTable t{};
    addSpikes(t, a.bind());
    const int32_t n = 32 + TestRandom::draw(&b) % 85;
    const int32_t passes = 48 + TestRandom::draw(&b) % 48;
    WaveTable expect{};
    for (int k = 0; k < n; ++k) {
        const int32_t c = 32 + TestRandom::draw(&b) % 1984;
        const int32_t sign = TestRandom::draw(&b) % 2 == 1 ? -1 : 1;
        const int32_t amp = TestRandom::draw(&b) % 16383;
        expect[c - 1] = expect[c] = expect[c + 1] = sign * amp;
    }
    for (int p = 0; p < passes; ++p) {
        smoothPass(expect);
    }
    EXPECT_EQ(t, expect);
    EXPECT_EQ(a.state, b.state);
}

TEST(Rough, StaysNearTheWaveRange) {
    TestRandom rng{2024};
    WaveTable t{};
    fillRough(t, rng.bind());
    // Each entry moves by less than 19659 from a triangle within +-16383, then smoothing averages.
    for (int32_t v : t) {
        ASSERT_LT(std::abs(v), 16383 + 19659);
    }
    // Entry 0 starts at 0, is pushed up by the third draw (after the discarded one and the step)
    // and is never smoothed.
    TestRandom replay{2024};
    TestRandom::draw(&replay);
    TestRandom::draw(&replay);
    EXPECT_EQ(t[0], TestRandom::draw(&replay) % 19659);
}

}  // namespace
}  // namespace vivix
