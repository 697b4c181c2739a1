#include "modules/raster/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace wave;

// A framework on a virtual clock with one Wave instance on a surface of the asked size.
struct WaveTest : ::testing::Test, test::ModuleEnv {
    WaveTest() : ModuleEnv(kModuleWave, 13) {}
    void SetUp() override { make(64, 48); }
    WaveState& state() { return *static_cast<WaveState*>(m->state); }
    int32_t draw() { return m->entries.DoDrawFrame(m); }
    // Fixed types instead of the random ones the controls start with.
    void types(int32_t first, int32_t second) {
        m->source[kSlotTypeI] = kSourceSet;
        m->source[kSlotTypeII] = kSourceSet;
        m->value[kSlotTypeI] = first;
        m->value[kSlotTypeII] = second;
    }
    // Paints until the call that finds the picture complete; the calls that painted rings.
    int paintPicture() {
        const RingRect whole{0, 0, state().maxX, state().maxY};
        for (int calls = 0; calls < 2000; ++calls) {
            EXPECT_EQ(draw(), 0);
            if (state().ring == whole)
                return calls;
        }
        ADD_FAILURE() << "the picture never finished";
        return -1;
    }
    uint8_t pixel(int32_t x, int32_t y) const {
        return surface.pixels[size_t(y * surface.width + x)];
    }
    bool allAnimated() const {
        return std::all_of(surface.pixels.begin(), surface.pixels.end(),
                           [](uint8_t p) { return p >= 10 && p <= 245; });
    }
};

TEST_F(WaveTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Wave");
    EXPECT_STREQ(m->controlName[kSlotPelWidth], "X PEL Size");
    EXPECT_STREQ(m->controlName[kSlotFolding], "Symmetry");
    EXPECT_EQ(m->source[kSlotTypeI], kSourceRandom);
    EXPECT_EQ(m->source[kSlotTypeII], kSourceRandom);
    EXPECT_EQ(m->source[kSlotTextureType], kSourceSet);
    EXPECT_EQ(m->storeIndex[kDurationSlot], 7);
    EXPECT_EQ(m->storeIndex[kSlotParametric], 8);
    EXPECT_EQ(m->value[kSlotBanding], 1000);
    EXPECT_FALSE(m->declared[13]);
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const bool live = slot == kXTilingSlot || slot == kYTilingSlot || slot == kSlotFolding ||
                          slot == kSlotDiffuse;
        EXPECT_EQ(bool(m->animatable[slot]), live) << slot;
    }
}

// Banding / 16 + 1; Symmetry folds by twice its value, at the start and when driven.
TEST_F(WaveTest, BandAndFoldFromTheirControls) {
    struct Case {
        int32_t banding, band;
        int32_t symmetry, fold;
        bool driven;
    };
    const Case cases[] = {
        {1000, 63, 0, 0, false}, {0, 1, 3, 6, false}, {17, 2, 3, 6, true}, {500, 32, 1, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.banding << " " << c.symmetry << " " << c.driven);
        make(64, 48);
        m->value[kSlotBanding] = c.banding;
        m->value[kSlotFolding] = c.driven ? 7 : c.symmetry;
        if (c.driven) {
            m->source[kSlotFolding] = kSourceOscillate;
            m->rangeLo[kSlotFolding] = c.symmetry;
            m->rangeHi[kSlotFolding] = c.symmetry;
        }
        start();
        EXPECT_EQ(state().band, c.band);
        draw();
        EXPECT_EQ(state().fold, c.fold);
    }
}

// Every texture type, with either noise and with the warps on or off, paints only the animated
// entries.
TEST_F(WaveTest, EveryTextureTypeYieldsPaletteIndices) {
    for (int32_t type = 0; type < kWaveTextureCount; ++type) {
        for (int32_t texture : {0, 1}) {
            for (int32_t warped : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "type " << type << " texture " << texture << " warp " << warped);
                make(40, 30);
                types(type, (type + 5) % kWaveTextureCount);
                m->value[kSlotTextureType] = texture;
                m->value[kSlotParametric] = warped;
                m->value[kSlotTurbulence] = warped ? 60 : 0;
                m->value[kSlotTurbulenceType] = 5;  // a random type
                m->value[kSlotPolarPixel] = warped;
                m->value[kSlotBanding] = 0;
                start();
                paintPicture();
                ASSERT_TRUE(allAnimated());
            }
        }
    }
}

// PEL sizes 1 without Polar Pixel alternate the two types pixel by pixel; plain rings show the
// picture upside down. Types 9 (x) and 10 (y) without warps show the coordinates themselves.
TEST_F(WaveTest, PelSizeOneIsAPixelCheckerboard) {
    types(9, 10);
    m->value[kSlotFolding] = 0;
    start();
    paintPicture();
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const int32_t py = 47 - y;  // the row the ring took its value from
            const int32_t want = (x + py) % 2 != 0 ? x : py;
            ASSERT_EQ(pixel(x, y), 10 + want) << x << "," << y;
        }
    }
}

