/*
 * Converts between rings measured on the whole surface and rings inside one tile. The caller keeps
 * the surface ring; each call divides it by the tile counts, paints inward from there, and then
 * advances it by multiples of the same counts.
 */
#include "modules/raster/inward_rings.h"

#include <algorithm>

#include "framework/render_target.h"

namespace vivix {

InwardStep beginInwardStep(const RingRect& surfaceRing, int32_t width, int32_t height,
                           int32_t xTiles, int32_t yTiles, int32_t tileType) {
    // A live tiling can fall below 1; it counts as 1 (docs/DEVIATIONS.md, "Raster tile counts").
    InwardStep step;
    step.grid = makeTileGrid(width, height, xTiles, yTiles, tileType, false);
    const TileGrid& g = step.grid;
    step.ring = {surfaceRing.left / g.xTiles, surfaceRing.top / g.yTiles,
                 surfaceRing.right / g.xTiles, surfaceRing.bottom / g.yTiles};
    // Copied before the shift below, so it stays in tile (0, 0) while the painted ring moves.
    step.tileRing = step.ring;
    if (!isTileDrawn(0, 0, tileType)) {
        if (g.xTiles > 1) {
            step.ring.left += g.tileWidth;
            step.ring.right += g.tileWidth;
        } else if (g.yTiles > 1) {
            step.ring.top += g.tileHeight;
            step.ring.bottom += g.tileHeight;
        } else {
            step.ring.left = step.ring.right + 1;  // nothing is painted
        }
    }
    return step;
}

RingRect advanceSurfaceRing(const RingRect& surfaceRing, int32_t rings, int32_t xTiles,
                            int32_t yTiles) {
    xTiles = std::max(xTiles, 1);
    yTiles = std::max(yTiles, 1);
    // Whole multiples keep the next division exact: 5 rings with 3 columns move left from 0 to 15,
    // which divides to 5.
    return {surfaceRing.left + rings * xTiles, surfaceRing.top + rings * yTiles,
            surfaceRing.right - rings * xTiles, surfaceRing.bottom - rings * yTiles};
}

}  // namespace vivix
