// The geometry of pictures painted ring by ring from the outside in: where one call's rings lie
// in the first drawn tile, and how the outer ring advances between calls.
#pragma once

#include <cstdint>

#include "modules/raster/ring_edges.h"

namespace vivix {

// One call's starting rings and tile size.
struct InwardStep {
    RingRect ring;      // r: where the rings are painted, in the first drawn tile
    RingRect tileRing;  // the same ring in tile (0, 0), for replicateRing
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
};

// tileWidth = width / xTiles, tileHeight = height / yTiles; r = the surface ring divided by the
// tile counts (truncating), tileRing = r; when the tile rule hides tile (0, 0), r moves right by
// a tile (more than one column), else down (more than one row), else becomes empty. Tile counts
// below 1 count as 1. Any thread.
InwardStep beginInwardStep(const RingRect& surfaceRing, int32_t width, int32_t height,
                           int32_t xTiles, int32_t yTiles, int32_t tileType);

// The surface ring after a call that paints `rings` rings: each side moves inward by `rings`
// tile steps (left + rings * xTiles, top + rings * yTiles, ...).
RingRect advanceSurfaceRing(const RingRect& surfaceRing, int32_t rings, int32_t xTiles,
                            int32_t yTiles);

}  // namespace vivix
