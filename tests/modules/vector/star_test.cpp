#include "modules/vector/star.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../module_fixture.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace star;

// A framework on a virtual clock with one Star instance drawing on a 160 x 120 surface.
struct StarTest : ::testing::Test, test::ModuleEnv {
    StarTest() : ModuleEnv(kModuleStar, 7) {}
    void SetUp() override { make(160, 120); }
    StarState& state() { return *static_cast<StarState*>(m->state); }
    size_t litPixels() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
    void clear() { std::fill(surface.pixels.begin(), surface.pixels.end(), uint8_t(0)); }
};

TEST_F(StarTest, DeclaresItsControls) {
    EXPECT_STREQ(m->name, "Star");
    EXPECT_STREQ(m->controlName[kPenRotationSlots[1]], "Rotation  (2)");
    EXPECT_STREQ(m->controlName[kPenSidesSlots[2]], "Sides (3)");
    EXPECT_EQ(m->storeIndex[kSymmetrySlot], 13);
    EXPECT_EQ(m->storeIndex[kPenTypeSlot], 8);
    EXPECT_EQ(m->value[kSlotStars], 20);
    EXPECT_EQ(m->maximum[kSymmetrySlot], 128);
    EXPECT_EQ(m->minimum[kSlotXRevolve], -99);
    for (int slot : {1, 6, 7, 8, 13, 15, 16, 17, 18, 19})
        EXPECT_FALSE(m->declared[slot]) << slot;
    EXPECT_FALSE(m->animatable[kSlotStars]);
    EXPECT_TRUE(m->animatable[kPenDiameterSlots[2]]);
}

// Stars 0: 20 stars on a circle of radius 90 about the view axis, 200 to 350 deep, and placed on
// such a circle again when they pass the viewer.
TEST_F(StarTest, RingModeKeepsTheStarsOnACircleAboutTheAxis) {
    m->value[kSlotStars] = 0;
    m->value[kSlotSpeed] = 60;
    start();
    ASSERT_EQ(state().ringMode, 1);
    ASSERT_EQ(state().starCount, 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(std::hypot(state().stars[i].p.x, state().stars[i].p.y), 90.0, 1e-3);
        EXPECT_GE(state().stars[i].p.z, 200.0);
        EXPECT_LE(state().stars[i].p.z, 350.0);
    }
    int placedAgain = 0;
    for (int frame = 0; frame < 12; ++frame) {
        double before[20];
        for (int i = 0; i < 20; ++i)
            before[i] = state().stars[i].p.z;
        ASSERT_EQ(m->entries.DoDrawFrame(m), 0);
        for (int i = 0; i < 20; ++i) {
            const StarPoint& s = state().stars[i];
            EXPECT_NEAR(std::hypot(s.p.x, s.p.y), 90.0, 1e-3);
            if (s.p.z > before[i]) {
                ++placedAgain;
                EXPECT_GE(s.p.z, 200.0);
                EXPECT_LE(s.p.z, 350.0);
            }
        }
    }
    EXPECT_GE(placedAgain, 20);  // 12 frames of 60 units take every star past the eye
    EXPECT_GT(litPixels(), 0u);
}

// A star draws its streak only when its previous screen position was strictly inside the
// screen, and nothing on the frame on which it is placed again.
TEST_F(StarTest, StreaksOnlyFromStrictlyInsideTheScreen) {
    struct Case {
        const char* what;
        IntPoint old;
        double z;  // before the frame's step of 4
        bool drawn;
    };
    const Case kCases[] = {
        {"inside", {1, 1}, 100, true},        {"inside, far corner", {159, 119}, 100, true},
        {"left border", {0, 60}, 100, false}, {"right border", {160, 60}, 100, false},
        {"top border", {80, 0}, 100, false},  {"bottom border", {80, 120}, 100, false},
        {"outside", {-5, 60}, 100, false},    {"passes the eye", {40, 30}, -113, false},
    };
    m->value[kSlotStars] = 1;
    start();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        clear();
        StarPoint& s = state().stars[0];
        s.p = {30, 20, c.z};
        s.screenX = c.old.x;
        s.screenY = c.old.y;
        ASSERT_EQ(m->entries.DoDrawFrame(m), 0);
        EXPECT_EQ(litPixels() > 0, c.drawn);
        if (c.z < 0) {  // placed again: somewhere in the box, from depth 0 to four widths
            EXPECT_GE(s.p.z, 0.0);
            EXPECT_LE(s.p.z, 640.0);
        }
    }
}

// Symmetry 128: each streak is drawn 128 times, turned about the screen's centre by 6.2832/128
// radians each (a plain one-pixel pen: Type 0, one side, Diameter 1).
TEST_F(StarTest, Symmetry128DrawsEveryStreak128TimesTurned) {
    m->value[kSlotStars] = 1;
    m->value[kSymmetrySlot] = 128;
    start();
    EXPECT_FLOAT_EQ(state().symmetryAngle, 6.2832f / 128.0f);
    StarPoint& s = state().stars[0];
    s.p = {10, 8, 100};
    s.screenX = 100;
    s.screenY = 70;
    ASSERT_EQ(m->entries.DoDrawFrame(m), 0);
    const IntPoint now{s.screenX, s.screenY}, old{100, 70}, centre{80, 60};
    ASSERT_NE(now, old);

    Surface expected;
    initSurface(expected, 160, 120);
    DrawContext edc;
    initDrawContext(edc, expected);
    selectObject(edc, createPen(edc, PenStyle::Solid, 1, paletteIndex(1)));
    for (int k = 0; k < 128; ++k) {
        IntPoint a = rotateAbout(now, centre, float(k) * (6.2832f / 128.0f));
        const IntPoint b = rotateAbout(old, centre, float(k) * (6.2832f / 128.0f));
        if (a.x == b.x)
            ++a.x;  // the shape pen's nudge
        moveTo(edc, a.x, a.y);
        lineTo(edc, b.x, b.y);
    }
    EXPECT_EQ(surface.pixels, expected.pixels);
}

// The palette index runs 1, 2, ... 235, 0, 1 from one drawn frame to the next; frames outside the
// draw window do not advance it.
TEST_F(StarTest, ColourAdvancesOnDrawnFramesOnly) {
    start();
    for (int i = 1; i <= 3; ++i) {
        m->entries.DoDrawFrame(m);
        EXPECT_EQ(state().colourIndex, i);
    }
    m->value[kDrawStartSlot] = 100;  // drawn only when the shared level is exactly 100
    m->value[kDrawStopSlot] = 100;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m->entries.DoDrawFrame(m), kFrameDone);
    EXPECT_EQ(state().colourIndex, 3);
    m->value[kDrawStartSlot] = 0;
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colourIndex, 4);
    state().colourIndex = 234;
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colourIndex, 235);
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colourIndex, 0);
    m->entries.DoDrawFrame(m);
    EXPECT_EQ(state().colourIndex, 1);
}

}  // namespace
}  // namespace vivix
