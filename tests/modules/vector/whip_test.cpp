#include "modules/vector/whip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace whip;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Whip instance drawing on a 200 x 150 surface.
struct WhipRun : test::ModuleEnv {
    WhipRun() : ModuleEnv(kModuleWhip, 7) { make(kWidth, kHeight); }
    WhipState& state() { return *static_cast<WhipState*>(m->state); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m->entries.DoDrawFrame(m);
            advanceClock(clock, 10);
        }
    }
    size_t litPixels() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
};

// The surface after `n` frames of a Whip with `whips` whips and Trail Length `trail`, with
// control point `moved` (when not -1) pushed aside before the first frame.
std::vector<uint8_t> whipPicture(int32_t whips, int32_t trail, int n, int moved = -1) {
    WhipRun run;
    run.m->value[kSlotWhips] = whips;
    run.m->value[kSlotTrailLength] = trail;
    run.start();
    if (moved >= 0) {
        run.state().points[moved].x += 30;
        run.state().points[moved].y += 20;
    }
    run.frames(n);
    return run.surface.pixels;
}

// Whips 1 and 2 draw one whip, on points 0..3; Whips 3 draws two, on points 0..3 and 2..5. A
// point of a drawn whip changes the picture when it moves; any other point does not.
TEST(Whip, WhipsDrawOnConsecutiveGroupsOfFourPoints) {
    EXPECT_EQ(whipPicture(1, 100, 1), whipPicture(2, 100, 1));
    for (int32_t whips : {1, 2, 3}) {
        const std::vector<uint8_t> plain = whipPicture(whips, 100, 1);
        const int used = whips == 3 ? 6 : 4;
        for (int p = 0; p < whips * 2 + 4; ++p) {
            SCOPED_TRACE(testing::Message() << whips << " whips, point " << p);
            EXPECT_EQ(whipPicture(whips, 100, 1, p) != plain, p < used);
        }
    }
}

// Trail Length 1: the second frame replays the first in black after drawing itself, so exactly
// the first frame's pixels are black (slot 0: RGB black, not palette index 0), crossings of the
// two frames included.
TEST(Whip, TrailLengthOneReplaysTheFrameBeforeInBlackOverTheNewOne) {
    const std::vector<uint8_t> first = whipPicture(1, 100, 1);
    const std::vector<uint8_t> both = whipPicture(1, 100, 2);
    std::vector<uint8_t> expected = both;
    size_t crossings = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (first[i] != 0) {
            crossings += both[i] != first[i];
            expected[i] = 0;
        }
    }
    EXPECT_GT(crossings, 0u);
    EXPECT_EQ(whipPicture(1, 1, 2), expected);
}

// Symmetry 4 over Sweep 90: four copies 22.5 degrees apart about the screen's centre. Angularity 1
// draws each whip in two steps: a stroke from Q0 to itself (nudged one pixel right) in colour
// index 2 and one from Q3 back to Q0 in index 3, here with a plain one-pixel pen.
TEST(Whip, SymmetryCopiesSpreadOverTheSweep) {
    WhipRun run;
    run.m->value[kSymmetrySlot] = 4;
    run.m->value[kSweepSlot] = 90;
    run.m->value[kSlotAngularity] = 1;
    run.m->value[kPenTypeSlot] = 0;
    run.m->value[kPenSidesSlots[0]] = 1;
    run.m->value[kPenDiameterSlots[0]] = 1;
    run.m->value[kSlotTrailLength] = 100;
    run.start();
    run.frames(1);
    const float step = symmetryStep(4, 90);
    EXPECT_NEAR(step, 3.14159265 / 8, 1e-3);

    Surface expected;
    initSurface(expected, kWidth, kHeight);
    DrawContext edc;
    initDrawContext(edc, expected);
    const IntPoint centre{kWidth / 2, kHeight / 2};
    for (int copy = 0; copy < 4; ++copy) {
        const IntPoint q0 = rotateAbout(run.state().points[0], centre, float(copy) * step);
        IntPoint q3 = rotateAbout(run.state().points[3], centre, float(copy) * step);
        if (q3.x == q0.x)
            ++q3.x;
        selectObject(edc, createPen(edc, PenStyle::Solid, 1, paletteIndex(2)));
        moveTo(edc, q0.x + 1, q0.y);
        lineTo(edc, q0.x, q0.y);
        selectObject(edc, createPen(edc, PenStyle::Solid, 1, paletteIndex(3)));
        moveTo(edc, q3.x, q3.y);
        lineTo(edc, q0.x, q0.y);
    }
    EXPECT_EQ(run.surface.pixels, expected.pixels);
}

// A control point whose next step would reach width + 70 (height + 70) or more, or fall below
// -70, stays where it is on that axis and turns back (Speed 6).
TEST(Whip, PointsBounceSeventyPixelsPastTheEdges) {
    struct Case {
        IntPoint at, direction, after, directionAfter;
    };
    const Case kCases[] = {
        {{264, 214}, {1, 1}, {264, 214}, {-1, -1}},  {{263, 213}, {1, 1}, {269, 219}, {1, 1}},
        {{-65, -65}, {-1, -1}, {-65, -65}, {1, 1}},  {{-64, -64}, {-1, -1}, {-70, -70}, {-1, -1}},
        {{264, -64}, {1, -1}, {264, -70}, {-1, -1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        WhipRun run;
        run.start();
        ASSERT_EQ(run.state().maxX, kWidth + 70);
        ASSERT_EQ(run.state().minY, -70);
        run.state().points[0] = c.at;
        run.state().velocities[0] = c.direction;
        run.frames(1);
        EXPECT_EQ(run.state().points[0], c.after);
        EXPECT_EQ(run.state().velocities[0], c.directionAfter);
    }
}

// After Duration the trail left is erased and the whips start over; closing erases it too.
TEST(Whip, TheTrailIsWipedAtRestartAndAtClose) {
    WhipRun run;
    run.m->value[kDurationSlot] = 1;
    run.m->value[kSlotTrailLength] = 5;
    run.start();
    run.frames(8);
    EXPECT_GT(run.litPixels(), 0u);
    EXPECT_EQ(run.state().trail.readIndex, 8);
    advanceClock(run.clock, 1000);
    run.frames(1);  // drawn, then everything stored erased, then a new start
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.state().trail.framesDrawn, 0);
    EXPECT_EQ(run.state().colourIndex, 0);
    EXPECT_EQ(run.state().currentFrame.phase, -10000.0f);
    run.frames(3);
    EXPECT_GT(run.litPixels(), 0u);
    run.m->entries.DoClose(run.m);
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.m->state, nullptr);
}

}  // namespace
}  // namespace vivix