// 640 x 480 with one tile: two rings a call, 240 rings, 120 painting calls.
TEST_F(WaveTest, FullSurfaceFinishesAfterOneHundredTwentyCalls) {
    make(640, 480);
    types(11, 9);
    m->value[kDurationSlot] = 0;
    start();
    EXPECT_EQ(paintPicture(), 120);
    EXPECT_TRUE(allAnimated());
}

// Folded rings take their top edge from the bottom row one pixel to the left: on the second ring
// of a call, row 1 from x = 0 on holds the bottom row of that ring from x = 1 on (but where the
// ring's left column and the right-edge copy are painted after it, at x = 1 and x = 61).
TEST_F(WaveTest, FoldedTopEdgeIsTheBottomRowMovedLeft) {
    types(11, 9);
    m->value[kSlotFolding] = 2;
    start();
    draw();
    for (int32_t x = 0; x <= 60; ++x) {
        if (x == 1)
            continue;
        EXPECT_EQ(pixel(x, 1), pixel(x + 1, 46)) << x;
    }
}

// The noise library is the framework's: two instances share it, and the second start's tables
// are what both use.
TEST_F(WaveTest, InstancesShareTheNoiseLibrary) {
    start();
    ModuleInstance* second = addModuleInstance(fw, kModuleWave);
    ASSERT_EQ(second->entries.DoPreInitialize(second), 0);
    second->entries.DoInitialize(second);
    EXPECT_EQ(static_cast<WaveState*>(second->state)->noise, state().noise);
    EXPECT_EQ(state().noise, fw.waveNoise.get());
    second->entries.DoClose(second);
}

TEST_F(WaveTest, TinySurfacesPaintWithoutFault) {
    struct Size {
        int32_t w, h;
    };
    for (const Size& sz : {Size{1, 1}, Size{1, 5}, Size{7, 1}, Size{2, 2}}) {
        for (int32_t symmetry : {0, 2}) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " symmetry " << symmetry);
            make(sz.w, sz.h);
            m->value[kSlotFolding] = symmetry;
            m->value[kSlotParametric] = 1;
            m->value[kSlotPolarPixel] = 1;
            m->value[kSlotTurbulence] = 100;
            m->value[kSlotTurbulenceType] = 3;
            start();
            paintPicture();
            EXPECT_TRUE(allAnimated());
        }
    }
}

TEST(WaveNoise, CosineTextureIsTheMeanOfItsOctaves) {
    Framework fw;
    seedRandom(fw, 2);
    WaveNoise noise;
    fillNoiseFrequencies(fw, noise, NoiseKind::random);
    setOctaveCount(noise, 2);
    setOctaveCount(noise, 50);  // ignored
    EXPECT_EQ(noise.octaveCount, 2);
    float lowest = 3.0f, highest = 0.0f;
    for (int i = 0; i < 500; ++i) {
        const float x = float(i) * 7.3f, y = float(i) * 3.1f;
        float want = 0.0f;
        for (int k = 0; k < 2; ++k) {
            const NoiseFrequency& f = noise.frequencies[size_t(k)];
            want += std::fabs(std::cos(f.fy * y) + 1.0f + std::cos(f.fx * x));
        }
        const float v = cosineTexture(noise, x, y, 0.0f);
        ASSERT_NEAR(v, want / 2.0f, 1e-5f) << i;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, 3.0f);
}

// The spline's weights sum to 1 (a constant table gives that constant everywhere), and the noise
// runs on without a jump across the lattice lines.
TEST(WaveNoise, SplineNoiseIsAContinuousBlendOfTheTable) {
    Framework fw;
    seedRandom(fw, 4);
    WaveNoise noise;
    noise.table.fill(0.25f);
    for (double c : {0.0, 0.5, 3.25, 17.9, 400.01})
        EXPECT_NEAR(splineNoise(noise, c, 2.0 * c, -c), 0.25, 1e-6) << c;

    fillNoiseTable(fw, noise, NoiseKind::random);
    for (double lattice : {1.0, 2.0, 7.0, 30.0}) {
        const double a = splineNoise(noise, lattice - 1e-6, 0.5, 0.0);
        const double b = splineNoise(noise, lattice + 1e-6, 0.5, 0.0);
        EXPECT_NEAR(a, b, 1e-3 * std::fabs(a)) << lattice;
    }
    EXPECT_NEAR(splineNoise(noise, -3.7, 1.0, 0.0), splineNoise(noise, 3.7, 1.0, 0.0), 1e-20);
}

}  // namespace
}  // namespace vivix
