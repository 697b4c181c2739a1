#include "modules/vector/shape_pen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../../platform/surface/draw_test_canvas.h"
#include "framework/framework.h"
#include "framework/random.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

using test::Canvas;
using test::PixelSet;

constexpr uint8_t kColourSlot = kFirstAnimatedSlot + 5;  // paletteIndex(5)

// A pen on a canvas of its own, built from pen settings with the generator at a fixed seed.
struct PenRig {
    Framework fw;
    Canvas cv{100, 80};
    ShapePen pen{};
    PenRig(uint8_t type, uint8_t sides, int32_t diameter, int32_t spacing, float rotation = 0.0f) {
        seedRandom(fw, 11);
        PenSettings s{};
        s.type = type;
        for (int i = 0; i < kPenLevels; ++i) {
            s.sides[i] = sides;
            s.diameters[i] = diameter;
            s.rotations[i] = rotation;
        }
        ShapePenInit(fw, cv.dc, s, spacing, pen);
    }
    PixelSet line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ShapePenSelect(pen, paletteIndex(5));
        ShapePenLine(x1, y1, x2, y2, pen);
        ShapePenRelease(pen);
        return cv.painted();
    }
};

// What a one-pixel line from a to b paints, the end point left out.
PixelSet plainLine(Point a, Point b, int32_t width = 1) {
    Canvas cv(100, 80);
    cv.usePen(PenStyle::Solid, width, paletteIndex(5));
    moveTo(cv.dc, a.x, a.y);
    lineTo(cv.dc, b.x, b.y);
    return cv.painted();
}

std::vector<Point> walkOf(Point from, Point to) {
    std::vector<Point> points;
    lineWalk(
        from.x, from.y, to.x, to.y,
        [](int32_t x, int32_t y, void* user) {
            static_cast<std::vector<Point>*>(user)->push_back({x, y});
        },
        &points);
    return points;
}

TEST(ShapePen, TypeSelectsFillModeLevelsAndDerivation) {
    struct Case {
        uint8_t type;
        uint8_t fillMode, deepestLevel;
        bool derived;
    };
    const Case kCases[] = {{0, 0, 0, true},  {4, 1, 1, true},   {8, 2, 2, true},
                           {9, 0, 0, false}, {13, 1, 1, false}, {17, 2, 2, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(int(c.type));
        Framework fw;
        seedRandom(fw, 3);
        Canvas cv(8, 8);
        const PenSettings s{c.type, {5, 3, 7}, {110, 30, 40}, {0.07f, 0.14f, -0.21f}};
        ShapePen pen{};
        ShapePenInit(fw, cv.dc, s, 4, pen);
        EXPECT_EQ(pen.fillMode, c.fillMode);
        EXPECT_EQ(pen.deepestLevel, c.deepestLevel);
        EXPECT_EQ(pen.spacing, 4);
        EXPECT_FLOAT_EQ(pen.diameter[0], 110.0f);
        EXPECT_FLOAT_EQ(pen.spin[0], 0.07f);
        if (c.derived) {
            EXPECT_EQ(pen.sides[1], 5);
            EXPECT_EQ(pen.sides[2], 5);
            // Each level 1/1.5 to 1/5.5 of the one before, plus a pixel.
            EXPECT_GE(pen.diameter[1], 110.0f / 5.5f + 1.0f - 1e-3f);
            EXPECT_LE(pen.diameter[1], 110.0f / 1.5f + 1.0f + 1e-3f);
            EXPECT_NEAR((pen.diameter[2] - 1.0f) / pen.diameter[1],
                        (pen.diameter[1] - 1.0f) / 110.0f, 1e-5f);
            // Spins from the given rotations of the level before, by one factor 0.5..1.5.
            const float g = pen.spin[1] / 0.07f;
            EXPECT_GE(g, 0.5f);
            EXPECT_LE(g, 1.5f);
            EXPECT_FLOAT_EQ(pen.spin[2], g * 0.14f);
        } else {
            EXPECT_EQ(pen.sides[2], 7);
            EXPECT_FLOAT_EQ(pen.diameter[1], 30.0f);
            EXPECT_FLOAT_EQ(pen.spin[2], -0.21f);
        }
        for (float a : pen.angle) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LE(a, 1.0f);
        }
    }
}

// Type 0 with one side: the stroke is a plain line as wide as the diameter, from the first point
// to the second; equal end points make it one pixel long in x.
TEST(ShapePen, OneLevelDotFigureDrawsAPlainWideLine) {
    struct Case {
        Point a, b;
        int32_t diameter;
    };
    const Case kCases[] = {
        {{10, 10}, {60, 40}, 5}, {{30, 30}, {30, 30}, 1}, {{30, 30}, {30, 30}, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " width " << c.diameter);
        PenRig rig(0, 1, c.diameter, 3);
        const Point a = c.a.x == c.b.x ? Point{c.a.x + 1, c.a.y} : c.a;
        EXPECT_EQ(rig.line(c.a.x, c.a.y, c.b.x, c.b.y), plainLine(a, c.b, c.diameter));
        EXPECT_FALSE(rig.cv.painted().empty());
    }
}

