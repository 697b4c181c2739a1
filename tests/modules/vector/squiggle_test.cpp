#include "modules/vector/squiggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../module_fixture.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace squiggle;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// A framework on a virtual clock with one Squiggle instance drawing on a 200 x 150 surface.
struct SquiggleRun : test::ModuleEnv {
    SquiggleRun() : ModuleEnv(kModuleSquiggle, 7) { make(kWidth, kHeight); }
    SquiggleState& state() { return *static_cast<SquiggleState*>(m->state); }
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
};

// A surface of the test's size to draw the expected picture on.
struct Canvas {
    Surface surface;
    DrawContext dc;
    Canvas() {
        initSurface(surface, kWidth, kHeight);
        initDrawContext(dc, surface);
    }
};

TEST(Squiggle, StoresItsControlsUnderTheirOwnIndices) {
    SquiggleRun run;
    const ModuleInstance& m = *run.m;
    EXPECT_STREQ(m.controlName[kSlotLatheZ], "Lathe Z");
    EXPECT_EQ(m.storeIndex[kDurationSlot], 16);
    EXPECT_EQ(m.storeIndex[kSlotWidth], 15);
    EXPECT_EQ(m.storeIndex[kSlotTrailLength], 8);
    EXPECT_EQ(m.storeIndex[kSweepSlot], -1);
    EXPECT_EQ(m.value[kSlotTrailLength], 100);
    for (int slot : {13, 16, 19, 20, 29})
        EXPECT_FALSE(m.declared[slot]) << slot;
    EXPECT_FALSE(m.animatable[kSlotPoints]);
    EXPECT_TRUE(m.animatable[kSlotRotateZ]);
}

// The Lathe values are the spans in radians that each sine runs through along the curve, so the
// x coordinate changes sign about Lathe X / pi times; the amplitude is Radius percent of half
// the width, and Radius 0 collapses the curve to the centre.
TEST(Squiggle, LatheValuesAreSpansInRadians) {
    struct Case {
        int32_t lathe, radius;
    };
    const Case kCases[] = {{2, 90}, {9, 90}, {25, 50}, {100, 100}, {9, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "Lathe X " << c.lathe << ", Radius " << c.radius);
        SquiggleRun run;
        run.m->value[kSlotPoints] = 400;
        run.m->value[kSlotLatheX] = c.lathe;
        run.m->value[kSlotRadius] = c.radius;
        run.start();
        const double amplitude = 100.0 * c.radius * 0.01;
        int signChanges = 0;
        double largest = 0.0, lastSign = 0.0;
        for (int k = 0; k < 400; ++k) {
            const WorldPoint& p = run.state().curve[k];
            largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
            EXPECT_EQ(p.x, std::trunc(p.x));
            if (p.x != 0) {
                const double sign = p.x > 0 ? 1.0 : -1.0;
                signChanges += lastSign != 0 && sign != lastSign;
                lastSign = sign;
            }
        }
        EXPECT_LE(largest, amplitude);
        if (c.radius == 0) {
            EXPECT_EQ(largest, 0.0);
            continue;
        }
        EXPECT_GE(largest, amplitude * 0.9);
        EXPECT_NEAR(signChanges, c.lathe / 3.14159265, 1.0);
    }
}

// Points 2, Symmetry 3 over 360 degrees: each frame is one segment per copy, the copies a third
// of a turn apart about the screen's centre, the curve turned by the frame's angles and seen
// through the camera with the eye at -3000 and focal distance 3000.
TEST(Squiggle, TwoPointsDrawOneSegmentPerSymmetricCopy) {
    SquiggleRun run;
    run.m->value[kSlotPoints] = 2;
    run.m->value[kSymmetrySlot] = 3;
    run.start();
    EXPECT_EQ(run.state().camera.eyeZ, -3000.0);
    EXPECT_EQ(run.state().camera.focal, 3000.0);
    run.frames(1);
    const SquiggleFrame& f = run.state().currentFrame;
    EXPECT_FLOAT_EQ(f.angleX, 32 * 0.00033333333f);

    Canvas expected;
    selectObject(expected.dc, createPen(expected.dc, PenStyle::Solid, 1, paletteIndex(1)));
    IntPoint ends[2];
    for (int k = 0; k < 2; ++k) {
        WorldPoint p = run.state().curve[k];
        Rotate3D(p, f.angleX, f.angleY, f.angleZ);
        const Projection screen = CameraProject(run.state().camera, p);
        ASSERT_FALSE(screen.hidden);
        ends[k] = {screen.screenX, screen.screenY};
    }
    const float step = symmetryStep(3, 360);
    EXPECT_NEAR(step, 2.0944, 1e-3);
    for (int copy = 0; copy < 3; ++copy) {
        const IntPoint a = rotateAbout(ends[0], {100, 75}, float(copy) * step);
        const IntPoint b = rotateAbout(ends[1], {100, 75}, float(copy) * step);
        moveTo(expected.dc, a.x, a.y);
        lineTo(expected.dc, b.x, b.y);
    }
    EXPECT_EQ(run.surface.pixels, expected.surface.pixels);
}

