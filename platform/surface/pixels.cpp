// Single pixels and colour look-ups through the hardware palette.
#include <climits>
#include <mutex>

#include "platform/surface/draw.h"

namespace vivix {

static ColorRef toColorRef(Rgb c) {
    return rgb(c.r, c.g, c.b);
}

static Rgb slotColor(const Surface& s, uint8_t slot) {
    // The colour is copied out while the lock is held, so the three components belong together.
    std::lock_guard<std::mutex> g(s.palette.lock);
    return s.palette.slots[slot];
}

ColorRef setPixel(DrawContext& dc, int32_t x, int32_t y, ColorRef color) {
    // The bounds are tested as well as the clip, because the index below must stay inside the
    // pixel array whatever the clip holds.
    if (!dc.surface || !regionContainsPoint(dc.clip, x, y) || x < 0 || y < 0 ||
        x >= dc.surface->width || y >= dc.surface->height)
        return kInvalidColor;
    uint8_t& pixel = dc.surface->pixels[size_t(y) * size_t(dc.surface->width) + size_t(x)];
    // The mix mode combines the new slot with the old one, so the colour returned is that of the
    // slot stored, which may differ from the one asked for.
    pixel = applyMix(mixMasks(dc.mixMode, colorToSlot(*dc.surface, color)), pixel);
    return toColorRef(slotColor(*dc.surface, pixel));
}

PixelRead getPixel(const DrawContext& dc, int32_t x, int32_t y) {
    PixelRead out;
    if (!dc.surface || !regionContainsPoint(dc.clip, x, y) || x < 0 || y < 0 ||
        x >= dc.surface->width || y >= dc.surface->height)
        return out;
    out.valid = true;
    // One byte per pixel and no row padding: on a surface 100 wide, (5, 2) is byte 205. Widening
    // before multiplying avoids 32-bit signed overflow.
    out.slot = dc.surface->pixels[size_t(y) * size_t(dc.surface->width) + size_t(x)];
    out.rgb = slotColor(*dc.surface, out.slot);
    return out;
}

ColorRef getPixelColor(const DrawContext& dc, int32_t x, int32_t y) {
    PixelRead p = getPixel(dc, x, y);
    return p.valid ? toColorRef(p.rgb) : kInvalidColor;
}

int32_t nearestPaletteIndex(const DrawContext& dc, ColorRef color) {
    if (isPaletteIndexColor(color)) {
        uint32_t i = color & 0xFFFFu;
        int count = dc.surface ? dc.surface->palette.logicalCount : kAnimatedCount;
        // An index outside the logical palette falls back to 0: with a logicalCount of 16, index
        // 20 gives 0.
        return i < uint32_t(count) && i < uint32_t(kAnimatedCount) ? int32_t(i) : 0;
    }
    if (!dc.surface)
        return 0;
    // One snapshot lets the whole search run on consistent colours without holding the lock.
    auto slots = snapshotPalette(*dc.surface);
    int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
    int32_t best = 0;
    int bestDist = INT_MAX;
    for (int i = 0; i < kAnimatedCount; ++i) {
        const Rgb& c = slots[size_t(kFirstAnimatedSlot + i)];
        int dr = r - c.r, dg = g - c.g, db = b - c.b;
        int d = dr * dr + dg * dg + db * db;
        // The strict test keeps the lowest index on a tie. For red 10, an entry (8, 0, 0) scores 4
        // and beats (10, 3, 0) at 9. The result counts from kFirstAnimatedSlot and is not a slot
        // number.
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace vivix
