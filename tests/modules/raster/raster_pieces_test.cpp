#include <gtest/gtest.h>

#include <vector>

#include "framework/framework.h"
#include "framework/random.h"
#include "modules/raster/coordinate_warp.h"
#include "modules/raster/diffusion.h"
#include "modules/raster/inward_rings.h"
#include "modules/raster/line_images.h"
#include "modules/raster/ring_edges.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

TEST(RasterDiffusion, AddsBoundedNoiseToEveryStrideSample) {
    Framework fw, twin;
    seedRandom(fw, 5);
    seedRandom(twin, 5);
    std::vector<uint8_t> samples(16, 7);
    for (int i = 0; i < 4; ++i)
        samples[size_t(4 * i)] = uint8_t(std::vector<int>{0, 172, 200, 235}[size_t(i)]);
    const std::vector<uint8_t> before = samples;

    diffuseSamples(fw, samples.data(), 4, 4, 0);  // amount 0: nothing, and nothing drawn
    EXPECT_EQ(samples, before);
    EXPECT_EQ(nextRandom(fw), nextRandom(twin));

    diffuseSamples(fw, samples.data(), 4, 4, 64);
    for (int i = 0; i < 16; ++i) {
        if (i % 4) {
            EXPECT_EQ(samples[size_t(i)], 7) << i;  // between the samples: untouched
            continue;
        }
        const int want = before[size_t(i)] + nextRandom(twin) % 64;
        EXPECT_EQ(samples[size_t(i)], want >= 236 ? 235 : want) << i;
        EXPECT_LE(samples[size_t(i)], 235);
    }
}

TEST(RasterWarp, ParametricWarpGivesDirectionAndDistance) {
    WarpParams p;
    p.centreX = 10;
    p.centreY = 10;
    p.spanX = 100;
    p.spanY = 15;
    struct Case {
        float turnX, turnY;
        int32_t x, y, wantX, wantY;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 20, 10, 31, 10},  // straight along the x weight: t = 1
        {1.0f, 0.0f, 10, 30, 0, 5},    // across it: t = 0; distance 20 mod 15
        {0.0f, 1.0f, 10, 30, 31, 5},  {-1.0f, 0.0f, 0, 10, 31, 10},  // |t|
        {1.0f, 1.0f, 10, 10, 0, 0},                                  // the centre itself
    };
    for (const Case& c : cases) {
        p.turnX = c.turnX;
        p.turnY = c.turnY;
        int32_t x = c.x, y = c.y;
        parametricWarp(p, x, y);
        EXPECT_EQ(x, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << c.x << "," << c.y;
    }
}

// Modes 0, 1, 2 and 4 pull a coordinate toward the origin by at most its own size; mode 3 lands
// inside the spans; other modes change nothing. A zero scale (turbulence drawn as exactly 1)
// keeps every mode inside those bounds.
TEST(RasterWarp, TurbulenceStaysInBoundsInEveryModeEvenWithAZeroScale) {
    std::vector<int32_t> columns(200), rows(150);
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i] = int32_t(i * 97 % 16383);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int32_t(i * 131 % 16383);
    WarpParams p;
    p.spanX = 199;
    p.spanY = 149;
    p.columnTable = columns.data();
    p.rowTable = rows.data();
    bool moved[6] = {};
    for (float scale : {30000.0f, 300.0f, 1e-30f, 0.0f}) {
        p.turbulenceScale = scale;
        for (int32_t mode = 0; mode < 6; ++mode) {
            for (int32_t y0 = 0; y0 < 150; y0 += 7) {
                for (int32_t x0 = 0; x0 < 200; x0 += 9) {
                    int32_t x = x0, y = y0;
                    turbulenceWarp(p, x, y, mode);
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " scale " << scale
                                                    << " at " << x0 << "," << y0);
                    if (mode == 3) {
                        ASSERT_TRUE(x >= 0 && x < p.spanX && y >= 0 && y < p.spanY);
                    } else {
                        ASSERT_TRUE(x >= 0 && x <= x0 && y >= 0 && y <= y0);
                        if (mode == 5) {
                            ASSERT_TRUE(x == x0 && y == y0);
                        }
                    }
                    moved[mode] = moved[mode] || x != x0 || y != y0;
                }
            }
        }
    }
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_TRUE(moved[mode]) << mode;
}

