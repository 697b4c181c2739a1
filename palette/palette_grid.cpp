/*
 * Converts between palette entries and pixel rectangles, for painting and for mouse hits. Both
 * directions take their cell size from gridArea, so they agree on the layout. Cell sizes are
 * fractional and edges are truncated, so neighbouring cells can differ by a pixel.
 */
#include "palette/palette_grid.h"

#include <cmath>

#include "palette/palette_settings.h"

namespace vivix {

namespace {

constexpr int kInsetLeftTop = 2;
constexpr int kInsetRightBottom = 3;

struct GridArea {
    int left, top;
    float cellWidth, cellHeight;
};

GridArea gridArea(int width, int height) {
    const int right = width - kInsetRightBottom;
    const int bottom = height - kInsetRightBottom;
    return {kInsetLeftTop, kInsetLeftTop, float(right - kInsetLeftTop) / kPaletteGridColumns,
            float(bottom - kInsetLeftTop) / kPaletteGridRows};
}

// The cell index along one axis whose truncated edges hold `offset` (>= 0), as painted.
int cellAlong(int offset, float cellSize) {
    // The division can be one cell off because painted edges are truncated. With cells 6.25 wide,
    // cell 1 starts at pixel 6, but 6 / 6.25 floors to 0 and is corrected to 1.
    int c = int(std::floor(float(offset) / cellSize));
    if (int(float(c + 1) * cellSize) <= offset)
        ++c;
    else if (c > 0 && int(float(c) * cellSize) > offset)
        --c;
    return c;
}

}  // namespace

GridCell paletteGridCell(int width, int height, int entry) {
    const GridArea a = gridArea(width, height);
    const int column = entry % kPaletteGridColumns;
    const int row = entry / kPaletteGridColumns;
    return {a.left + int(float(column) * a.cellWidth), a.top + int(float(row) * a.cellHeight),
            a.left + int(float(column + 1) * a.cellWidth),
            a.top + int(float(row + 1) * a.cellHeight)};
}

int paletteGridHit(int width, int height, int x, int y) {
    constexpr int kMiss = kPaletteEntryCount - 1;
    const GridArea a = gridArea(width, height);
    // Keeps a control too small for its insets from reaching the division in cellAlong.
    if (!(a.cellWidth > 0.0f) || !(a.cellHeight > 0.0f) || x < a.left || y < a.top)
        return kMiss;
    const int column = cellAlong(x - a.left, a.cellWidth);
    const int row = cellAlong(y - a.top, a.cellHeight);
    if (column >= kPaletteGridColumns || row >= kPaletteGridRows)
        return kMiss;
    const int entry = row * kPaletteGridColumns + column;
    // The grid has 240 cells, so the last four of the bottom row have no entry.
    return entry < kPaletteEntryCount ? entry : kMiss;
}

}  // namespace vivix
