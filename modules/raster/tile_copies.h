// Tile replication of a raster ring: the ring just painted in the first drawn tile is copied
// into every other drawn tile, reversed along the axes the tile type mirrors.
#pragma once

#include <cstdint>

#include "modules/raster/ring_edges.h"
#include "platform/surface/draw_context.h"

namespace vivix {

// Visits the tiles row by row and, within a row, column by column; skips the tiles the tile rule
// hides and the first drawn tile (where `source` was painted). Every other drawn tile gets the
// ring `tileRing` (the same ring in tile (0, 0)) moved by (column * tileWidth, row * tileHeight),
// its top, bottom, left and right edges copied in that order from `source` on the surface: an odd
// column of a type that mirrors columns swaps left and right and reverses the rows; an odd row of
// a type that mirrors rows swaps top and bottom and reverses the columns. Drawing thread.
void replicateRing(DrawContext& dc, int32_t xTiles, int32_t yTiles, int32_t tileWidth,
                   int32_t tileHeight, int32_t tileType, const RingRect& source,
                   const RingRect& tileRing);

}  // namespace vivix