TEST(RasterWarp, TurbulenceStartFollowsTheStrength) {
    Framework fw;
    seedRandom(fw, 3);
    WarpParams p;
    int32_t type = 1;
    EXPECT_EQ(startTurbulence(fw, 0.0f, type, p), 0);
    EXPECT_FLOAT_EQ(p.turbulenceScale, 30000.0f);
    EXPECT_EQ(startTurbulence(fw, 0.25f, type, p), 1);
    EXPECT_FLOAT_EQ(p.turbulenceScale, 0.75f * 30000.0f);
    type = 5;  // a random type 0..4
    startTurbulence(fw, 0.25f, type, p);
    EXPECT_GE(type, 0);
    EXPECT_LE(type, 4);
    EXPECT_FLOAT_EQ(p.turbulenceScale, 0.75f * turbulenceFactor(type));
}

TEST(RasterRings, InwardStepMovesToTheFirstDrawnTile) {
    struct Case {
        int32_t xTiles, yTiles, tileType;
        RingRect want;
    };
    const RingRect surface{6, 6, 633, 473};
    const Case cases[] = {
        {1, 1, 0, {6, 6, 633, 473}},   {3, 2, 0, {2, 3, 211, 236}},
        {3, 2, 1, {215, 3, 424, 236}},  // tile (1, 0)
        {1, 2, 1, {6, 243, 633, 476}},  // tile (0, 1)
        {1, 1, 1, {634, 6, 633, 473}},  // no tile is drawn: empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xTiles << "x" << c.yTiles << " type " << c.tileType);
        const InwardStep s = beginInwardStep(surface, 640, 480, c.xTiles, c.yTiles, c.tileType);
        EXPECT_EQ(s.ring, c.want);
        EXPECT_EQ(s.grid.tileWidth, 640 / c.xTiles);
        EXPECT_EQ(s.tileRing,
                  (RingRect{6 / c.xTiles, 6 / c.yTiles, 633 / c.xTiles, 473 / c.yTiles}));
    }
    EXPECT_EQ(advanceSurfaceRing(surface, 3, 3, 2), (RingRect{15, 12, 624, 467}));
}

// A surface with one instance-like holder for painting rings directly.
struct RingEdgesTest : ::testing::Test {
    Surface surface;
    DrawContext dc;
    Framework fw;
    ModuleInstance m;
    LineImages lines;

    void SetUp() override {
        initSurface(surface, 8, 6);
        initDrawContext(dc, surface);
        seedRandom(fw, 1);
        m.dc = &dc;
        m.framework = &fw;
        ASSERT_TRUE(initLineImages(lines, 8, 6));
    }
    uint8_t at(int32_t x, int32_t y) const { return surface.pixels[size_t(y * 8 + x)]; }
};

// F(x, y) = 10 y + x: every value tells where it was sampled.
uint8_t where(void*, int32_t x, int32_t y) {
    return uint8_t(10 * y + x);
}

FoldedEdgeCopies patternCopies(int32_t, int32_t) {
    return {.topSourceDx = 1, .topTargetDx = 0, .rightSourceDx = 0, .rightSourceDy = 1};
}

TEST_F(RingEdgesTest, PlainRingShowsThePatternMirroredTopToBottom) {
    const RingRect r{1, 1, 6, 4};
    paintRingEdges(m, r, {where, nullptr}, 0, 0, lines, patternCopies);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const bool onRing =
                x >= 1 && x <= 6 && y >= 1 && y <= 4 && (x == 1 || x == 6 || y == 1 || y == 4);
            EXPECT_EQ(at(x, y), onRing ? 10 + where(nullptr, x, 1 + 4 - y) : 0) << x << "," << y;
        }
    }
}

