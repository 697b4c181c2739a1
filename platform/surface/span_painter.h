// Inside the drawing layer: painting horizontal runs of pixels through the clip region with a
// mix mode. Every rasteriser ends here, so this is the one place that writes surface pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/draw_context.h"

namespace vivix {

struct SpanPainter {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    const Region* clip = nullptr;
    MixMode mode = MixMode::CopyPen;
    uint8_t slot = 0;
};

// A painter for the context's surface and clip with the given mix mode and slot.
SpanPainter makePainter(const DrawContext& dc, MixMode mode, uint8_t slot);
// A painter that writes nothing when the pen or brush draws nothing.
inline bool paintsNothing(const SpanPainter& p) {
    return p.mode == MixMode::Nop || !p.pixels || !p.clip || p.clip->bands.empty();
}

// Paints pixels [x0, x1) of row y that lie inside the clip and the surface.
void paintSpan(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1);
// Same, leaving out the pixels of `holes` (sorted disjoint pairs x0, x1 of the same row).
void paintSpanExcept(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1,
                     const std::vector<int64_t>& holes);

// Rows [top, bottom) and columns [left, right) any painting can reach: the clip box, 64-bit.
struct Box64 {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};
Box64 clipBox64(const DrawContext& dc);

}  // namespace vivix
