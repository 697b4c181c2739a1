#include "modules/raster/tile_copies.h"

#include "framework/render_target.h"
#include "platform/surface/blit.h"

namespace vivix {
namespace {

// Copies the n-pixel row at (sx, sy) to (dx, dy), reversed when asked.
void copyRow(DrawContext& dc, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t n,
             bool reversed) {
    if (reversed)
        stretchBlt(dc, dx, dy, n, 1, dc, sx + n - 1, sy, -n, 1, RasterOp::SourceCopy);
    else
        bitBlt(dc, dx, dy, n, 1, dc, sx, sy, RasterOp::SourceCopy);
}

// Copies the m-pixel column at (sx, sy) to (dx, dy), reversed when asked.
void copyColumn(DrawContext& dc, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t m,
                bool reversed) {
    if (reversed)
        stretchBlt(dc, dx, dy, 1, m, dc, sx, sy + m - 1, 1, -m, RasterOp::SourceCopy);
    else
        bitBlt(dc, dx, dy, 1, m, dc, sx, sy, RasterOp::SourceCopy);
}

}  // namespace

void replicateRing(DrawContext& dc, int32_t xTiles, int32_t yTiles, int32_t tileWidth,
                   int32_t tileHeight, int32_t tileType, const RingRect& s, const RingRect& q) {
    if (!ringHasPixels(s))
        return;
    const int32_t n = s.right - s.left + 1, m = s.bottom - s.top + 1;
    const bool mirrorColumns = isAxisMirrored(1, tileType),
               mirrorRows = isAxisMirrored(0, tileType);
    bool first = true;
    for (int32_t row = 0; row < yTiles; ++row) {
        for (int32_t column = 0; column < xTiles; ++column) {
            if (!isTileDrawn(column, row, tileType))
                continue;
            if (first) {  // the tile the ring was painted in
                first = false;
                continue;
            }
            const int32_t left = q.left + column * tileWidth, top = q.top + row * tileHeight;
            const int32_t right = left + n - 1, bottom = top + m - 1;
            const bool lr = mirrorColumns && (column & 1), tb = mirrorRows && (row & 1);
            // Copies that reach past the surface read or write nothing there (docs/DEVIATIONS.md,
            // "Folded edges at the surface's border").
            copyRow(dc, left, top, s.left, tb ? s.bottom : s.top, n, lr);
            copyRow(dc, left, bottom, s.left, tb ? s.top : s.bottom, n, lr);
            copyColumn(dc, left, top, lr ? s.right : s.left, s.top, m, tb);
            copyColumn(dc, right, top, lr ? s.left : s.right, s.top, m, tb);
        }
    }
}

}  // namespace vivix
