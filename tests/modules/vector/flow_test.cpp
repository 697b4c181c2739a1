#include "modules/vector/flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "platform/clock.h"
#include "platform/surface/surface.h"

namespace vivix {
namespace {

using namespace flow;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Flow instance drawing on a 200 x 150 surface.
struct FlowRun : test::ModuleEnv {
    FlowRun() : ModuleEnv(kModuleFlow, 7) { make(kWidth, kHeight); }
    FlowState& state() { return *static_cast<FlowState*>(m->state); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(m->entries.DoDrawFrame(m), 0);
            advanceClock(clock, 10);
        }
    }
    size_t litPixels() const {
        return size_t(std::count_if(surface.pixels.begin(), surface.pixels.end(),
                                    [](uint8_t p) { return p != 0; }));
    }
    // The largest palette index on the surface (-1: nothing drawn).
    int32_t highestIndex() const {
        int32_t highest = -1;
        for (uint8_t p : surface.pixels)
            if (p != 0)
                highest = std::max(highest, int32_t(p) - kFirstAnimatedSlot);
        return highest;
    }
};

TEST(Flow, StoresItsControlsUnderTheirOwnIndices) {
    FlowRun run;
    const ModuleInstance& m = *run.m;
    EXPECT_STREQ(m.controlName[kSlotFlux], "Flux");
    EXPECT_STREQ(m.controlName[kSlotTrailLength], "Trail Length");
    EXPECT_EQ(m.storeIndex[kSlotDepth], 8);
    EXPECT_EQ(m.storeIndex[kDurationSlot], 5);
    EXPECT_EQ(m.storeIndex[kClipTilesSlot], -1);
    EXPECT_EQ(m.value[kClipTilesSlot], 1);
    EXPECT_EQ(m.minimum[kSlotXRate], -100);
    for (int slot = 20; slot < 30; ++slot)
        EXPECT_FALSE(m.declared[slot]) << slot;
}

// Distances from the screen's centre of the pixels of palette index `index`: smallest, largest.
std::pair<double, double> ringExtent(const Surface& s, int32_t index) {
    double lo = 1e9, hi = -1;
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            if (s.pixels[size_t(y * s.width + x)] == kFirstAnimatedSlot + index) {
                const double d = std::hypot(x - s.width / 2, y - s.height / 2);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
    return {lo, hi};
}

// The mode is chosen at each start: with all three rotations 0 the flat funnel, whose rings grow
// by a Depth-th of the base radius each (ring 0 a point); with any of them non-zero the tube,
// whose ring at z 0 (Spacing 0) is a third of the base radius seen from the eye at -500 with
// focal distance 400. With X and Y Rate 0 every ring is centred on the screen, and a pentagon's
// outline lies between its inner radius (cos 36 degrees of its corners') and its corners.
TEST(Flow, AnyRotationAtTheStartMakesTheTube) {
    struct Case {
        int32_t x, y, z;
        int32_t solid;
    };
    const Case kCases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, 100, 1}};
    const double inner = std::cos(3.14159265 / 5);
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        FlowRun run;
        run.m->value[kSlotXRotation] = c.x;
        run.m->value[kSlotYRotation] = c.y;
        run.m->value[kSlotZRotation] = c.z;
        run.m->value[kSlotDepth] = c.solid ? 1 : 8;
        run.m->value[kSlotXRate] = 0;
        run.m->value[kSlotYRate] = 0;
        run.m->value[kSlotSpacing] = 0;
        run.start();
        EXPECT_EQ(run.state().solid, c.solid);
        const float base = float(kWidth + 40);  // X Span 20: 40 pixels, + the width
        EXPECT_EQ(run.state().ringRadius, base);
        run.frames(1);
        if (c.solid == 0) {
            for (int32_t ring = 1; ring < 4; ++ring) {
                const auto [lo, hi] = ringExtent(run.surface, ring + 1);
                const double r = ring * base / 8;
                EXPECT_GE(lo, r * inner - 1.5) << ring;
                EXPECT_LE(hi, r + 1.5) << ring;
            }
        } else {
            const auto [lo, hi] = ringExtent(run.surface, 1);
            const double r = base / 3 * 400 / 500;
            EXPECT_GE(lo, r * inner - 1.5);
            EXPECT_LE(hi, r + 1.5);
        }
    }
    FlowRun run;
    run.m->source[kSlotXRotation] = kSourceOscillate;
    run.m->rangeLo[kSlotXRotation] = run.m->rangeHi[kSlotXRotation] = 50;
    run.start();  // a driven control starts at its range: 50, so the tube
    EXPECT_EQ(run.state().solid, 1);
    run.m->source[kSlotXRotation] = kSourceSet;
    run.m->value[kSlotXRotation] = 0;
    run.m->entries.DoInitialize(run.m);
    EXPECT_EQ(run.state().solid, 0);
    run.m->source[kSlotXRotation] = kSourceOscillate;
    run.frames(2);
    EXPECT_EQ(run.state().solid, 0);
    EXPECT_FLOAT_EQ(run.state().xTurnRate, 0.05f);
}

