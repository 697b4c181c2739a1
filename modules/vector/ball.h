// The ring-shaded ball of Sphere and Effect: concentric rings of successive palette colours.
#pragma once

#include <cstdint>

#include "platform/surface/draw_context.h"

namespace vivix {

// The ball shapes: the rings as discs, as squares, or as vertical or horizontal bars.
enum class BallType : int32_t { Discs = 0, Squares = 1, VerticalBars = 2, HorizontalBars = 3 };

// Draws a ball of size `size` centred at (cx, cy): h + 2 rings (h = size / 2) from the outside in,
// ring j filled with palette index (colourStart + j) mod 236, without outline. Leaves the stock
// null pen and white brush selected; the pen selected before is deleted. A type outside 0..3
// draws the rings with no shape. Drawing thread (or the thread owning the memory surface).
void DrawBall(DrawContext& dc, int32_t cx, int32_t cy, int32_t colourStart, int32_t size,
              int32_t type);

}  // namespace vivix
