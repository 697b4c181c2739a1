/*
 * Checks how lines, polylines, Beziers and wide pens turn into pixels. lineWalk, collected through
 * walk, serves as the reference: it steps over the whole line with no clipping, and the pixels
 * that moveTo and lineTo paint on a Canvas must match that list, cut down to the canvas and the
 * clip where needed. A thin line leaves out its end point, so the next segment of a polyline
 * supplies the joint. Properties without a reference list, such as curve connectivity or cap
 * shape, are tested on the painted set.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "draw_test_canvas.h"

using namespace vivix;
using vivix::test::Canvas;
using vivix::test::PixelSet;

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// lineWalk takes a plain function and a user pointer, so the lambda captures nothing and reaches
// the output vector through user.
Points walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Points out;
    lineWalk(
        x1, y1, x2, y2,
        [](int32_t x, int32_t y, void* user) {
            static_cast<Points*>(user)->push_back({x, y});
        },
        &out);
    return out;
}

struct OctantCase {
    const char* octant;
    int32_t dx, dy;
    // The end point is left out, and a half step lands on the smaller coordinate whichever way the
    // line runs: at x = 11 octant 1 has y = 10.5 and lights 10, while octant 8 has y = 9.5 and
    // lights 9.
    Points pixels;
};

// Lines of slope 1/2 from (10, 10) into each octant: every other step is a tie, so the octants
// that take ties the minor way (3, 5, 6, 8) show it.
const OctantCase kOctants[] = {
    {"1 shallow down-right", 4, 2, {{10, 10}, {11, 10}, {12, 11}, {13, 11}}},
    {"2 steep down-right", 2, 4, {{10, 10}, {10, 11}, {11, 12}, {11, 13}}},
    {"3 steep down-left", -2, 4, {{10, 10}, {9, 11}, {9, 12}, {8, 13}}},
    {"4 shallow down-left", -4, 2, {{10, 10}, {9, 10}, {8, 11}, {7, 11}}},
    {"5 shallow up-left", -4, -2, {{10, 10}, {9, 9}, {8, 9}, {7, 8}}},
    {"6 steep up-left", -2, -4, {{10, 10}, {9, 9}, {9, 8}, {8, 7}}},
    {"7 steep up-right", 2, -4, {{10, 10}, {10, 9}, {11, 8}, {11, 7}}},
    {"8 shallow up-right", 4, -2, {{10, 10}, {11, 9}, {12, 9}, {13, 8}}},
};

}  // namespace

TEST(Lines, OctantsStepAsThePlatform) {
    for (const OctantCase& c : kOctants) {
        SCOPED_TRACE(c.octant);
        EXPECT_EQ(walk(10, 10, 10 + c.dx, 10 + c.dy), c.pixels);
        Canvas cv(20, 20);
        moveTo(cv.dc, 10, 10);
        lineTo(cv.dc, 10 + c.dx, 10 + c.dy);
        EXPECT_EQ(cv.painted().size(), 0u) << "black pen on black";
        cv.usePen(PenStyle::Solid, 1, paletteIndex(3));
        // The lineTo above moved the current point to the end, so the start has to be set again.
        moveTo(cv.dc, 10, 10);
        lineTo(cv.dc, 10 + c.dx, 10 + c.dy);
        EXPECT_EQ(cv.painted(), PixelSet(c.pixels.begin(), c.pixels.end()));
        // The current point becomes the end although that pixel is not lit: (14, 12) for octant 1,
        // whose last pixel is (13, 11).
        EXPECT_EQ(cv.dc.current, (Point{10 + c.dx, 10 + c.dy}));
    }
}

TEST(Lines, ReversedLineCoversTheSamePixels) {
    // With the tie rule a line and its reverse light the same pixels once both ends are added.
    const int32_t ends[][4] = {{0, 0, 7, 3},  {0, 0, 3, 7},   {5, 5, -3, 1}, {2, 9, 8, 6},
                               {0, 0, 6, -3}, {-4, 2, 4, -2}, {1, 1, 1, 9},  {0, 0, 9, 0},
                               {3, 3, 9, 9},  {0, 0, 10, 4},  {7, 0, 0, 14}, {0, 0, 12, -6}};
    for (const auto& e : ends) {
        SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3]);
        Points f = walk(e[0], e[1], e[2], e[3]), r = walk(e[2], e[3], e[0], e[1]);
        PixelSet fs(f.begin(), f.end()), rs(r.begin(), r.end());
        fs.insert({e[2], e[3]});
        rs.insert({e[0], e[1]});
        EXPECT_EQ(fs, rs);
        // One pixel per step along the longer axis, the end excluded: (0, 0) to (7, 3) gives 7.
        EXPECT_EQ(f.size(), size_t(std::max(std::abs(e[2] - e[0]), std::abs(e[3] - e[1]))));
    }
    EXPECT_TRUE(walk(4, 4, 4, 4).empty());
}

TEST(Lines, ClippingKeepsThePixelsOfTheWholeLine) {
    struct Case {
        int32_t x1, y1, x2, y2;
    };
    const Case cases[] = {
        {-30, -7, 40, 21},
        {35, -12, -9, 30},
        {-1000000, -500001, 1000000, 500000},
        {7, -999999, 9, 999999},
        {-400000, 123457, 600000, -300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        for (bool clipRect : {false, true}) {
            Canvas cv(16, 12);
            PixelSet want;
            for (auto [x, y] : walk(c.x1, c.y1, c.x2, c.y2))
                if (x >= 0 && x < 16 && y >= 0 && y < 12 &&
                    (!clipRect || (x >= 3 && x < 11 && y >= 2 && y < 9 && !(x >= 5 && x < 7))))
                    want.insert({x, y});
            if (clipRect) {
                // Right and bottom are exclusive, so the two calls keep columns 3, 4 and 7 to 10
                // in rows 2 to 8. That makes two spans per row, and the line has to resume after
                // the gap at the right step.
                intersectClipRect(cv.dc, 3, 2, 11, 9);
                excludeClipRect(cv.dc, 5, 0, 7, 12);
            }
            cv.usePen(PenStyle::Solid, 1, paletteIndex(0));
            moveTo(cv.dc, c.x1, c.y1);
            lineTo(cv.dc, c.x2, c.y2);
            EXPECT_EQ(cv.painted(), want);
        }
    }
}

TEST(Lines, ExtremeCoordinatesStayExact) {
    Canvas cv(20, 20);
    cv.usePen(PenStyle::Solid, 1, rgb(255, 255, 255));
    // The coordinate difference is 2^32 - 1, which does not fit in int32_t, so the stepping needs
    // wider arithmetic.
    moveTo(cv.dc, INT32_MIN, INT32_MIN);
    lineTo(cv.dc, INT32_MAX, INT32_MAX);
    PixelSet diagonal;
    for (int32_t i = 0; i < 20; ++i)
        diagonal.insert({i, i});
    EXPECT_EQ(cv.painted(), diagonal);
    // Nearly flat across 2^32 pixels: one pixel per column, in rows 1 or 2, never going up.
    Canvas flat(20, 20);
    flat.usePen(PenStyle::Solid, 1, rgb(255, 255, 255));
    moveTo(flat.dc, INT32_MIN, 0);
    lineTo(flat.dc, INT32_MAX, 3);
    PixelSet p = flat.painted();
    ASSERT_EQ(p.size(), 20u);
    int32_t lastY = 0;
    for (int32_t x = 0; x < 20; ++x) {
        // -1 survives for a column with no pixel and fails the row check below. Around these
        // columns the exact height is near 3 * 2^31 / 2^32 = 1.5, so either row is accepted.
        int32_t y = -1;
        for (int32_t r = 0; r < 20; ++r)
            if (p.count({x, r}))
                y = r;
        EXPECT_TRUE(y == 1 || y == 2) << x;
        EXPECT_GE(y, lastY);
        lastY = y;
    }
}

TEST(Lines, PolylineAndBezierJoinWithoutGaps) {
    Canvas cv(24, 24);
    cv.usePen(PenStyle::Solid, 1, paletteIndex(7));
    const Point zig[] = {{1, 1}, {10, 4}, {2, 12}, {20, 20}};
    polyline(cv.dc, zig, 4);
    PixelSet want;
    // Each segment omits its end, which the next one lights as its start; the last point, (20,
    // 20), has no successor and stays out.
    for (size_t i = 0; i + 1 < 4; ++i)
        for (auto p : walk(zig[i].x, zig[i].y, zig[i + 1].x, zig[i + 1].y))
            want.insert(p);
    EXPECT_EQ(cv.painted(), want);
    EXPECT_EQ(cv.dc.current, (Point{0, 0})) << "polyline leaves the current point";

    // A Bezier runs from its start to (but not including) its end, 8-connected, and is the
    // same every time.
    Canvas a(40, 40), b(40, 40);
    const Point curve[] = {{2, 30}, {10, -10}, {30, 50}, {37, 5}};
    for (Canvas* c : {&a, &b}) {
        c->usePen(PenStyle::Solid, 1, paletteIndex(1));
        polyBezier(c->dc, curve, 4);
    }
    EXPECT_EQ(a.surface.pixels, b.surface.pixels);
    PixelSet bz = a.painted();
    EXPECT_TRUE(bz.count({2, 30}));
    EXPECT_FALSE(bz.count({37, 5}));
    for (auto [x, y] : bz) {
        // The start is exempt. Each other pixel needs a painted one among its eight neighbours,
        // and the offset (0, 0) is skipped because a pixel would otherwise count as touching
        // itself.
        bool touches = x == 2 && y == 30;
        for (int dy = -1; dy <= 1 && !touches; ++dy)
            for (int dx = -1; dx <= 1 && !touches; ++dx)
                touches = (dx || dy) && bz.count({x + dx, y + dy});
        EXPECT_TRUE(touches) << x << "," << y;
    }
    polyBezier(a.dc, curve, 3);  // not 1 + 3n points: nothing
    EXPECT_EQ(a.surface.pixels, b.surface.pixels);
}

TEST(Lines, WidePenCoversItsWidthWithRoundEnds) {
    for (int32_t w : {2, 3, 4, 5, 8}) {
        SCOPED_TRACE(w);
        Canvas cv(40, 40);
        cv.usePen(PenStyle::Solid, w, paletteIndex(0));
        moveTo(cv.dc, 10, 20);
        lineTo(cv.dc, 30, 20);
        PixelSet p = cv.painted();
        // w rows at the middle of the line, w columns through a vertical line.
        int rows = 0;
        for (int32_t y = 0; y < 40; ++y)
            rows += p.count({20, y}) ? 1 : 0;
        EXPECT_EQ(rows, w);
        // Round ends: the end reaches about w/2 past the end point along the line, but its
        // corners are cut.
        EXPECT_TRUE(p.count({30 + (w - 1) / 2, 20}) || p.count({30 + (w - 1) / 2, 19}));
        // For w = 5 the cap must reach column 32 and stop before column 33.
        EXPECT_FALSE(p.count({30 + w / 2 + 1, 20}));
        if (w >= 4) {
            // For w = 8 the corner tested is (33, 16), which a square cap would paint.
            int32_t top = 20 - w / 2;
            EXPECT_FALSE(p.count({30 + (w - 1) / 2, top})) << "the cap's box corner";
        }
    }
}
