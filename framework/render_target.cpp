/*
 * Places a figure's points into a grid of tiles and supplies the geometry for rotated copies.
 * makeTileGrid fixes the tile size, then placePoint scales a point from the full surface to one
 * tile and flips it in odd rows or columns as the tile type asks. Positions are computed in 64
 * bits and saturated, because control values can be extreme.
 */
#include "framework/render_target.h"

#include <cmath>

#include "framework/numeric.h"

namespace vivix {

// Type 1 draws the odd squares of a checkerboard, type 2 the even ones, and other types draw every
// tile.
bool isTileDrawn(int32_t column, int32_t row, int32_t tileType) {
    // 64-bit sum: columns and rows come from control values.
    const bool odd = ((int64_t(column) + row) & 1) != 0;
    if (tileType == 1) {
        return odd;
    }
    if (tileType == 2) {
        return !odd;
    }
    return true;
}

// Axis 0 is the flip of rows, axis 1 that of columns.
bool isAxisMirrored(int32_t axis, int32_t tileType) {
    switch (tileType) {
        case 3:
            return false;
        case 4:
            return axis == 0;
        case 5:
            return axis == 1;
        default:
            return true;
    }
}

// A positive angle turns (10, 0) towards negative y: a quarter turn gives (0, -10).
IntPoint rotatePoint(IntPoint p, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = float(p.x);
    const float y = float(p.y);
    const float rx = x * c + y * s;
    const float ry = -x * s + y * c;
    return IntPoint{truncToInt(rx), truncToInt(ry)};
}

float symmetryStep(int32_t symmetry, int32_t sweepDegrees) {
    if (symmetry < 1) {
        return 0.0f;
    }
    // Degrees become radians, split among the copies: 360 with symmetry 4 gives about 1.571.
    return float(sweepDegrees) * 0.0027777778f * 6.283f / float(symmetry);
}

int32_t tileSize(int32_t extent, int32_t tiles) {
    // The remainder is dropped: 100 over 3 tiles gives 33.
    return tiles > 0 ? extent / tiles : extent;
}

int32_t placeInTile(int32_t v, int32_t index, int32_t size, bool mirrored) {
    const int64_t origin = int64_t(index) * size;
    // With index 1, size 100 and v 30, the plain position is 130 and the mirrored one 170.
    return saturateToInt32((mirrored && (index & 1) != 0) ? origin + size - v : origin + v);
}

IntPoint rotateAbout(IntPoint p, IntPoint centre, float angle) {
    // Saturated: a projected point can sit at the edge of the 32-bit range.
    const IntPoint r = rotatePoint(
        {saturateToInt32(int64_t(p.x) - centre.x), saturateToInt32(int64_t(p.y) - centre.y)},
        angle);
    return {saturateToInt32(int64_t(r.x) + centre.x), saturateToInt32(int64_t(r.y) + centre.y)};
}

IntPoint symmetryCentre(int32_t xCenter, int32_t yCenter, int32_t width, int32_t height) {
    return {int32_t(int64_t(xCenter) * width / 100), int32_t(int64_t(yCenter) * height / 100)};
}

TileGrid makeTileGrid(int32_t width, int32_t height, int32_t xTiles, int32_t yTiles,
                      int32_t tileType, bool clipTiles) {
    TileGrid g;
    g.xTiles = xTiles > 0 ? xTiles : 1;
    g.yTiles = yTiles > 0 ? yTiles : 1;
    g.tileWidth = tileSize(width, g.xTiles);
    g.tileHeight = tileSize(height, g.yTiles);
    g.tileType = tileType;
    g.clipTiles = clipTiles;
    return g;
}

// The far edges are the next tile's origin, so neighbours share an edge.
Rect tileRect(const TileGrid& grid, int32_t column, int32_t row) {
    return {placeInTile(0, column, grid.tileWidth, false),
            placeInTile(0, row, grid.tileHeight, false),
            placeInTile(0, column + 1, grid.tileWidth, false),
            placeInTile(0, row + 1, grid.tileHeight, false)};
}

bool mirrorsColumn(const TileGrid& grid, int32_t column) {
    return (column & 1) != 0 && isAxisMirrored(1, grid.tileType);
}

bool mirrorsRow(const TileGrid& grid, int32_t row) {
    return (row & 1) != 0 && isAxisMirrored(0, grid.tileType);
}

IntPoint placePoint(const TileGrid& grid, IntPoint p, int32_t column, int32_t row) {
    // With width 640 and 2 tiles, x 300 becomes 150; mirrored in column 1 it lands at 320 + 320 -
    // 150 = 490.
    const int32_t x = p.x / (grid.xTiles > 0 ? grid.xTiles : 1);
    const int32_t y = p.y / (grid.yTiles > 0 ? grid.yTiles : 1);
    return {placeInTile(x, column, grid.tileWidth, mirrorsColumn(grid, column)),
            placeInTile(y, row, grid.tileHeight, mirrorsRow(grid, row))};
}

// The caller provides room in placed for figure.size() points.
void placePoints(const TileGrid& grid, std::span<const IntPoint> figure, int32_t column,
                 int32_t row, IntPoint* placed) {
    for (size_t i = 0; i < figure.size(); ++i) {
        placed[i] = placePoint(grid, figure[i], column, row);
    }
}

SymmetryCopies makeSymmetry(int32_t symmetry, int32_t sweepDegrees, IntPoint centre) {
    return {symmetry, symmetryStep(symmetry, sweepDegrees), centre};
}

}  // namespace vivix