// Ring 0..6 x 0..4 folded twice: segments of 4 and 3 samples from the run F(0..4, 0), laid
// out forwards and back, the top row copied from the bottom one pixel on, the right column from
// the left one pixel down. Pixels the copies take from past the ring keep what was there.
TEST_F(RingEdgesTest, FoldedRingLaysTheSamplesOutForwardsAndBack) {
    std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(99));
    paintRingEdges(m, {0, 0, 6, 4}, {where, nullptr}, 2, 0, lines, patternCopies);
    auto f = [](int k) { return uint8_t(10 + k); };  // slot of F(k, 0)
    const uint8_t bottom[7] = {f(0), f(1), f(2), f(3), f(4), f(3), f(2)};
    const uint8_t top[7] = {f(1), f(2), f(3), f(4), f(3), f(2), 99};  // (x, 0) <- (x + 1, 4)
    const uint8_t left[5] = {f(2), f(3), f(2), f(1), f(0)};           // rows 0..4
    const uint8_t right[5] = {f(3), f(2), f(1), f(0), 99};            // (6, y) <- (0, y + 1)
    // The column and the right-edge copy come last and own the corners.
    for (int32_t x = 1; x < 6; ++x) {
        EXPECT_EQ(at(x, 4), bottom[x]) << x;
        EXPECT_EQ(at(x, 0), top[x]) << x;
    }
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(at(0, y), left[y]) << y;
        EXPECT_EQ(at(6, y), right[y]) << y;
    }
    EXPECT_EQ(at(7, 4), 99);  // outside the ring: untouched
    EXPECT_EQ(at(3, 2), 99);
}

TEST(RasterLines, ColumnSamplesLandBottomUpAndEdgesPastTheSurfaceAreSkipped) {
    Surface surface;
    initSurface(surface, 4, 5);
    DrawContext dc;
    initDrawContext(dc, surface);
    LineImages lines;
    ASSERT_TRUE(initLineImages(lines, 4, 5));
    setColumnImage(lines);
    for (int i = 0; i < 5; ++i)
        lines.buffer[size_t(4 * i)] = uint8_t(100 + i);
    paintColumnImage(dc, lines, 2, 1, 3);  // samples 0..2 on rows 3, 2, 1
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(surface.pixels[size_t(y * 4 + 2)], y >= 1 && y <= 3 ? 110 + 3 - y : 0) << y;
    setRowImage(lines);
    paintRowImage(dc, lines, 2, 4, 4);  // two of the four pixels lie past the right edge
    EXPECT_EQ(surface.pixels[size_t(4 * 4 + 2)], 110);
    EXPECT_EQ(surface.pixels[size_t(4 * 4 + 3)], 10);

    // The whole image squeezed: every other sample of the four-sample row; the five column
    // samples into two rows, sample 0 at the bottom.
    setStretchBltMode(dc, StretchMode::ColorOnColor);
    for (int i = 0; i < 4; ++i)
        lines.buffer[size_t(i)] = uint8_t(50 + i);
    paintRowImageScaled(dc, lines, 0, 0, 2);
    EXPECT_EQ(surface.pixels[0], 60);
    EXPECT_EQ(surface.pixels[1], 62);
    setColumnImage(lines);
    for (int i = 0; i < 5; ++i)
        lines.buffer[size_t(4 * i)] = uint8_t(100 + i);
    paintColumnImageScaled(dc, lines, 0, 1, 2);  // rows 1, 2 take picture rows 0, 2
    EXPECT_EQ(surface.pixels[size_t(1 * 4)], 114);
    EXPECT_EQ(surface.pixels[size_t(2 * 4)], 112);

    EXPECT_FALSE(initLineImages(lines, 0, 5));
    EXPECT_FALSE(lines.ready);
}

}  // namespace
}  // namespace vivix
