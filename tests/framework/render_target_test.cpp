/*
 * Checks the arithmetic that places a figure in tiles and in rotated copies, using plain numbers
 * and no drawing surface. The tile tests go from the single rules, which tiles are drawn and which
 * are mirrored, to a grid that combines them for a point. The rotation tests go from a turn about
 * the origin to a turn about a centre, and then to the loop that passes each turned copy to a
 * callback. Results are whole pixels, so the expected values also pin down how fractions are
 * dropped.
 */
#include "framework/render_target.h"

#include <gtest/gtest.h>

#include <numbers>
#include <span>
#include <vector>

namespace vivix {
namespace {

// Odd and even refer to the sum of column and row, as on a chessboard: (2, 3) sums to 5 and is
// odd, (3, 1) sums to 4 and is even.
TEST(TileRulesTest, TileTypesDecideDrawnTilesAndMirroredAxes) {
    struct Case {
        int32_t type;
        bool oddDrawn, evenDrawn, columnsMirrored, rowsMirrored;
    };
    const Case cases[] = {
        {0, true, true, true, true},   {1, true, false, true, true}, {2, false, true, true, true},
        {3, true, true, false, false}, {4, true, true, false, true}, {5, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(isTileDrawn(1, 0, c.type), c.oddDrawn);
        EXPECT_EQ(isTileDrawn(2, 3, c.type), c.oddDrawn);
        EXPECT_EQ(isTileDrawn(0, 0, c.type), c.evenDrawn);
        EXPECT_EQ(isTileDrawn(3, 1, c.type), c.evenDrawn);
        // The first argument selects the axis: 1 asks about columns, 0 about rows.
        EXPECT_EQ(isAxisMirrored(1, c.type), c.columnsMirrored);
        EXPECT_EQ(isAxisMirrored(0, c.type), c.rowsMirrored);
    }
    // One tile: Tile Type 1 draws nothing, 2 the single tile.
    EXPECT_FALSE(isTileDrawn(0, 0, 1));
    EXPECT_TRUE(isTileDrawn(0, 0, 2));
    // The sum of these two indexes does not fit in int32_t, yet the tile must still count as even.
    EXPECT_TRUE(isTileDrawn(INT32_MAX, INT32_MAX, 2));
}

TEST(TileRulesTest, TilesAcrossTheSurface) {
    // 7 tiles across 640 pixels: 91 wide, tile 6 spans 546..637.
    const int32_t w = tileSize(640, 7);
    EXPECT_EQ(w, 91);
    EXPECT_EQ(placeInTile(0, 6, w, false), 546);
    // Since 640 / 7 is cut to 91, the tiles end at 7 * 91 = 637 and the last 3 pixels belong to
    // none.
    EXPECT_EQ(placeInTile(w, 6, w, false), 637);
    EXPECT_EQ(tileSize(640, 0), 640);
    // 3 x 1, Tile Type 0: column 1 mirrors columns 0 and 2 left-right.
    const int32_t t = tileSize(300, 3);
    const bool mirrored = isAxisMirrored(1, 0);
    for (int32_t x : {0, 10, 99}) {
        EXPECT_EQ(placeInTile(x, 0, t, mirrored), x);
        // A mirrored tile measures back from its right edge: 100 + 100 - x, so x = 10 lands on
        // 190.
        EXPECT_EQ(placeInTile(x, 1, t, mirrored), 200 - x);
        EXPECT_EQ(placeInTile(x, 2, t, mirrored), 200 + x);
    }
    EXPECT_EQ(placeInTile(10, 1, t, false), 110);
}

TEST(TileRulesTest, PointsArePlacedInTheirTiles) {
    // 3 x 2 tiles on 300 x 200, Tile Type 0: odd columns and rows mirrored.
    const TileGrid g = makeTileGrid(300, 200, 3, 2, 0, true);
    EXPECT_EQ(g.tileWidth, 100);
    EXPECT_EQ(g.tileHeight, 100);
    const IntPoint p{30, 60};  // scaled to (10, 30)
    EXPECT_EQ(placePoint(g, p, 0, 0), (IntPoint{10, 30}));
    EXPECT_EQ(placePoint(g, p, 1, 0), (IntPoint{190, 30}));
    // Column 2 is even and keeps its direction, 200 + 10 = 210; row 1 is mirrored, 200 - 30 = 170.
    EXPECT_EQ(placePoint(g, p, 2, 1), (IntPoint{210, 170}));
    const TileGrid rowsOnly = makeTileGrid(300, 200, 3, 2, 4, false);
    EXPECT_EQ(placePoint(rowsOnly, p, 1, 1), (IntPoint{110, 170}));
    const Rect r = tileRect(g, 2, 1);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 200);
    // Tile counts below 1 count as one tile.
    const TileGrid one = makeTileGrid(640, 480, 0, -2, 0, false);
    EXPECT_EQ(one.xTiles, 1);
    EXPECT_EQ(one.tileHeight, 480);
    EXPECT_EQ(placePoint(one, p, 0, 0), p);
}

// Screen y grows downward, so a counter-clockwise quarter turn takes a point on the right to
// negative y.
TEST(RotationTest, PointsTurnCounterClockwiseOnTheScreen) {
    const float half = float(std::numbers::pi / 2);
    EXPECT_EQ(rotatePoint({100, 0}, half), (IntPoint{0, -100}));
    EXPECT_EQ(rotatePoint({0, 100}, half), (IntPoint{100, 0}));
    EXPECT_EQ(rotatePoint({37, -12}, 0.0f), (IntPoint{37, -12}));
    // Results truncate toward zero: 100 cos 45 = 70.71.
    EXPECT_EQ(rotatePoint({100, 0}, float(std::numbers::pi / 4)), (IntPoint{70, -70}));
    // Negative results show the difference: rounding down would turn -70.71 into -71.
    EXPECT_EQ(rotatePoint({-100, 0}, float(std::numbers::pi / 4)), (IntPoint{-70, 70}));
}

TEST(RotationTest, CopiesTurnAboutTheCentre) {
    // The first two arguments are percentages of the surface: 50% of 640 is 320, 25% of 480 is
    // 120.
    const IntPoint centre = symmetryCentre(50, 25, 640, 480);
    EXPECT_EQ(centre, (IntPoint{320, 120}));
    EXPECT_EQ(rotateAbout({420, 120}, centre, float(std::numbers::pi / 2)), (IntPoint{320, 20}));
    EXPECT_EQ(rotateAbout({5, 7}, {5, 7}, 1.0f), (IntPoint{5, 7}));
}

TEST(RotationTest, SymmetryStepUsesTheProgramsConstants) {
    EXPECT_FLOAT_EQ(symmetryStep(1, 360), 360.0f * 0.0027777778f * 6.283f);
    EXPECT_FLOAT_EQ(symmetryStep(4, 360), 6.283f / 4.0f);
    // The constant 6.283 is slightly less than two pi, so a full turn falls just short; using the
    // exact value would fail here.
    EXPECT_LT(symmetryStep(1, 360), float(2 * std::numbers::pi));
    EXPECT_FLOAT_EQ(symmetryStep(3, 90), 90.0f * 0.0027777778f * 6.283f / 3.0f);
    // Zero copies must give a step of 0 and not a division by zero.
    EXPECT_EQ(symmetryStep(0, 360), 0.0f);
}

// Symmetry 1 draws the figure once as it is; n copies are turned by k * step about the centre.
TEST(RotationTest, TheSymmetryLoopTurnsEachCopy) {
    const IntPoint figure[2] = {{420, 120}, {320, 220}};
    // There is room for one copy only, so the callback has to store the points before the next
    // copy replaces them.
    IntPoint turned[2];
    std::vector<std::vector<IntPoint>> drawn;
    const auto draw = [&](std::span<const IntPoint> copy) {
        drawn.emplace_back(copy.begin(), copy.end());
    };
    forEachSymmetricCopy(makeSymmetry(1, 360, {320, 120}), figure, turned, draw);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], (std::vector<IntPoint>{{420, 120}, {320, 220}}));

    drawn.clear();
    const SymmetryCopies four = makeSymmetry(4, 360, {320, 120});
    EXPECT_FLOAT_EQ(four.step, symmetryStep(4, 360));
    forEachSymmetricCopy(four, figure, turned, draw);
    ASSERT_EQ(drawn.size(), 4u);
    // Each copy is turned from the original figure by k steps, not from the copy before it, so
    // truncation errors do not add up.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(drawn[size_t(k)][size_t(i)],
                      rotateAbout(figure[i], {320, 120}, float(k) * four.step));
    EXPECT_EQ(drawn[1][0], (IntPoint{320, 20}));  // a quarter turn (of 6.283): up the screen
}

}  // namespace
}  // namespace vivix
