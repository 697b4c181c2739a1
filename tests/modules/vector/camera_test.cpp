/*
 * Checks the camera's arithmetic without a framework or a surface: its defaults, the perspective
 * projection to whole pixels, and the rotations applied to points beforehand. Expected values are
 * exact for the projection, while most rotations allow for rounding. The cases also fix what
 * happens to points too near the eye, to NaN and to results too large for a pixel coordinate.
 */
#include "modules/vector/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace vivix {
namespace {

TEST(Camera, StartsWithTheDefaultsAndTakesTheView) {
    Camera c = CameraCreate();
    EXPECT_EQ(c.focal, 200.0);
    EXPECT_EQ(c.eyeZ, -125.0);
    EXPECT_EQ(c.viewCenterX, 160.0);
    EXPECT_EQ(c.viewCenterY, 100.0);
    // An odd width shows that the centre keeps its half: 1281 / 2 = 640.5.
    CameraSetView(c, Rect{0, 0, 1281, 720});
    EXPECT_EQ(c.viewWidth, 1281.0);
    EXPECT_EQ(c.viewCenterX, 640.5);
    EXPECT_EQ(c.viewCenterY, 360.0);
}

// On a 640 x 480 view (centre 320, 240) with the eye at -125 and focal 200.
TEST(Camera, ProjectsFromTenUnitsInFrontOfTheEye) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        WorldPoint p;
        Projection expected;
    };
    // Depth is z + 125, and the offset from the centre is coordinate x 200 / depth, with y
    // pointing up. For (50, 20, 75) the depth is 200, giving 320 + 50 and 240 - 20. A NaN depth
    // has to count as hidden, although comparisons with NaN are false.
    const Case kCases[] = {
        {"d 200", {50, 20, 75}, {370, 220, false}},
        {"truncated toward zero", {-1, -1, 275}, {319, 240, false}},
        {"exactly 10 in front", {1, 1, -115}, {340, 220, false}},
        {"nearer than 10", {1, 1, -115.0001}, {0, 0, true}},
        {"at the eye", {5, 5, -125}, {0, 0, true}},
        {"behind the eye", {5, 5, -400}, {0, 0, true}},
        {"on the axis at (0, 0)", {0, 0, -200}, {0, 0, true}},
        {"NaN depth", {5, 5, kNaN}, {0, 0, true}},
        {"NaN x", {kNaN, 5, 75}, {0, 235, false}},
        {"far off saturates", {1e300, -1e300, 75}, {INT32_MAX, INT32_MAX, false}},
    };
    Camera c = CameraCreate();
    CameraSetView(c, Rect{0, 0, 640, 480});
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        const Projection p = CameraProject(c, k.p);
        // Hidden points come back as (0, 0), which is also a real pixel, so only this flag tells
        // them apart.
        EXPECT_EQ(p.hidden, k.expected.hidden);
        EXPECT_EQ(p.screenX, k.expected.screenX);
        EXPECT_EQ(p.screenY, k.expected.screenY);
    }
}

void expectNear(const WorldPoint& a, const WorldPoint& b) {
    // The cosine of the rounded quarter turn is about 6e-17, not 0, so exact equality would fail.
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(Camera, Rotate3DTurnsAboutZThenXThenY) {
    constexpr double kQuarter = 1.5707963267948966;
    struct Case {
        WorldPoint p;
        double ax, ay, az;
        WorldPoint expected;
    };
    // The last case depends on the order: turning about x before z would end at (0, -1, 0).
    const Case kCases[] = {
        {{3, -4, 5}, 0, 0, 0, {3, -4, 5}},
        {{1, 0, 0}, 0, 0, kQuarter, {0, -1, 0}},
        {{0, 1, 0}, kQuarter, 0, 0, {0, 0, -1}},
        {{1, 0, 0}, 0, kQuarter, 0, {0, 0, 1}},
        // z first (x to -y), then x (-y to +z), then y (+z to -x).
        {{1, 0, 0}, kQuarter, kQuarter, kQuarter, {-1, 0, 0}},
    };
    for (const Case& c : kCases) {
        WorldPoint p = c.p;
        Rotate3D(p, c.ax, c.ay, c.az);
        expectNear(p, c.expected);
    }
    for (double a : {0.0, 0.3, -2.0, 7.5}) {
        WorldPoint r = {12.5, -3.25, 40}, z = r;
        Rotate3D(r, 0, 0, a);
        RotateZ(z, a);
        // Exact equality: turns by 0 about x and y must not change a single bit.
        EXPECT_EQ(r.x, z.x);
        EXPECT_EQ(r.y, z.y);
        EXPECT_EQ(r.z, z.z);
    }
}

}  // namespace
}  // namespace vivix
