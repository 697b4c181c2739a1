/*
 * Runs a Bezier instance frame by frame on a virtual clock and checks both the state it keeps and
 * the pixels it leaves. Each test sets controls first, then calls start(), which takes them over,
 * then DoDrawFrame as often as needed; some go on to DoClose to see what happens to the trail. Lit
 * pixels, those with a value other than 0, serve as the measure of what was drawn and what was
 * erased. Time moves only when a test advances the clock, so frame counts and restarts are exact.
 */
#include "modules/vector/bezier.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace bezier;

// A framework on a virtual clock with one Bezier instance drawing on a small surface.
struct BezierTest : ::testing::Test, test::ModuleEnv {
    BezierTest() : ModuleEnv(kModuleBezier, 7) {}
    void SetUp() override { make(160, 120); }
    // Dereferences m->state without a check, so call it only after start().
    BezierState& state() { return *static_cast<BezierState*>(m->state); }
    size_t litPixels() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
};

TEST_F(BezierTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Bezier");
    EXPECT_STREQ(m->controlName[kSlotBeziers], "Beziers");
    EXPECT_EQ(m->value[kSlotWidth], 12);
    EXPECT_EQ(m->value[kSymmetrySlot], 10);
    EXPECT_EQ(m->storeIndex[kSlotXCenter], -1);
    EXPECT_EQ(m->minimum[kStrengthSlot], -10);
    EXPECT_EQ(m->value[kDrawStopSlot], 100);
    EXPECT_FALSE(m->animatable[kSlotBeziers]);
    EXPECT_TRUE(m->animatable[kSweepSlot]);
}

// With one copy and no tiling the frame is exactly the curves through points 0..3, 2..5, ...
TEST_F(BezierTest, CurveCountFollowsBeziers) {
    for (int beziers : {1, 2, 3}) {
        SCOPED_TRACE(beziers);
        // The default Trail Length never erases, so the curves of the pass before would still be
        // here and spoil the exact pixel comparison.
        initSurface(surface, 160, 120);
        m->value[kSlotBeziers] = beziers;
        m->value[kSymmetrySlot] = 1;
        m->value[kSlotWidth] = 1;
        start();
        EXPECT_EQ(state().pointCount, 2 * beziers + 4);
        ASSERT_EQ(m->entries.DoDrawFrame(m), 0);

        Surface expected;
        initSurface(expected, 160, 120);
        DrawContext edc;
        initDrawContext(edc, expected);
        // A new figure's colour goes from 0 to 1 in its first frame, hence palette entry 1 for the
        // reference pen.
        DrawObject pen = createPen(edc, PenStyle::Solid, 1, paletteIndex(1));
        selectObject(edc, pen);
        int curves = 0;
        // Neighbouring curves share two points, so i steps by 2: Beziers 1 and 2 both give one
        // curve (i = 0), and 3 gives two (i = 0 and 2). The points are read after the frame, so
        // they must be the positions it drew.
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
    m->value[kSlotTrailLength] = 1;  // erased 3 frames after drawing
    start();
    EXPECT_EQ(state().trail.length, 3);
    // Far more frames than the trail's 3, so erasing runs alongside drawing many times before the
    // close.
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
        // A later curve may recolour a lit pixel but not blacken it, so the count can stay level
        // or grow; a drop would mean something was erased.
        EXPECT_GE(litPixels(), lit);  // palette colours are never black
        lit = litPixels();
    }
    m->entries.DoClose(m);
    // The second run needs a short trail, because a full one is kept at any close and would not
    // show what shutdown changes.
    m->value[kSlotTrailLength] = 1;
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
    // One step per frame from 0 reaches 235, the top; the next frame already steps back to 234
    // without showing 235 twice.
    for (int i = 0; i < 235; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 235);
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 234);
}

TEST_F(BezierTest, PointsBounceOffTheMargin) {
    m->value[kSlotBeziers] = 1;
    start();
    BezierState& s = state();
    // One step of 4 would reach xMax + 2 and yMin - 3. Such a move is not made at all: the
    // coordinate stays for that frame and only its direction flips, each axis on its own.
    s.points[0] = {s.xMax - 2, s.yMin + 1};
    s.velocities[0] = {1, -1};
    m->entries.DoDrawFrame(m);  // speed 4: both moves would leave the margin
    EXPECT_EQ(s.points[0].x, s.xMax - 2);
    EXPECT_EQ(s.points[0].y, s.yMin + 1);
    EXPECT_EQ(s.velocities[0].x, -1);
    EXPECT_EQ(s.velocities[0].y, 1);
    // Now the turned directions apply with the full step: xMax - 2 - 4 and yMin + 1 + 4.
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(s.points[0].x, s.xMax - 6);
    EXPECT_EQ(s.points[0].y, s.yMin + 5);
}

TEST_F(BezierTest, TileTypeOneOnASingleTileDrawsNothing) {
    m->value[kTileTypeSlot] = 1;
    start();
    for (int i = 0; i < 10; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(litPixels(), 0u);
}

TEST_F(BezierTest, OutsideTheDrawWindowNothingMoves) {
    m->value[kDrawStartSlot] = 100;  // only when the shared level is exactly 100
    m->value[kDrawStopSlot] = 100;
    start();
    const BezierPoint first = state().points[0];
    int skipped = 0;
    for (int i = 0; i < 5; ++i) {
        // A skipped frame reports kFrameDone instead of 0 and must leave colour, points and
        // surface as they were.
        if (m->entries.DoDrawFrame(m) == kFrameDone)
            ++skipped;
    }
    EXPECT_EQ(skipped, 5);
    EXPECT_EQ(state().colour, 0);
    EXPECT_EQ(state().points[0].x, first.x);
    EXPECT_EQ(litPixels(), 0u);
}

// A Trail Length driven past its range (a damaged display): below 1 each frame is erased right
// after it is drawn; far above, nothing is ever erased.
TEST_F(BezierTest, TrailLengthDrivenPastItsRange) {
    struct Case {
        int32_t trail;
        bool litAfterClose;
    };
    for (const Case c : {Case{-5, false}, Case{2000000000, true}}) {
        SCOPED_TRACE(c.trail);
        initSurface(surface, 160, 120);
        m->value[kSlotTrailLength] = c.trail;
        start();
        for (int i = 0; i < 10; ++i)
            m->entries.DoDrawFrame(m);
        // Checked before and after the close: at -5 the surface is black without help from the
        // flush, and at two billion the flush must leave the pixels alone.
        EXPECT_EQ(litPixels() > 0, c.litAfterClose);
        m->entries.DoClose(m);
        EXPECT_EQ(litPixels() > 0, c.litAfterClose);
    }
}

TEST_F(BezierTest, RestartsAfterDuration) {
    m->value[kDurationSlot] = 2;
    m->value[kSlotTrailLength] = 1;
    start();
    for (int i = 0; i < 5; ++i)
        m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colour, 5);
    // The clock stood still during the five frames, so this jump of 2001 ms alone passes the
    // Duration of 2 seconds.
    advanceClock(clock, 2001);
    m->entries.DoDrawFrame(m);  // flush, then a new figure
    EXPECT_EQ(state().colour, 0);
    EXPECT_EQ(state().trail.framesDrawn, 0);
    EXPECT_EQ(litPixels(), 0u);
}

}  // namespace
}  // namespace vivix