// The surface after `n` frames with Trail Length `trail` (Symmetry 1).
std::vector<uint8_t> squigglePicture(int32_t trail, int n) {
    SquiggleRun run;
    run.m->value[kSlotTrailLength] = trail;
    run.m->value[kSymmetrySlot] = 1;
    run.start();
    run.frames(n);
    return run.surface.pixels;
}

// Trail Length 1 keeps three frames: the fourth frame replays the first in black after drawing
// itself, so exactly the first frame's pixels are black, crossings with the new frame included.
TEST(Squiggle, TrailLengthCountsThreeFramesAndTheReplayIsDrawnLast) {
    const std::vector<uint8_t> first = squigglePicture(100, 1);
    const std::vector<uint8_t> four = squigglePicture(100, 4);
    std::vector<uint8_t> expected = four;
    for (size_t i = 0; i < expected.size(); ++i)
        if (first[i] != 0)
            expected[i] = 0;
    EXPECT_EQ(squigglePicture(1, 3), squigglePicture(100, 3));
    EXPECT_EQ(squigglePicture(1, 4), expected);
}

// Trail Length 99 keeps 297 frames and then erases one per frame; Trail Length 100 (300 frames)
// never erases.
TEST(Squiggle, TrailLength100NeverErases) {
    struct Case {
        int32_t trail;
        int frames;
        int32_t readIndex;  // the next frame the black replay takes
    };
    const Case kCases[] = {{99, 297, 297}, {99, 298, 298}, {99, 310, 10}, {100, 310, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "Trail Length " << c.trail << ", " << c.frames);
        SquiggleRun run;
        run.m->value[kSlotTrailLength] = c.trail;
        run.m->value[kDurationSlot] = 100;
        run.start();
        run.frames(c.frames);
        EXPECT_EQ(run.state().trail.readIndex, c.readIndex);
    }
}

// After Duration the trail left is erased with the old curve and a new curve is built; closing
// erases the trail too.
TEST(Squiggle, TheTrailIsWipedAtRestartAndAtClose) {
    SquiggleRun run;
    run.m->value[kDurationSlot] = 1;
    run.m->value[kSlotTrailLength] = 5;
    run.start();
    const WorldPoint firstPoint = run.state().curve[0];
    run.frames(8);
    EXPECT_GT(run.litPixels(), 0u);
    advanceClock(run.clock, 1000);
    run.frames(1);  // drawn, then everything stored erased, then a new start
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.state().trail.framesDrawn, 0);
    EXPECT_EQ(run.state().currentFrame.angleX, 0.0f);
    EXPECT_NE(run.state().curve[0].x, firstPoint.x);
    run.frames(3);
    EXPECT_GT(run.litPixels(), 0u);
    run.m->entries.DoClose(run.m);
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.m->state, nullptr);
}

// Points behind the eye or nearer than 10 units have no screen position: the segments that end
// at them are left out, the rest of the curve is drawn, and nothing runs to the tile corners.
TEST(Squiggle, SegmentsToHiddenPointsAreLeftOut) {
    for (int32_t tiles : {1, 2}) {
        SCOPED_TRACE(testing::Message() << tiles << " x " << tiles << " tiles");
        SquiggleRun run;
        run.m->value[kSlotPoints] = 6;
        run.m->value[kSymmetrySlot] = 1;
        run.m->value[kXTilingSlot] = tiles;
        run.m->value[kYTilingSlot] = tiles;
        for (int slot : {kSlotRotateX, kSlotRotateY, kSlotRotateZ})
            run.m->value[slot] = 0;
        run.start();
        const WorldPoint curve[6] = {{-40, 30, 0}, {-20, -30, 0},     {0, 30, -2995},
                                     {20, -30, 0}, {40, 30, -2990.5}, {60, -30, -2990}};
        std::copy(curve, curve + 6, run.state().curve.get());
        run.frames(1);

        Canvas expected;
        selectObject(expected.dc, createPen(expected.dc, PenStyle::Solid, 1, paletteIndex(1)));
        const TileGrid grid = makeTileGrid(kWidth, kHeight, tiles, tiles, 0, true);
        for (int32_t column = 0; column < tiles; ++column)
            for (int32_t row = 0; row < tiles; ++row) {
                IntPoint p[6];
                for (int k = 0; k < 6; ++k) {
                    const Projection s = CameraProject(run.state().camera, curve[k]);
                    EXPECT_EQ(s.hidden, k == 2 || k == 4);
                    p[k] = placePoint(grid, {s.screenX, s.screenY}, column, row);
                }
                polyline(expected.dc, p, 2);  // points 0 and 1; 2 hidden; 3 alone; 4 hidden
            }
        EXPECT_EQ(run.surface.pixels, expected.surface.pixels);
        for (int32_t y = 0; y < kHeight; y += kHeight / tiles - 1)
            for (int32_t x = 0; x < kWidth; x += kWidth / tiles - 1)
                EXPECT_EQ(run.surface.pixels[size_t(y * kWidth + x)], 0) << x << "," << y;
    }
}

}  // namespace
}  // namespace vivix
