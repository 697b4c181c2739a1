// The custom palette editor's grid: 16 columns by 15 rows of cells, entry 16 x row + column, in
// a control's client area shrunk by 2 on the left and top and by 3 on the right and bottom. The
// geometry is kept here so that the page only paints and forwards the mouse.
#pragma once

namespace vivix {

inline constexpr int kPaletteGridColumns = 16;
inline constexpr int kPaletteGridRows = 15;

// A cell in the control's pixels; right and bottom are exclusive.
struct GridCell {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The cell of `entry` (0..235) in a control of width x height (edges truncated).
GridCell paletteGridCell(int width, int height, int entry);

// The entry under (x, y); 235 where the point hits no cell.
int paletteGridHit(int width, int height, int x, int y);

}  // namespace vivix
