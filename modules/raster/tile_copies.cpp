#include "modules/raster/tile_copies.h"

#include "platform/surface/blit.h"

namespace vivix {
namespace {

// Copies the `length`-pixel row at (sourceX, sourceY) to (x, y), reversed when asked.
void copyRow(DrawContext& dc, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
             int32_t length, bool reversed) {
    if (reversed)
        stretchBlt(dc, x, y, length, 1, dc, sourceX + length - 1, sourceY, -length, 1,
                   RasterOp::SourceCopy);
    else
        bitBlt(dc, x, y, length, 1, dc, sourceX, sourceY, RasterOp::SourceCopy);
}

// Copies the `length`-pixel column at (sourceX, sourceY) to (x, y), reversed when asked.
void copyColumn(DrawContext& dc, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                int32_t length, bool reversed) {
    if (reversed)
        stretchBlt(dc, x, y, 1, length, dc, sourceX, sourceY + length - 1, 1, -length,
                   RasterOp::SourceCopy);
    else
        bitBlt(dc, x, y, 1, length, dc, sourceX, sourceY, RasterOp::SourceCopy);
}

}  // namespace

void copyTileBlock(DrawContext& dc, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY,
                   int32_t w, int32_t h, bool leftRight, bool topBottom) {
    if (w <= 0 || h <= 0)
        return;
    if (!leftRight && !topBottom) {
        bitBlt(dc, x, y, w, h, dc, sourceX, sourceY, RasterOp::SourceCopy);
        return;
    }
    // A negative source extent at its far edge walks the block backwards along that axis.
    stretchBlt(dc, x, y, w, h, dc, leftRight ? sourceX + w - 1 : sourceX,
               topBottom ? sourceY + h - 1 : sourceY, leftRight ? -w : w, topBottom ? -h : h,
               RasterOp::SourceCopy);
}

void replicateRing(DrawContext& dc, const TileGrid& grid, const RingRect& source,
                   const RingRect& tileRing) {
    if (!ringHasPixels(source))
        return;
    const int32_t rowLength = source.right - source.left + 1;
    const int32_t columnLength = source.bottom - source.top + 1;
    bool first = true;
    for (int32_t row = 0; row < grid.yTiles; ++row) {
        for (int32_t column = 0; column < grid.xTiles; ++column) {
            if (!isTileDrawn(column, row, grid.tileType))
                continue;
            if (first) {  // the tile the ring was painted in
                first = false;
                continue;
            }
            const int32_t left = tileRing.left + column * grid.tileWidth;
            const int32_t top = tileRing.top + row * grid.tileHeight;
            const int32_t right = left + rowLength - 1, bottom = top + columnLength - 1;
            const bool leftRight = mirrorsColumn(grid, column), topBottom = mirrorsRow(grid, row);
            // Copies that reach past the surface read or write nothing there (docs/DEVIATIONS.md,
            // "Folded edges at the surface's border").
            copyRow(dc, left, top, source.left, topBottom ? source.bottom : source.top, rowLength,
                    leftRight);
            copyRow(dc, left, bottom, source.left, topBottom ? source.top : source.bottom,
                    rowLength, leftRight);
            copyColumn(dc, left, top, leftRight ? source.right : source.left, source.top,
                       columnLength, topBottom);
            copyColumn(dc, right, top, leftRight ? source.left : source.right, source.top,
                       columnLength, topBottom);
        }
    }
}

}  // namespace vivix
