// The ball: each ring is a solid brush of the next colour, painted over the larger ring before it,
// so a ball of size d shows d / 2 + 2 bands running inwards through the palette.
#include "modules/vector/ball.h"

#include "framework/numeric.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

// Ring j of a ball centred at (cx, cy) with half size h; 64-bit sums kept to int32, so that a ball
// placed far off the surface cannot overflow.
void paintRing(DrawContext& dc, int64_t cx, int64_t cy, int64_t h, int64_t j, int32_t type) {
    auto c = [](int64_t v) { return saturateToInt32(v); };
    switch (BallType(type)) {
        case BallType::Discs:
            ellipse(dc, c(cx - (h + 1) + j), c(cy - (h + 1) + j), c(cx + (h + 1) - j),
                    c(cy + (h + 1) - j));
            break;
        case BallType::Squares:
            rectangle(dc, c(cx - (h + 1) + j), c(cy - (h + 1) + j), c(cx + (h + 1) - j),
                      c(cy + (h + 1) - j));
            break;
        case BallType::VerticalBars: {
            const int64_t x0 = cx - h - 1 + 3 * j;
            rectangle(dc, c(x0 - 1), c(cy - (h + 2)), c(x0 + 3), c(cy + h + 2));
            break;
        }
        case BallType::HorizontalBars: {
            const int64_t y0 = cy - h - 1 + 3 * j;
            rectangle(dc, c(cx - (h + 2)), c(y0 - 1), c(cx + h + 2), c(y0 + 3));
            break;
        }
    }
}

}  // namespace

void DrawBall(DrawContext& dc, int32_t cx, int32_t cy, int32_t colourStart, int32_t size,
              int32_t type) {
    deleteObject(dc, selectObject(dc, stockObject(StockObject::NullPen)));
    const int64_t h = size >> 1;
    for (int64_t j = 0; j <= h + 1; ++j) {
        const DrawObject brush = createSolidBrush(dc, paletteIndex(colourIndex(colourStart + j)));
        selectObject(dc, brush);
        paintRing(dc, cx, cy, h, j, type);
        selectObject(dc, stockObject(StockObject::WhiteBrush));
        deleteObject(dc, brush);
    }
}

}  // namespace vivix
