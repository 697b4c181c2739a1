/*
 * Paints horizontal runs of 8-bit pixels through a clip region, changing each pixel with a keep
 * mask and a flip value. makePainter resolves a context once into a SpanPainter, which the paint
 * functions then take for each span. The header's paintSpan handles a solid mode under a
 * one-rectangle clip itself and passes other spans to paintSpanClipped, which cuts them to the
 * clip and hands the pieces to mixRun. A painter borrows the surface's pixels and the context's
 * clip, so it must not outlive either.
 */
#include "platform/surface/span_painter.h"

#include <algorithm>
#include <cstring>

namespace vivix {

SpanPainter makePainter(const DrawContext& dc, MixMode mode, uint8_t slot) {
    SpanPainter p;
    if (dc.surface && !dc.surface->pixels.empty()) {
        p.pixels = dc.surface->pixels.data();
        p.width = dc.surface->width;
        p.height = dc.surface->height;
    }
    p.clip = &dc.clip;
    p.mix = mixMasks(mode, slot);
    // One band with two x values is a single rectangle. Requiring pixels here lets paintSpan's
    // fast path skip its own null check.
    if (p.pixels && dc.clip.bands.size() == 1 && dc.clip.bands[0].xs.size() == 2) {
        // The clip already lies inside the surface; the clamp keeps a damaged clip harmless.
        const RegionBand& b = dc.clip.bands[0];
        p.clipIsRect = true;
        p.rectLeft = std::clamp(b.xs[0], 0, p.width);
        p.rectRight = std::clamp(b.xs[1], 0, p.width);
        p.rectTop = std::clamp(b.top, 0, p.height);
        p.rectBottom = std::clamp(b.bottom, 0, p.height);
    }
    p.solid = p.mix.keep == 0;
    return p;
}

// Applies the mix to n pixels starting at row, eight at a time.
static void mixRun(uint8_t* row, int32_t n, MixMasks m) {
    if (m.keep == 0) {
        fillBytes(row, m.flip, size_t(n));
        return;
    }
    // Multiplying by 0x01 repeated copies the mask into all eight bytes: 0x0F becomes
    // 0x0F0F0F0F0F0F0F0F. AND and XOR carry nothing between bytes, so byte order does not matter.
    const uint64_t keep = 0x0101010101010101ull * m.keep, flip = 0x0101010101010101ull * m.flip;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, row + i, 8);
        w = (w & keep) ^ flip;
        std::memcpy(row + i, &w, 8);
    }
    for (; i < n; ++i)
        row[i] = applyMix(m, row[i]);
}

// The band holding row y, or null.
static const RegionBand* bandAt(const Region& r, int64_t y) {
    // Finds the first band whose bottom is below y on the surface; this needs bands sorted by
    // bottom. The row may still fall in a gap above that band, hence the check of top.
    auto it = std::upper_bound(r.bands.begin(), r.bands.end(), y,
                               [](int64_t v, const RegionBand& b) { return v < b.bottom; });
    if (it == r.bands.end() || y < it->top)
        return nullptr;
    return &*it;
}

void paintSpanClipped(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1) {
    if (x0 >= x1 || y < 0 || y >= p.height || paintsNothing(p))
        return;
    if (p.clipIsRect) {
        if (y < p.rectTop || y >= p.rectBottom)
            return;
        int64_t a = std::max<int64_t>(x0, p.rectLeft);
        int64_t b = std::min<int64_t>(x1, p.rectRight);
        if (a < b)
            mixRun(p.pixels + size_t(y) * size_t(p.width) + size_t(a), int32_t(b - a), p.mix);
        return;
    }
    const RegionBand* band = bandAt(*p.clip, y);
    if (!band)
        return;
    // The clip already lies inside the surface; the clamp keeps a damaged clip harmless.
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, p.width);
    uint8_t* row = p.pixels + size_t(y) * size_t(p.width);
    const std::vector<int32_t>& xs = band->xs;
    // First clip span ending after x0.
    size_t i = 0;
    if (xs.size() > 8) {
        // Binary search over span pairs; ends are exclusive, so a span ending at x0 is skipped.
        // With spans 0-4, 10-14, 20-24, 30-34, 40-44 and x0 = 14, lo ends at 2 and i at 4, the
        // span 20-24.
        size_t lo = 0, hi = xs.size() / 2;
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (xs[2 * mid + 1] <= x0)
                lo = mid + 1;
            else
                hi = mid;
        }
        i = 2 * lo;
    }
    for (; i + 1 < xs.size() && xs[i] < x1; i += 2) {
        int64_t a = std::max<int64_t>(x0, xs[i]);
        int64_t b = std::min<int64_t>(x1, xs[i + 1]);
        if (a < b)
            mixRun(row + a, int32_t(b - a), p.mix);
    }
}

void paintSpanExcept(const SpanPainter& p, int64_t y, int64_t x0, int64_t x1,
                     std::span<const int64_t> holes) {
    for (size_t i = 0; i + 1 < holes.size() && x0 < x1; i += 2) {
        if (holes[i + 1] <= x0)
            continue;
        if (holes[i] >= x1)
            break;
        paintSpan(p, y, x0, holes[i]);
        // Painting resumes after the hole: 0-20 with holes 5-8 and 12-15 paints 0-5, 8-12 and
        // 15-20. A hole reaching past x1 leaves an empty range, which the last paintSpan ignores.
        x0 = holes[i + 1];
    }
    paintSpan(p, y, x0, x1);
}

Box64 clipBox64(const DrawContext& dc) {
    Rect r = regionBox(dc.clip);
    return Box64{r.left, r.top, r.right, r.bottom};
}

}  // namespace vivix
