// Inside the drawing layer: painting horizontal runs of pixels through the clip region with a
// mix mode. Every rasteriser ends here, so this is the one place that writes surface pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/surface/draw_context.h"

namespace vivix {

struct SpanPainter {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    const Region* clip = nullptr;
    MixMasks mix;  // what the mix mode does with the pen or brush slot
    // The clip when it is one rectangle (most drawing), cut to the surface, so a span is cut
    // without a band search; `solid` when the mode writes one slot (mix.flip) whatever was
    // there, so such a span is one memset.
    bool clipIsRect = false;
    bool solid = false;
    int32_t rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;
};

// A painter for the context's surface and clip with the given mix mode and slot.
SpanPainter makePainter(const DrawContext& dc, MixMode mode, uint8_t slot);
// A painter that writes nothing when the pen or brush draws nothing.
inline bool paintsNothing(const SpanPainter& p) {
    return (p.mix.keep == 0xFF && p.mix.flip == 0) || !p.pixels || !p.clip || p.clip->bands.empty();
}

// memset, with the short runs of wide pens and thin shapes written inline: two stores that may
// overlap cover any length up to twice their size.
inline void fillBytes(uint8_t* dst, uint8_t v, size_t n) {
    if (n >= 16) {
        std::memset(dst, v, n);
    } else if (n >= 8) {
        uint64_t w = 0x0101010101010101ull * v;
        std::memcpy(dst, &w, 8);
        std::memcpy(dst + n - 8, &w, 8);
    } else if (n >= 4) {
        uint32_t w = 0x01010101u * v;
        std::memcpy(dst, &w, 4);
        std::memcpy(dst + n - 4, &w, 4);
    } else if (n > 0) {
        dst[0] = v;
        dst[n / 2] = v;
        dst[n - 1] = v;
    }
}

// paintSpan for the painters that take no fast path.
void paintSpanClipped(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1);

// Paints pixels [x0, x1) of row y that lie inside the clip and the surface.
inline void paintSpan(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1) {
    if (p.clipIsRect && p.solid) {
        if (y < p.rectTop || y >= p.rectBottom)
            return;
        int64_t a = std::max<int64_t>(x0, p.rectLeft), b = std::min<int64_t>(x1, p.rectRight);
        if (a < b)
            fillBytes(p.pixels + size_t(y) * size_t(p.width) + size_t(a), p.mix.flip,
                      size_t(b - a));
        return;
    }
    paintSpanClipped(p, y, x0, x1);
}
// Same, leaving out the pixels of `holes` (sorted disjoint pairs x0, x1 of the same row).
void paintSpanExcept(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1,
                     std::span<const int64_t> holes);

// Rows [top, bottom) and columns [left, right) any painting can reach: the clip box, 64-bit.
struct Box64 {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};
Box64 clipBox64(const DrawContext& dc);

}  // namespace vivix
