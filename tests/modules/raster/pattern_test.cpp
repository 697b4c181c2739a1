#include "modules/raster/pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"

namespace vivix {
namespace {

using namespace pattern;

// A framework on a virtual clock with one Pattern instance on a surface of the asked size.
struct PatternTest : ::testing::Test, test::ModuleEnv {
    PatternTest() : ModuleEnv(kModulePattern, 11) {}
    void SetUp() override { make(80, 60); }
    PatternState& state() { return *static_cast<PatternState*>(m->state); }
    int32_t draw() { return m->entries.DoDrawFrame(m); }
    // Paints until the call that finds the picture complete (and puts the ring back to the whole
    // surface for the next pattern); the number of calls that painted rings.
    int paintPicture() {
        const RingRect whole{0, 0, state().maxX, state().maxY};
        for (int calls = 0; calls < 1000; ++calls) {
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
    size_t unpainted() const {
        return size_t(std::count(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)));
    }
    // Every pixel shows one of the 236 animated entries.
    bool allAnimated() const {
        return std::all_of(surface.pixels.begin(), surface.pixels.end(),
                           [](uint8_t p) { return p >= 10 && p <= 245; });
    }
};

TEST_F(PatternTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Pattern");
    EXPECT_STREQ(m->controlName[kSlotTurbulenceType], "Turbulence Type");
    EXPECT_STREQ(m->controlName[kSlotDensity], "Pattern Density");
    EXPECT_EQ(m->value[kSlotType], 21);
    EXPECT_EQ(m->storeIndex[kSlotParametric], 8);
    EXPECT_EQ(m->storeIndex[kDurationSlot], 3);
    EXPECT_EQ(m->storeIndex[kDrawStartSlot], -1);
    EXPECT_EQ(m->minimum[kDurationSlot], 0);
    EXPECT_EQ(m->rangeHi[kSlotBanding], 1000);
    EXPECT_FALSE(m->declared[13]);
    for (int slot = 0; slot < 32; ++slot) {
        const bool live = slot == kSlotFolding || slot == kXTilingSlot || slot == kYTilingSlot ||
                          slot == kSlotDiffuse;
        EXPECT_EQ(bool(m->animatable[slot]), live) << slot;
    }
}

// "Type" 21 picks a random function and a random component count 1..Waves for every pattern;
// a fixed type keeps both.
TEST_F(PatternTest, TypeTwentyOneChoosesTypeAndWavesAtRandom) {
    m->value[kSlotWaves] = 5;
    start();
    std::set<int32_t> types, waves;
    for (int i = 0; i < 400; ++i) {
        m->entries.DoInitialize(m);
        types.insert(state().patternType);
        waves.insert(state().waves);
    }
    EXPECT_EQ(types.size(), 21u);
    EXPECT_EQ(*types.begin(), 0);
    EXPECT_EQ(*types.rbegin(), 20);
    EXPECT_EQ(waves, (std::set<int32_t>{1, 2, 3, 4, 5}));

    m->value[kSlotType] = 7;
    m->entries.DoInitialize(m);
    EXPECT_EQ(state().patternType, 7);
    EXPECT_EQ(state().waves, 5);
    EXPECT_EQ(state().patternFunction, patternFunctionOf(7));
}

TEST_F(PatternTest, BandWidthFromBanding) {
    m->value[kSlotBanding] = 1000;
    start();
    EXPECT_EQ(state().band, 22048);

    m->value[kSlotBanding] = 0;  // a random width 2049..22048
    std::set<int32_t> bands;
    for (int i = 0; i < 50; ++i) {
        m->entries.DoInitialize(m);
        EXPECT_GE(state().band, 2049);
        EXPECT_LE(state().band, 22048);
        bands.insert(state().band);
    }
    EXPECT_GT(bands.size(), 40u);
}

TEST_F(PatternTest, TurbulenceIsUsedAsAsked) {
    struct Case {
        int32_t turbulence;
        int lowest, highest;  // patterns out of 300 that use it
    };
    for (const Case& c : {Case{0, 0, 0}, Case{50, 300, 300}, Case{100, 60, 140}}) {
        SCOPED_TRACE(c.turbulence);
        m->value[kSlotTurbulence] = c.turbulence;
        m->value[kSlotTurbulenceType] = 2;
        if (!m->state)
            start();
        int on = 0;
        for (int i = 0; i < 300; ++i) {
            m->entries.DoInitialize(m);
            on += state().turbulenceOn;
        }
        EXPECT_GE(on, c.lowest);
        EXPECT_LE(on, c.highest);
        if (c.turbulence == 50) {
            EXPECT_FLOAT_EQ(state().warp.turbulenceScale, 0.5f * 50000.0f);
        }
    }
}

// Folding is doubled when a pattern starts, but a driven Folding is taken as it is evaluated.
TEST_F(PatternTest, FoldingDoubledAtStartButNotWhenDriven) {
    m->value[kSlotFolding] = 5;
    start();
    EXPECT_EQ(state().fold, 10);

    m->source[kSlotFolding] = kSourceOscillate;
    m->rangeLo[kSlotFolding] = 7;
    m->rangeHi[kSlotFolding] = 7;
    m->entries.DoInitialize(m);
    EXPECT_EQ(m->value[kSlotFolding], 7);
    EXPECT_EQ(state().fold, 14);
    draw();
    EXPECT_EQ(state().fold, 7);
}

TEST_F(PatternTest, DiffusedPicturesStayInThePalette) {
    m->value[kSlotDiffuse] = 64;
    start();
    paintPicture();
    EXPECT_EQ(unpainted(), 0u);
    EXPECT_TRUE(allAnimated());
    EXPECT_GT(std::count(surface.pixels.begin(), surface.pixels.end(), uint8_t(245)), 0);
}

// One tile whose rule hides tile (0, 0): nothing is ever painted, and a new pattern is made
// every Duration seconds.
TEST_F(PatternTest, HiddenSingleTilePaintsNothing) {
    m->value[kTileTypeSlot] = 1;
    m->value[kDurationSlot] = 2;
    start();
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(state().nextStart, tickCount(clock) + 2000);
    EXPECT_EQ(draw(), kFrameDone);
    advanceClock(clock, 1999);
    EXPECT_EQ(draw(), kFrameDone);
    advanceClock(clock, 1);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(state().nextStart, tickCount(clock) + 2000);
    EXPECT_EQ(unpainted(), surface.pixels.size());
}

// 640 x 480 with one tile: three rings a call, 240 rings, 80 painting calls; the 81st call
// finds the picture done, and with Duration 0 the 82nd paints the next one.
TEST_F(PatternTest, FullSurfaceFinishesAfterEightyCalls) {
    make(640, 480);
    m->value[kDurationSlot] = 0;
    start();
    for (int i = 0; i < 79; ++i)
        ASSERT_EQ(draw(), 0);
    EXPECT_GT(unpainted(), 0u);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(unpainted(), 0u);
    EXPECT_TRUE(allAnimated());
    EXPECT_EQ(state().ring.top, 240);

    const std::vector<uint8_t> finished = surface.pixels;
    EXPECT_EQ(draw(), 0);  // complete: the next pattern is prepared, nothing painted
    EXPECT_EQ(surface.pixels, finished);
    EXPECT_EQ(state().ring, (RingRect{0, 0, 639, 479}));
    EXPECT_EQ(draw(), 0);
    EXPECT_NE(surface.pixels, finished);
    EXPECT_EQ(state().ring, (RingRect{3, 3, 636, 476}));
}

// Plain rings show the pattern mirrored top-to-bottom: row y of the picture is F(x, maxY - y).
TEST_F(PatternTest, PlainPictureIsThePatternUpsideDown) {
    m->value[kSlotType] = 0;
    start();
    PatternState copy;
    copy.columnTable.reset(new int32_t[81]);
    copy.rowTable.reset(new int32_t[61]);
    std::copy(state().columnTable.get(), state().columnTable.get() + 81, copy.columnTable.get());
    std::copy(state().rowTable.get(), state().rowTable.get() + 61, copy.rowTable.get());
    copy.maxX = 79;
    copy.maxY = 59;
    copy.shift = state().shift;
    paintPicture();
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 80; ++x)
            ASSERT_EQ(pixel(x, y), 10 + patternFunctionOf(0)(copy, x, 59 - y)) << x << "," << y;
}

// X Tiling 3, Y Tiling 2: the rings are painted in the first drawn tile and copied into the
// others, mirrored where the tile type says.
TEST_F(PatternTest, TilesAreCopiesOfTheFirstMirroredByTheTileType) {
    struct Tile {
        bool drawn, leftRight, topBottom;
    };
    struct Case {
        int32_t tileType, folding, diffuse;
        int32_t first;     // column of the first drawn tile (row 0)
        Tile tiles[2][3];  // [row][column], relative to the first drawn tile
    };
    const Tile P{true, false, false}, LR{true, true, false}, TB{true, false, true},
        BOTH{true, true, true}, HIDDEN{false, false, false};
    const Case cases[] = {
        {0, 0, 0, 0, {{P, LR, P}, {TB, BOTH, TB}}},
        {0, 3, 20, 0, {{P, LR, P}, {TB, BOTH, TB}}},
        {1, 0, 0, 1, {{HIDDEN, P, HIDDEN}, {TB, HIDDEN, TB}}},
        {4, 2, 0, 0, {{P, P, P}, {TB, TB, TB}}},
        {5, 0, 0, 0, {{P, LR, P}, {P, LR, P}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.tileType << " folding " << c.folding);
        make(96, 64);  // 32 x 32 tiles
        m->value[kXTilingSlot] = 3;
        m->value[kYTilingSlot] = 2;
        m->value[kTileTypeSlot] = c.tileType;
        m->value[kSlotFolding] = c.folding;
        m->value[kSlotDiffuse] = c.diffuse;
        start();
        paintPicture();
        const int32_t fx = 32 * c.first;
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Tile& t = c.tiles[row][col];
                for (int32_t y = 0; y < 32; ++y) {
                    for (int32_t x = 0; x < 32; ++x) {
                        const uint8_t got = pixel(32 * col + x, 32 * row + y);
                        if (!t.drawn) {
                            ASSERT_EQ(got, 0) << col << "," << row;
                            continue;
                        }
                        const uint8_t want =
                            pixel(fx + (t.leftRight ? 31 - x : x), t.topBottom ? 31 - y : y);
                        // A folded outer ring's bottom-right pixel takes the left column's
                        // pixel one row down, in the tile below, not yet painted.
                        const bool corner = c.folding != 0 && x == (t.leftRight ? 0 : 31) &&
                                            y == (t.topBottom ? 0 : 31);
                        if (!corner) {
                            ASSERT_NE(got, 0) << col << "," << row << " at " << x << "," << y;
                        }
                        ASSERT_EQ(got, want)
                            << "tile " << col << "," << row << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// Every pattern function, warped or not, and even with a zero turbulence scale, paints palette
// indices 0..235 only.
TEST_F(PatternTest, EveryFunctionAndWarpStaysInThePalette) {
    make(40, 30);
    start();
    for (int32_t type = 0; type < 21; ++type) {
        for (int32_t turbulence = -1; turbulence < 5; ++turbulence) {
            for (int32_t parametric = 0; parametric < 2; ++parametric) {
                for (bool zeroScale : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "type " << type << " turbulence " << turbulence
                                 << " parametric " << parametric << " zero " << zeroScale);
                    initSurface(surface, 40, 30);
                    m->value[kSlotType] = type;
                    m->value[kSlotParametric] = parametric;
                    m->value[kSlotTurbulence] = turbulence < 0 ? 0 : 60;
                    m->value[kSlotTurbulenceType] = std::max(turbulence, 0);
                    m->value[kDurationSlot] = 0;
                    m->entries.DoInitialize(m);
                    EXPECT_EQ(state().turbulenceOn, turbulence < 0 ? 0 : 1);
                    if (zeroScale)
                        state().warp.turbulenceScale = 0.0f;
                    for (int i = 0; i < 5; ++i)
                        draw();
                    ASSERT_EQ(unpainted(), 0u);
                    ASSERT_TRUE(allAnimated());
                }
            }
        }
    }
}

// Surfaces one pixel wide or high (maxX or maxY 0) still make and paint whole pictures.
TEST_F(PatternTest, TinySurfacesPaintWithoutFault) {
    struct Size {
        int32_t w, h;
    };
    for (const Size& sz : {Size{1, 1}, Size{1, 5}, Size{7, 1}, Size{2, 2}}) {
        for (int32_t folding : {0, 2}) {
            SCOPED_TRACE(testing::Message() << sz.w << "x" << sz.h << " folding " << folding);
            make(sz.w, sz.h);
            m->value[kSlotFolding] = folding;
            m->value[kSlotParametric] = 1;
            m->value[kSlotTurbulence] = 50;
            m->value[kSlotTurbulenceType] = 3;
            start();
            paintPicture();
            EXPECT_EQ(unpainted(), 0u);
            EXPECT_TRUE(allAnimated());
        }
    }
}

TEST_F(PatternTest, EmptySurfaceGetsNoBuffersAndDrawsNothing) {
    make(0, 0);
    start();
    EXPECT_EQ(m->state, nullptr);
    EXPECT_EQ(problems, std::vector<std::string>{"Pattern: Could not allocate buffers"});
    EXPECT_EQ(draw(), kFrameDone);
}

}  // namespace
}  // namespace vivix

namespace vivix {
namespace {

// Tables with C[x] = 64 x and R[y] = 640 y on an 8 x 4 surface, so that (v >> 6) of a sum reads
// x + 10 y of the cell it was taken at: A at (x, y), M1 at (7 - x, 3 - y), M2 at (x, 3 - y),
// M3 at (7 - x, y).
TEST(PatternFunctions, CombineTheTablesAsEachTypeSays) {
    PatternState s;
    s.columnTable.reset(new int32_t[9]());
    s.rowTable.reset(new int32_t[5]());
    for (int x = 0; x < 8; ++x)
        s.columnTable[x] = 64 * x;
    for (int y = 0; y < 4; ++y)
        s.rowTable[y] = 640 * y;
    s.maxX = 7;
    s.maxY = 3;
    s.waves = 1;
    s.band = 700;
    struct Case {
        int32_t type, x, y, want;
    };
    const Case cases[] = {
        {0, 2, 1, 12},  {3, 2, 1, 12},  {1, 0, 0, 0},   {1, 1, 1, 26},  // 704 / 700 = 1: M1
        {9, 0, 0, 0},   {9, 1, 0, 36},  {9, 1, 1, 21},  {9, 2, 1, 15},  // by (x + y) AND 3
        {10, 1, 0, 1},  {10, 0, 0, 37},                                 // odd: A, even: M1
        {11, 3, 0, 2},  {12, 1, 0, 5},  {13, 5, 2, 18}, {14, 1, 1, 11},
        {18, 1, 0, 0},  {18, 2, 0, 70},  // shift 7, then 5
        {19, 1, 0, 12}, {19, 0, 0, 44},
    };
    for (const Case& c : cases) {
        s.shift = 6;
        EXPECT_EQ(patternFunctionOf(c.type)(s, c.x, c.y), c.want)
            << "type " << c.type << " at " << c.x << "," << c.y;
    }
}

}  // namespace
}  // namespace vivix
