// The geometry of pictures painted ring by ring from the outside in: where one call's rings lie
// in the first drawn tile, and how the outer ring advances between calls.
#pragma once

#include <cstdint>

#include "framework/render_target.h"
#include "modules/raster/ring_edges.h"
#include "modules/raster/tile_copies.h"

namespace vivix {

// One call's starting rings and its tiles.
struct InwardStep {
    RingRect ring;      // where the rings are painted, in the first drawn tile
    RingRect tileRing;  // the same ring in tile (0, 0), for replicateRing
    TileGrid grid;      // the surface's tiles (never clipped: the copies fill them)
};

// grid = makeTileGrid of the surface (tile counts below 1 count as 1); ring = the surface ring
// divided by the tile counts (truncating), tileRing = ring; when the tile rule hides tile (0, 0),
// ring moves right by a tile (more than one column), else down (more than one row), else
// becomes empty. Any thread.
InwardStep beginInwardStep(const RingRect& surfaceRing, int32_t width, int32_t height,
                           int32_t xTiles, int32_t yTiles, int32_t tileType);

// The surface ring after a call that paints `rings` rings: each side moves inward by `rings`
// tile steps (left + rings * xTiles, top + rings * yTiles, ...).
RingRect advanceSurfaceRing(const RingRect& surfaceRing, int32_t rings, int32_t xTiles,
                            int32_t yTiles);

// Paints one call's rings from `step` inward: each ring through paint(ring), then copied into
// the other tiles when there are more than one. False as soon as a ring has no pixels left (the
// picture is complete), true once `rings` rings are painted. Drawing thread.
template <typename PaintRing>
bool paintInwardRings(DrawContext& dc, InwardStep& step, int32_t rings, int32_t xTiles,
                      int32_t yTiles, PaintRing paint) {
    for (int32_t i = 0; i < rings; ++i) {
        if (!ringHasPixels(step.ring))
            return false;
        paint(step.ring);
        if (xTiles + yTiles > 2)
            replicateRing(dc, step.grid, step.ring, step.tileRing);
        step.ring = ringInside(step.ring);
        step.tileRing = ringInside(step.tileRing);
    }
    return true;
}

}  // namespace vivix
