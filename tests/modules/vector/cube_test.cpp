#include "modules/vector/cube.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "../module_fixture.h"
#include "framework/control_source.h"
#include "framework/random.h"
#include "framework/render_target.h"
#include "platform/clock.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {
namespace {

using namespace cube;

constexpr int kRotateSlots[6] = {kSlotCubeXRotate,  kSlotCubeYRotate,  kSlotCubeZRotate,
                                 kSlotBlockXRotate, kSlotBlockYRotate, kSlotBlockZRotate};

// A framework on a virtual clock with one Cube instance drawing on a w x h surface.
struct CubeRun : test::ModuleEnv {
    explicit CubeRun(int32_t w = 200, int32_t h = 150, uint32_t seed = 7)
        : ModuleEnv(kModuleCube, seed) {
        make(w, h);
    }
    CubeState& state() { return *static_cast<CubeState*>(m->state); }
    // Every rotation fixed ("Set") at `rate`.
    void fixedRotations(int32_t rate) {
        for (int slot : kRotateSlots) {
            m->source[slot] = kSourceSet;
            m->value[slot] = rate;
        }
    }
    // One cube, one copy, no tiles: the simplest figure.
    void singleCube() {
        for (int slot : {int(kSlotXCubes), int(kSlotYCubes), int(kSlotZCubes), kSymmetrySlot})
            m->value[slot] = 1;
    }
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

// With the default controls the six rotations are on "Random": each start gives each a whole
// number 10..20, and it turns by that many 1/3000 radians per frame.
TEST(Cube, DefaultRotationsAreRandomWholeNumbersTenToTwenty) {
    std::set<int32_t> seen;
    for (uint32_t seed : {1u, 2u, 3u}) {
        CubeRun run(200, 150, seed);
        run.start();
        const CubeState& s = run.state();
        const float rates[6] = {s.cubeTurnRateX,  s.cubeTurnRateY,  s.cubeTurnRateZ,
                                s.blockTurnRateX, s.blockTurnRateY, s.blockTurnRateZ};
        for (int i = 0; i < 6; ++i) {
            const int slot = kRotateSlots[i];
            SCOPED_TRACE(run.m->controlName[slot]);
            EXPECT_EQ(run.m->source[slot], kSourceRandom);
            EXPECT_GE(run.m->value[slot], 10);
            EXPECT_LE(run.m->value[slot], 20);
            EXPECT_FLOAT_EQ(rates[i], float(run.m->value[slot]) * 0.00033333333f);
            seen.insert(run.m->value[slot]);
        }
    }
    EXPECT_GT(seen.size(), 3u);
}

// X, Y and Z Cubes 1 and no turn: one cube whose centre sits half a grid step toward the viewer,
// so its front face (the widest square on the screen) is 1.5 grid steps nearer than the origin
// is, seen through the eye at -3000 with focal distance 3000.
TEST(Cube, ASingleCubeSitsHalfAGridStepTowardTheViewer) {
    CubeRun run(400, 300);
    run.singleCube();
    run.fixedRotations(0);
    run.m->value[kSlotCubeSize] = 20;   // half-size 200 x 0.5 = 100
    run.m->value[kSlotBlockSize] = 40;  // grid step 200 x 1.0 = 200
    run.start();
    run.frames(1);
    int32_t right = -1, bottom = -1;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x)
            if (run.surface.pixels[size_t(y * 400 + x)] != 0) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // The front face at z = -100 - 100 = -200: x = 200 + 100 / 2800 x 3000 = 307.1, the last
    // pixel 307 (a line's end pixel is left out, so the face's right edge is its column 307).
    const double front = 100.0 / (3000.0 - 200.0) * 3000.0;
    EXPECT_EQ(right, int32_t(200 + front));
    EXPECT_EQ(bottom, int32_t(150 + front));
    EXPECT_NE(int32_t(200 + 100.0 / 2900.0 * 3000.0), right);  // not centred on the origin
}

// The surface after `n` frames with Trail Length `trail` (one copy, fixed rotations).
std::vector<uint8_t> cubePicture(int32_t trail, int n) {
    CubeRun run;
    run.m->value[kSymmetrySlot] = 1;
    run.m->value[kSlotCubeSize] = 30;
    run.m->value[kSlotTrailLength] = trail;
    run.fixedRotations(60);
    run.start();
    run.frames(n);
    return run.surface.pixels;
}

// Trail Length 1: the frame before is replayed in black right after each new frame, so exactly
// its pixels are black, where it crosses the new frame too.
TEST(Cube, TrailLengthOneErasesTheFrameBeforeAfterEachNewOne) {
    const std::vector<uint8_t> first = cubePicture(300, 1);
    const std::vector<uint8_t> both = cubePicture(300, 2);
    std::vector<uint8_t> expected = both;
    size_t crossings = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (first[i] != 0) {
            crossings += both[i] != first[i];
            expected[i] = 0;
        }
    EXPECT_GT(crossings, 0u);
    EXPECT_EQ(cubePicture(1, 1), first);
    EXPECT_EQ(cubePicture(1, 2), expected);
}

// Symmetry 3 over 360 degrees: the block and two copies turned a third and two thirds of a turn
// about the view axis. The first copy is the block as Symmetry 1 draws it, and the whole picture
// maps onto itself turned by a third of a turn about the screen's centre.
TEST(Cube, SymmetryThreeRepeatsTheBlockAThirdOfATurnApart) {
    const auto picture = [](int32_t symmetry) {
        CubeRun run(240, 240);
        run.m->value[kSymmetrySlot] = symmetry;
        run.m->value[kSlotCubeSize] = 12;
        run.m->value[kSlotBlockSize] = 40;
        run.start();
        run.frames(1);
        return run.surface.pixels;
    };
    const std::vector<uint8_t> one = picture(1), three = picture(3);
    size_t lit = 0, unmatched = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 240; ++x) {
            const uint8_t p = three[size_t(y * 240 + x)];
            EXPECT_TRUE(one[size_t(y * 240 + x)] == 0 || p != 0) << x << "," << y;
            if (p == 0)
                continue;
            ++lit;
            const double a = 2.0943951, dx = x - 120, dy = y - 120;
            const int32_t u = int32_t(std::lround(120 + dx * std::cos(a) - dy * std::sin(a)));
            const int32_t v = int32_t(std::lround(120 + dx * std::sin(a) + dy * std::cos(a)));
            bool found = false;
            for (int32_t j = v - 2; j <= v + 2 && !found; ++j)
                for (int32_t i = u - 2; i <= u + 2 && !found; ++i)
                    found = i >= 0 && j >= 0 && i < 240 && j < 240 && three[size_t(j * 240 + i)];
            unmatched += !found;
        }
    EXPECT_GT(lit, 500u);
    EXPECT_LT(double(unmatched) / double(lit), 0.01);
}

