#include "modules/vector/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

// A framework on a virtual clock with one Bezier instance drawing on a small surface.
struct BezierTest : ::testing::Test, test::ModuleEnv {
    BezierTest() : ModuleEnv(kModuleBezier, 7) {}
    void SetUp() override { make(160, 120); }
    BezierState& state() { return *static_cast<BezierState*>(m->state); }
    size_t litPixels() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
};

TEST_F(BezierTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Bezier");
    EXPECT_STREQ(m->controlName[0], "Beziers");
    EXPECT_EQ(m->value[3], 12);
    EXPECT_EQ(m->value[14], 10);
    EXPECT_EQ(m->storeIndex[5], -1);
    EXPECT_EQ(m->minimum[9], -10);
    EXPECT_EQ(m->value[31], 100);
    EXPECT_FALSE(m->animatable[0]);
    EXPECT_TRUE(m->animatable[15]);
}

// With one copy and no tiling the frame is exactly the curves through points 0..3, 2..5, ...
TEST_F(BezierTest, CurveCountFollowsBeziers) {
    for (int beziers : {1, 2, 3}) {
        SCOPED_TRACE(beziers);
        initSurface(surface, 160, 120);
        m->value[0] = beziers;
        m->value[14] = 1;
        m->value[3] = 1;
        start();
        EXPECT_EQ(state().pointCount, 2 * beziers + 4);
        ASSERT_EQ(m->entries.DoDrawFrame(m), 0);

        Surface expected;
        initSurface(expected, 160, 120);
        DrawContext edc;
        initDrawContext(edc, expected);
        DrawObject pen = createPen(edc, PenStyle::Solid, 1, paletteIndex(1));
        selectObject(edc, pen);
        int curves = 0;
        for (int i = 0; i < beziers; i += 2, ++curves) {
            Point p[4];
            for (int j = 0; j < 4; ++j)
                p[j] = {state().points[i + j].x, state().points[i + j].y};
            polyBezier(edc, p, 4);
        }
        EXPECT_EQ(curves, beziers == 3 ? 2 : 1);
        EXPECT_EQ(surface.pixels, expected.pixels);
        m->entries.DoClose(m);
    }
}

TEST_F(BezierTest, ShortTrailIsErasedCompletely) {
    m->value[2] = 1;  // erased 3 frames after drawing
    start();
    EXPECT_EQ(state().trailFrames, 3);
    for (int i = 0; i < 40; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_GT(litPixels(), 0u);
    m->entries.DoClose(m);  // the flush erases what is left of the trail
    EXPECT_EQ(litPixels(), 0u);
}

TEST_F(BezierTest, FullTrailIsNeverErasedAndShutdownKeepsIt) {
    start();  // Trail Length 100
    size_t lit = 0;
    for (int i = 0; i < 30; ++i) {
        m->entries.DoDrawFrame(m);
        EXPECT_GE(litPixels(), lit);  // palette colours are never black
        lit = litPixels();
    }
    m->entries.DoClose(m);
    m->value[2] = 1;
    start();
    for (int i = 0; i < 10; ++i)
        m->entries.DoDrawFrame(m);
    fw.running = false;  // shutting down: the trail stays
    const size_t before = litPixels();
    m->entries.DoClose(m);
    EXPECT_EQ(litPixels(), before);
    EXPECT_GT(before, 0u);
}

TEST_F(BezierTest, ColourWalksUpAndDown) {
    start();
    for (int i = 0; i < 235; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 235);
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 234);
}

TEST_F(BezierTest, PointsBounceOffTheMargin) {
    m->value[0] = 1;
    start();
    BezierState& s = state();
    s.points[0] = {s.xMax - 2, s.yMin + 1};
    s.velocities[0] = {1, -1};
    m->entries.DoDrawFrame(m);  // speed 4: both moves would leave the margin
    EXPECT_EQ(s.points[0].x, s.xMax - 2);
    EXPECT_EQ(s.points[0].y, s.yMin + 1);
    EXPECT_EQ(s.velocities[0].x, -1);
    EXPECT_EQ(s.velocities[0].y, 1);
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(s.points[0].x, s.xMax - 6);
    EXPECT_EQ(s.points[0].y, s.yMin + 5);
}

TEST_F(BezierTest, TileTypeOneOnASingleTileDrawsNothing) {
    m->value[12] = 1;
    start();
    for (int i = 0; i < 10; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(litPixels(), 0u);
}

TEST_F(BezierTest, OutsideTheDrawWindowNothingMoves) {
    m->value[30] = 100;  // only when the shared level is exactly 100
    m->value[31] = 100;
    start();
    const BezierPoint first = state().points[0];
    int skipped = 0;
    for (int i = 0; i < 5; ++i) {
        if (m->entries.DoDrawFrame(m) == 42)
            ++skipped;
    }
    EXPECT_EQ(skipped, 5);
    EXPECT_EQ(state().colour, 0);
    EXPECT_EQ(state().points[0].x, first.x);
    EXPECT_EQ(litPixels(), 0u);
}

TEST_F(BezierTest, RestartsAfterDuration) {
    m->value[8] = 2;
    m->value[2] = 1;
    start();
    for (int i = 0; i < 5; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 5);
    advanceClock(clock, 2001);
    m->entries.DoDrawFrame(m);  // flush, then a new figure
    EXPECT_EQ(state().colour, 0);
    EXPECT_EQ(state().filledFrames, 0);
    EXPECT_EQ(litPixels(), 0u);
}

}  // namespace
}  // namespace vivix