// A figure that stamps one pixel (level 1 places one copy at diameter 0, so on the point itself;
// level 2 is a dot of the derived diameter 1): the stamps of a stroke are exactly the points of
// the walk from the second end point toward the first, the first of them and every
// (spacing + 1)-th after it.
TEST(ShapePen, StampsOnEvery_SpacingPlusOne_thPointOfTheWalk) {
    const Point a{70, 20}, b{12, 51};
    for (int32_t spacing : {0, 1, 4}) {
        SCOPED_TRACE(spacing);
        PenRig rig(3, 1, 0, spacing);
        ASSERT_FLOAT_EQ(rig.pen.diameter[1], 1.0f);
        PixelSet expected;
        const std::vector<Point> walk = walkOf(b, a);
        for (size_t i = 0; i < walk.size(); i += size_t(spacing) + 1)
            expected.insert({walk[i].x, walk[i].y});
        EXPECT_EQ(rig.line(a.x, a.y, b.x, b.y), expected);
        if (spacing == 0) {
            EXPECT_EQ(expected, plainLine(b, a));
        }
    }
    // Equal end points: the walk from (x, y) to (x + 1, y) visits the point once.
    PenRig rig(3, 1, 0, 2);
    EXPECT_EQ(rig.line(40, 33, 40, 33), (PixelSet{{40, 33}}));
}

// Type 3, one side: every stamp is a dot as wide as the derived level-2 diameter, placed on the
// circle of the level-1 diameter at level 1's angle.
TEST(ShapePen, TwoLevelDotFigurePlacesOneDotOnTheLevelOneCircle) {
    PenRig rig(3, 1, 20, 3);
    ShapePenSelect(rig.pen, paletteIndex(5));
    ShapePenStamp(50, 40, rig.pen);
    ShapePenRelease(rig.pen);
    const int32_t x = 50 + int32_t(std::sin(double(rig.pen.angle[0])) * 20.0);
    const int32_t y = 40 + int32_t(std::cos(double(rig.pen.angle[0])) * 20.0);
    EXPECT_EQ(rig.cv.painted(), plainLine({x, y}, {x + 1, y + 1}, int32_t(rig.pen.diameter[1])));
}

// A deepest level of two sides is a line segment in the colour, whatever the type's fill mode.
TEST(ShapePen, TwoSidedDeepestLevelDrawsSegments) {
    for (uint8_t type : {0, 1, 2, 9, 10}) {
        SCOPED_TRACE(int(type));
        PenRig rig(type, 2, 15, 3, 0.0f);
        EXPECT_EQ(rig.pen.fillMode, kPenFillOutline);
        ShapePenSelect(rig.pen, paletteIndex(5));
        ShapePenStamp(50, 40, rig.pen);
        ShapePenRelease(rig.pen);
        const float a = rig.pen.angle[0];
        const Point v0{50 + int32_t(std::sin(double(a)) * 15.0),
                       40 + int32_t(std::cos(double(a)) * 15.0)};
        const float b = 3.14159275f + a;
        const Point v1{50 + int32_t(std::sin(double(b)) * 15.0),
                       40 + int32_t(std::cos(double(b)) * 15.0)};
        EXPECT_EQ(rig.cv.painted(), plainLine(v0, v1));
        EXPECT_EQ(rig.cv.with(kColourSlot), rig.cv.painted());
    }
}

// Fill mode 0 outlines in black (RGB 0: slot 0) and fills with the colour; mode 1 is all colour;
// mode 2 leaves the inside alone.
TEST(ShapePen, FillModesOfAPolygonFigure) {
    for (uint8_t type : {0, 1, 2}) {
        SCOPED_TRACE(int(type));
        PenRig rig(type, 4, 20, 3);
        std::fill(rig.cv.surface.pixels.begin(), rig.cv.surface.pixels.end(), kWhiteSlot);
        ShapePenSelect(rig.pen, paletteIndex(5));
        ShapePenStamp(50, 40, rig.pen);
        ShapePenRelease(rig.pen);
        EXPECT_EQ(rig.cv.at(50, 40), type == 2 ? kWhiteSlot : kColourSlot);
        const size_t black = rig.cv.with(0).size(), colour = rig.cv.with(kColourSlot).size();
        EXPECT_EQ(black > 0, type == 0);
        EXPECT_GT(colour, 0u);
    }
}

TEST(ShapePen, ReleaseSelectsTheStockObjectsAndDeletesItsOwn) {
    PenRig rig(0, 4, 10, 3);
    ShapePenSelect(rig.pen, paletteIndex(5));
    const DrawObject pen = rig.pen.penObject, brush = rig.pen.brushObject;
    EXPECT_EQ(rig.cv.dc.pen, pen);
    EXPECT_EQ(rig.cv.dc.brush, brush);
    ShapePenRelease(rig.pen);
    EXPECT_EQ(rig.cv.dc.pen, stockObject(StockObject::BlackPen));
    EXPECT_EQ(rig.cv.dc.brush, stockObject(StockObject::BlackBrush));
    EXPECT_EQ(objectKind(rig.cv.dc, pen), ObjectKind::None);
    EXPECT_EQ(objectKind(rig.cv.dc, brush), ObjectKind::None);
}

// The figures turn along a stroke by the spin divided by (length / spacing) per stamp, and the
// stroke leaves the pen as it was; ShapePenTurn adds the spin once.
TEST(ShapePen, TurnsAlongAStrokeWithoutKeepingTheTurn) {
    PenRig spun(2, 3, 12, 4, 0.3f), still(2, 3, 12, 4, 0.0f);
    const ShapePen before = spun.pen;
    EXPECT_NE(spun.line(10, 40, 90, 40), still.line(10, 40, 90, 40));
    EXPECT_EQ(spun.pen.angle[0], before.angle[0]);
    EXPECT_EQ(spun.pen.stepCounter, 0);
    ShapePenTurn(spun.pen);
    EXPECT_FLOAT_EQ(spun.pen.angle[0], before.angle[0] + 0.3f);
}

}  // namespace
}  // namespace vivix