// A corner within 10 units of the eye has no screen position: the edges that end at it are left
// out and the others drawn, and nothing runs to the corners of the tiles.
TEST(Cube, EdgesToCornersNearTheEyeAreLeftOut) {
    for (int32_t tiles : {1, 2}) {
        SCOPED_TRACE(testing::Message() << tiles << " x " << tiles << " tiles");
        CubeRun run(1600, 200);  // a wide screen: half-size 800 x 2.5 = 2000
        run.singleCube();
        run.fixedRotations(0);
        run.m->value[kSlotCubeSize] = 100;
        run.m->value[kSlotBlockSize] = 0;
        run.m->value[kXTilingSlot] = tiles;
        run.m->value[kYTilingSlot] = tiles;
        run.start();
        // Corner 0 (-1, -1, -1) turned straight toward the eye, at z = -2000 x sqrt(3).
        run.state().currentFrame.cubeAngleX = -0.6154797f;
        run.state().currentFrame.cubeAngleY = 0.7853982f;
        run.frames(1);

        const CubeFrame& f = run.state().currentFrame;
        const WorldPoint corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                       {-1, 1, 1},   {1, 1, 1},   {1, -1, 1}, {-1, -1, 1}};
        IntPoint screen[8];
        bool hidden[8];
        int hiddenCount = 0;
        for (int k = 0; k < 8; ++k) {
            WorldPoint p{corners[k].x * 2000, corners[k].y * 2000, corners[k].z * 2000};
            Rotate3D(p, f.cubeAngleX, f.cubeAngleY, f.cubeAngleZ);
            const Projection at = CameraProject(run.state().camera, p);
            screen[k] = {at.screenX, at.screenY};
            hidden[k] = at.hidden;
            hiddenCount += at.hidden;
        }
        ASSERT_EQ(hiddenCount, 1);
        ASSERT_TRUE(hidden[0]);

        Surface expected;
        initSurface(expected, 1600, 200);
        DrawContext dc;
        initDrawContext(dc, expected);
        selectObject(dc, createPen(dc, PenStyle::Solid, 1, paletteIndex(1)));
        const TileGrid grid = makeTileGrid(1600, 200, tiles, tiles, 0, true);
        const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6},
                                  {6, 7}, {0, 3}, {7, 4}, {6, 1}, {7, 0}, {5, 2}};
        for (int32_t column = 0; column < tiles; ++column)
            for (int32_t row = 0; row < tiles; ++row) {
                const Rect r = tileRect(grid, column, row);
                intersectClipRect(dc, r.left, r.top, r.right, r.bottom);
                for (const auto& e : edges) {
                    if (hidden[e[0]] || hidden[e[1]])
                        continue;
                    const IntPoint a = placePoint(grid, screen[e[0]], column, row);
                    const IntPoint b = placePoint(grid, screen[e[1]], column, row);
                    moveTo(dc, a.x, a.y);
                    lineTo(dc, b.x, b.y);
                }
                resetClip(dc);
            }
        EXPECT_EQ(run.surface.pixels, expected.pixels);
        EXPECT_GT(run.litPixels(), 0u);
        for (int32_t y : {0, 99, 100, 199})
            for (int32_t x : {0, 799, 800, 1599})
                EXPECT_EQ(run.surface.pixels[size_t(y * 1600 + x)], 0) << x << "," << y;
    }
}

// After Duration the trail left is erased and the cubes start over, turned back to their start
// but with the block where it was; closing erases the trail too.
TEST(Cube, TheTrailIsWipedAtRestartAndTheBlockKeepsItsTurn) {
    CubeRun run;
    run.m->value[kDurationSlot] = 1;
    run.m->value[kSlotTrailLength] = 5;
    run.m->value[kSlotCubeSize] = 30;
    run.start();
    run.frames(8);
    EXPECT_GT(run.litPixels(), 0u);
    const float blockAngle = run.state().currentFrame.blockAngleY;
    EXPECT_GT(blockAngle, 0.0f);
    advanceClock(run.clock, 1000);
    run.frames(1);  // drawn, then everything stored erased, then a new start
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.state().trail.framesDrawn, 0);
    EXPECT_EQ(run.state().currentFrame.cubeAngleX, 0.0f);
    EXPECT_GT(run.state().currentFrame.blockAngleY, blockAngle);
    run.frames(3);
    EXPECT_GT(run.litPixels(), 0u);
    run.m->entries.DoClose(run.m);
    EXPECT_EQ(run.litPixels(), 0u);
    EXPECT_EQ(run.m->state, nullptr);
}

}  // namespace
}  // namespace vivix