// Trail Length 1: each frame draws over the rings of the frame before, so what is on the screen
// is the current frame alone (ring by ring the black pass may also cover a little of it).
TEST(Flow, TrailLengthOneShowsOneFrameAtATime) {
    for (int32_t trail : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "Trail Length " << trail);
        FlowRun run;
        run.m->value[kSlotTrailLength] = trail;
        run.start();
        run.frames(6);
        // The seventh frame drawn alone on a fresh surface.
        FlowRun alone;
        alone.m->value[kSlotTrailLength] = trail;
        alone.start();
        alone.state().history[0] = run.state().history[0];
        alone.frames(1);
        run.frames(1);
        size_t outside = 0, shared = 0;
        for (size_t i = 0; i < run.surface.pixels.size(); ++i) {
            outside += run.surface.pixels[i] != 0 && alone.surface.pixels[i] == 0;
            shared += run.surface.pixels[i] != 0 && alone.surface.pixels[i] != 0;
        }
        EXPECT_GT(shared, alone.litPixels() * 9 / 10);
        if (trail == 1)
            EXPECT_EQ(outside, 0u);
        else
            EXPECT_GT(outside, alone.litPixels() / 2);  // two older frames stay
    }
}

// In the tube a ring any corner of which comes within 10 units of the eye (at z -500) is not
// drawn at all. On a screen 1600 wide the one ring (Depth 1, at z 0 with Spacing 0) has corners
// 640 from its centre; tilted about x by a quarter turn some lie behind the eye, by 0.5 radians
// none.
TEST(Flow, TubeRingsNearTheEyeAreLeftOutWhole) {
    for (const float tilt : {0.5f, 1.5707964f}) {
        SCOPED_TRACE(testing::Message() << "tilt " << tilt);
        FlowRun run;
        run.make(1600, 150);
        run.m->value[kSlotDepth] = 1;
        run.m->value[kSlotZRotation] = 1;
        run.m->value[kSlotSpacing] = 0;
        run.start();
        ASSERT_EQ(run.state().ringRadius, 1920.0f);
        run.state().history[0].xAngle = tilt;
        run.frames(1);
        EXPECT_EQ(run.litPixels() > 0, tilt < 1.0f);
        EXPECT_EQ(run.surface.pixels[0], 0);
    }
}

// A live Depth that drops: the black pass still covers the rings of the larger old count, so no
// old ring is left behind.
TEST(Flow, ADroppingDepthLeavesNoOldRingBehind) {
    FlowRun run;
    run.m->value[kSlotDepth] = 12;
    run.m->value[kSlotXSpan] = 5;
    run.m->value[kSlotYSpan] = 5;
    run.start();
    run.frames(3);
    EXPECT_GT(run.highestIndex(), 4);  // the outer rings are off the screen
    run.m->source[kSlotDepth] = kSourceOscillate;
    run.m->rangeLo[kSlotDepth] = run.m->rangeHi[kSlotDepth] = 3;
    run.frames(1);
    EXPECT_EQ(run.highestIndex(), 3);
}

// At a restart only the frame due next is erased, so with a longer trail the older frames stay;
// the new start clears the history and the phases. Closing erases the frame due too.
TEST(Flow, ARestartErasesOnlyTheFrameDueNext) {
    for (int32_t trail : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "Trail Length " << trail);
        FlowRun run;
        run.m->value[kDurationSlot] = 1;
        run.m->value[kSlotTrailLength] = trail;
        run.start();
        run.frames(6);
        advanceClock(run.clock, 1000);
        run.frames(1);
        EXPECT_EQ(run.litPixels() == 0, trail == 1);
        EXPECT_EQ(run.state().history[0].xPhase, 0.0f);
        EXPECT_EQ(run.state().history[1].depth, 0);
    }
    FlowRun run;
    run.start();
    run.frames(4);
    EXPECT_GT(run.litPixels(), 0u);
    run.m->entries.DoClose(run.m);
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.m->state, nullptr);
}

}  // namespace
}  // namespace vivix
