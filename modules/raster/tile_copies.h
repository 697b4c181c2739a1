// Tile replication of a raster ring: the ring just painted in the first drawn tile is copied
// into every other drawn tile, reversed along the axes the tile type mirrors.
#pragma once

#include <cstdint>

#include "framework/render_target.h"
#include "modules/raster/ring_edges.h"
#include "platform/surface/draw_context.h"

namespace vivix {

// Visits the tiles row by row and, within a row, column by column; skips the tiles the tile rule
// hides and the first drawn tile (where `source` was painted). Every other drawn tile gets the
// ring `tileRing` (the same ring in tile (0, 0)) moved by (column * tileWidth, row * tileHeight),
// its top, bottom, left and right edges copied in that order from `source` on the surface: a
// column the grid mirrors (mirrorsColumn) swaps left and right and reverses the rows; a row it
// mirrors (mirrorsRow) swaps top and bottom and reverses the columns. Drawing thread.
void replicateRing(DrawContext& dc, const TileGrid& grid, const RingRect& source,
                   const RingRect& tileRing);

// Copies the w x h block at (sourceX, sourceY) of the surface to (x, y), reversed left-to-right
// and top-to-bottom where asked: a whole tile's copy for the kinds that finish a tile at once.
// Drawing thread.
void copyTileBlock(DrawContext& dc, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                   int32_t w, int32_t h, bool leftRight, bool topBottom);

}  // namespace vivix
