#include "modules/vector/wander.h"

#include <gtest/gtest.h>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace wander;

// A framework on a virtual clock with one Wander instance drawing on a 320 x 240 surface.
struct WanderTest : ::testing::Test, test::ModuleEnv {
    WanderTest() : ModuleEnv(kModuleWander, 7) {}
    void SetUp() override { make(320, 240); }
    WanderState& state() { return *static_cast<WanderState*>(m->state); }
};

TEST_F(WanderTest, DeclaresItsControlsAndStartsInTheUpperLeftNinth) {
    EXPECT_STREQ(m->name, "Wander");
    EXPECT_STREQ(m->controlName[kPenRotationSlots[2]], "Rotation  (3)");
    EXPECT_EQ(m->value[kXTilingSlot], 2);
    EXPECT_EQ(m->value[kSymmetrySlot], 8);
    EXPECT_EQ(m->value[kPenTypeSlot], 6);
    EXPECT_EQ(m->storeIndex[kSweepSlot], 15);
    for (int slot : {0, 3, 4, 5, 6, 7, 8, 13, 16, 17, 18, 19})
        EXPECT_FALSE(m->declared[slot]) << slot;
    start();
    // One sixth to one third of the screen on each axis.
    EXPECT_GE(state().x, 53);
    EXPECT_LT(state().x, 106);
    EXPECT_GE(state().y, 40);
    EXPECT_LT(state().y, 80);
    EXPECT_EQ(state().prevX, state().x);
    EXPECT_EQ(state().pen.spacing, (5 + 5) / 3 + 3);
}

// A step past an edge puts the point on the edge (x may equal the width) and turns it back.
TEST_F(WanderTest, ClampsOnTheEdgesAndTurnsBack) {
    struct Case {
        IntPoint at, direction, after, directionAfter;
    };
    const Case kCases[] = {
        {{318, 100}, {5, 5}, {320, 105}, {-5, 5}},
        {{315, 100}, {5, 5}, {320, 105}, {5, 5}},
        {{100, 237}, {5, 5}, {105, 240}, {5, -5}},
        {{2, 3}, {-5, -5}, {0, 0}, {5, 5}},
    };
    start();
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        state().x = c.at.x;
        state().y = c.at.y;
        state().dx = c.direction.x;
        state().dy = c.direction.y;
        ASSERT_EQ(m->entries.DoDrawFrame(m), 0);
        EXPECT_EQ(state().prevX, c.at.x);
        EXPECT_EQ(state().x, c.after.x);
        EXPECT_EQ(state().y, c.after.y);
        EXPECT_EQ(state().dx, c.directionAfter.x);
        EXPECT_EQ(state().dy, c.directionAfter.y);
    }
}

// The default 2 x 2 tiling with Tile Type 0: the four tiles mirror one quarter-size picture and
// the figures in it are half their size. One stamp of an outlined square (4 sides, diameter 21,
// turned to angle 0: a diamond) at (100, 60) shows as diamonds of radius 10 (10.5 truncated) at
// (50, 30) and its mirror images in the other tiles (a stroke's walk visits its second end point
// only).
TEST_F(WanderTest, TwoByTwoTileTypeZeroMirrorsHalfSizeFigures) {
    m->value[kSymmetrySlot] = 1;
    m->value[kPenTypeSlot] = 2;
    m->value[kPenDiameterSlots[0]] = 21;
    for (int slot : kPenRotationSlots)
        m->value[slot] = 0;
    start();
    WanderState& s = state();
    s.pen.angle[0] = 0.0f;
    s.x = 100;  // one step of (1, 0): the stroke from (101, 60) back to (100, 60)
    s.y = 60;
    s.dx = 1;
    s.dy = 0;
    ASSERT_EQ(m->entries.DoDrawFrame(m), 0);

    Surface expected;
    initSurface(expected, 320, 240);
    DrawContext edc;
    initDrawContext(edc, expected);
    selectObject(edc, createPen(edc, PenStyle::Solid, 1, paletteIndex(1)));
    selectObject(edc, stockObject(StockObject::NullBrush));
    for (IntPoint c :
         {IntPoint{50, 30}, IntPoint{270, 30}, IntPoint{50, 210}, IntPoint{270, 210}}) {
        const IntPoint diamond[4] = {
            {c.x, c.y + 10}, {c.x + 10, c.y}, {c.x, c.y - 10}, {c.x - 10, c.y}};
        polygon(edc, diamond, 4);
    }
    EXPECT_EQ(surface.pixels, expected.pixels);
}

// Sweep driven by a source is taken at initialisation only.
TEST_F(WanderTest, ALiveSweepWaitsForTheNextInitialisation) {
    m->source[kSweepSlot] = kSourceOscillate;
    m->rangeLo[kSweepSlot] = m->rangeHi[kSweepSlot] = 90;
    m->value[kSweepSlot] = 360;
    start();
    EXPECT_EQ(state().sweep, 90);
    m->rangeLo[kSweepSlot] = m->rangeHi[kSweepSlot] = 45;
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().sweep, 90);
    m->entries.DoInitialize(m);
    EXPECT_EQ(state().sweep, 45);
}

}  // namespace
}  // namespace vivix
