// The framework's rules on the drawing surface: tiles, the clip protocol, point rotation and the
// Symmetry and Sweep angle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/framework.h"
#include "platform/surface/geometry.h"

namespace vivix {

// Whether tile (column, row) is drawn for Tile Type t: 1 odd column + row only, 2 even only,
// other types every tile. Any thread.
bool isTileDrawn(int32_t column, int32_t row, int32_t tileType);

// Whether odd tiles along `axis` (1: columns, mirrored left-right; 0: rows, top-bottom) are
// mirrored for Tile Type t: 0..2 both, 3 neither, 4 rows only, 5 columns only.
bool isAxisMirrored(int32_t axis, int32_t tileType);

// An integer surface point: the drawing layer's own, so figures pass straight to it.
using IntPoint = Point;

// Turns a point by `angle` radians (counter-clockwise on the screen): x' = x c + y s,
// y' = -x s + y c in single precision, each truncated toward zero.
IntPoint rotatePoint(IntPoint p, float angle);

// The angle between two of the n copies of Symmetry n over Sweep w degrees:
// w * 0.0027777778 * 6.283 / n as a single-precision float (0 for n < 1).
float symmetryStep(int32_t symmetry, int32_t sweepDegrees);

// A tile's rectangle along one axis: tile size = extent / tiles (integer division; 0 tiles as 1).
int32_t tileSize(int32_t extent, int32_t tiles);

// Places a tile-scaled coordinate v into tile `index` of size `size`, mirrored ((index + 1) *
// size - v) when the tile is odd and the axis is mirrored.
int32_t placeInTile(int32_t v, int32_t index, int32_t size, bool mirrored);

// Symmetry: p turned by `angle` about `centre` (translated by -centre, rotatePoint, back).
IntPoint rotateAbout(IntPoint p, IntPoint centre, float angle);

// The usual symmetry centre: (xCenter * width / 100, yCenter * height / 100), integer division.
IntPoint symmetryCentre(int32_t xCenter, int32_t yCenter, int32_t width, int32_t height);

// The tiling of a vector figure over the surface (X Tiling, Y Tiling, Tile Type, Clip Tiles).
struct TileGrid {
    int32_t xTiles = 1;  // at least 1
    int32_t yTiles = 1;
    int32_t tileWidth = 0;  // width / xTiles
    int32_t tileHeight = 0;
    int32_t tileType = 0;
    bool clipTiles = false;
};

// The grid for a surface; tile counts below 1 count as 1.
TileGrid makeTileGrid(int32_t width, int32_t height, int32_t xTiles, int32_t yTiles,
                      int32_t tileType, bool clipTiles);

// Tile (column, row)'s rectangle: (c * tileW, r * tileH) to ((c + 1) * tileW, (r + 1) * tileH).
Rect tileRect(const TileGrid& grid, int32_t column, int32_t row);

// Whether tile column `column` shows the figure mirrored left-right: an odd column of a Tile
// Type that mirrors columns. mirrorsRow: the same for rows, mirrored top-bottom.
bool mirrorsColumn(const TileGrid& grid, int32_t column);
bool mirrorsRow(const TileGrid& grid, int32_t row);

// A full-screen point of the figure placed in tile (column, row): scaled to (x / xTiles,
// y / yTiles), then offset into the tile, mirrored in odd columns or rows where the Tile Type
// mirrors that axis.
IntPoint placePoint(const TileGrid& grid, IntPoint p, int32_t column, int32_t row);

// placePoint for each point of `figure` into `placed` (at least as many points).
void placePoints(const TileGrid& grid, std::span<const IntPoint> figure, int32_t column,
                 int32_t row, IntPoint* placed);

// Before drawing one tile: intersect the clip with the tile when Clip Tiles is set, then
// excludeOverlays. After it: endTile (resetClip, excludeOverlays). Drawing thread.
void beginTile(ModuleInstance& instance, const TileGrid& grid, int32_t column, int32_t row);
void endTile(ModuleInstance& instance);

// The tile loop of a vector figure: for each tile column and, inside it, each row whose tile the
// Tile Type draws: beginTile, draw(column, row), endTile. `draw` places its points with
// placePoint or placePoints. Drawing thread.
template <typename DrawTile>
void forEachDrawnTile(ModuleInstance& instance, const TileGrid& grid, DrawTile&& draw) {
    for (int32_t column = 0; column < grid.xTiles; ++column) {
        for (int32_t row = 0; row < grid.yTiles; ++row) {
            if (!isTileDrawn(column, row, grid.tileType)) {
                continue;
            }
            beginTile(instance, grid, column, row);
            draw(column, row);
            endTile(instance);
        }
    }
}

// The copies of Symmetry n over Sweep w degrees about a centre.
struct SymmetryCopies {
    int32_t count = 1;  // n; below 2 the figure is drawn once, unturned
    float step = 0.0f;  // symmetryStep(n, w): the angle between two copies
    IntPoint centre;
};

// The copies for Symmetry, Sweep and a centre (symmetryCentre for the usual one).
SymmetryCopies makeSymmetry(int32_t symmetry, int32_t sweepDegrees, IntPoint centre);

// The symmetry loop: with one copy, draw(figure); otherwise for each copy k = 0 .. count - 1 the
// figure turned by k * step about the centre (rotateAbout, into `turned`, which holds at least
// figure.size() points), then draw(turned). Tiling applies to each copy inside `draw`. Drawing
// thread.
template <typename DrawCopy>
void forEachSymmetricCopy(const SymmetryCopies& copies, std::span<const IntPoint> figure,
                          IntPoint* turned, DrawCopy&& draw) {
    if (copies.count <= 1) {
        draw(figure);
        return;
    }
    for (int32_t k = 0; k < copies.count; ++k) {
        const float angle = float(k) * copies.step;
        for (size_t i = 0; i < figure.size(); ++i) {
            turned[i] = rotateAbout(figure[i], copies.centre, angle);
        }
        draw(std::span<const IntPoint>(turned, figure.size()));
    }
}

// Sets the clip region to the whole surface (0, 0, surfaceWidth, surfaceHeight). Drawing thread.
void resetClip(Framework& fw, DrawContext& dc);

// Removes every shown overlay box from the clip region. Drawing thread.
void excludeOverlays(Framework& fw, DrawContext& dc);

// The same on an instance's own surface and framework (nothing without either). Drawing thread.
void resetClip(ModuleInstance& instance);
void excludeOverlays(ModuleInstance& instance);

}  // namespace vivix
