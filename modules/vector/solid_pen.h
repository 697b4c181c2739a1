// Drawing a figure with a solid pen of its own: the vector kinds stroke a frame in its colour and
// replay it in black through this.
#pragma once

#include <cstdint>

#include "platform/surface/draw_context.h"

namespace vivix {

// Selects a solid pen of `width` in `colour`, runs draw(), then selects the stock black pen and
// deletes the pen. Drawing thread.
template <typename Draw>
void drawWithSolidPen(DrawContext& dc, int32_t width, ColorRef colour, Draw draw) {
    const DrawObject pen = createPen(dc, PenStyle::Solid, width, colour);
    selectObject(dc, pen);
    draw();
    selectObject(dc, stockObject(StockObject::BlackPen));
    deleteObject(dc, pen);
}

}  // namespace vivix
