/*
 * Gives 8-bit images a view whose row 0 is the top row as shown, allocates zero-filled image
 * sections, and matches colours against 256-entry tables. Both section creators share one size
 * check and allocation. A section's view passes the same checks as a caller's raw image, so a 16-,
 * 24- or 32-bit section yields an empty view. Views point into the caller's or the section's bits
 * and do not keep them alive.
 */
#include "platform/surface/dib.h"

#include <climits>
#include <cstdlib>

namespace vivix {

PixelView imageView(const ImageHeader& h, const uint8_t* bits, size_t bitsSize) {
    // INT32_MIN is refused before std::abs, which would overflow on it.
    if (!bits || h.bitCount != 8 || h.width <= 0 || h.width > kMaxImageSide || h.height == 0 ||
        h.height == INT32_MIN || std::abs(h.height) > kMaxImageSide)
        return {};
    const int64_t stride = imageStride(h.width);
    const int32_t rows = std::abs(h.height);
    if (uint64_t(stride) * uint64_t(rows) > bitsSize)
        return {};
    // The view holds a writable pointer, so constness is dropped; bits that came in as const must
    // only be read through it.
    uint8_t* base = const_cast<uint8_t*>(bits);
    // Bottom-up rows are walked backwards: with 3 rows of stride 8 the origin is byte 16, and the
    // rows follow at 16, 8 and 0.
    if (h.height > 0)
        return PixelView{base + ptrdiff_t(stride) * (rows - 1), h.width, rows, -ptrdiff_t(stride)};
    return PixelView{base, h.width, rows, ptrdiff_t(stride)};
}

namespace {

// A zero-filled section of the given depth with no colour table, or null on bad sizes.
std::unique_ptr<ImageSection> blankSection(int32_t w, int32_t h, int32_t bitCount) {
    if (w <= 0 || w > kMaxImageSide || h == 0 || h == INT32_MIN || std::abs(h) > kMaxImageSide)
        return nullptr;
    const int64_t stride = imageRowBytes(w, bitCount);
    // Keeps the total byte size within a signed 32-bit value.
    if (stride * std::abs(h) > INT32_MAX)
        return nullptr;
    auto s = std::make_unique<ImageSection>();
    s->header.width = w;
    s->header.height = h;
    s->header.bitCount = bitCount;
    s->header.colorUse = ColorUse::Rgb;
    s->header.colorCount = 0;
    s->stride = stride;
    s->bits.assign(size_t(stride) * size_t(std::abs(h)), 0);
    return s;
}

}  // namespace

std::unique_ptr<ImageSection> createImageSection(int32_t w, int32_t h,
                                                 const std::array<Rgb, kSlotCount>& colors) {
    auto s = blankSection(w, h, 8);
    if (!s)
        return nullptr;
    s->header.colorCount = kSlotCount;
    for (int i = 0; i < kSlotCount; ++i)
        s->header.colors[i] = colorRefOf(colors[i]);
    return s;
}

std::unique_ptr<ImageSection> createTrueColorSection(int32_t w, int32_t h, int32_t bitCount) {
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return nullptr;
    return blankSection(w, h, bitCount);
}

PixelView sectionView(ImageSection* s) {
    if (!s)
        return {};
    return imageView(s->header, s->bits.data(), s->bits.size());
}

std::array<Rgb, kSlotCount> tableColors(const ImageHeader& h) {
    std::array<Rgb, kSlotCount> t{};
    for (int i = 0; i < kSlotCount; ++i)
        t[size_t(i)] = rgbOf(tableEntry(h, i));
    return t;
}

std::array<Rgb, kSlotCount> greyRamp() {
    std::array<Rgb, kSlotCount> t{};
    for (int i = 0; i < kSlotCount; ++i)
        t[i] = Rgb{uint8_t(i), uint8_t(i), uint8_t(i)};
    return t;
}

// Smallest squared RGB distance wins, and the strict comparison keeps the lowest index on a tie.
// In a grey ramp, (10, 10, 13) picks entry 11 at distance 6, as 10 and 12 are both at 9.
uint8_t nearestEntry(const std::array<Rgb, kSlotCount>& table, Rgb c) {
    int best = 0;
    int bestDist = INT_MAX;
    for (int i = 0; i < kSlotCount; ++i) {
        int dr = int(c.r) - table[i].r, dg = int(c.g) - table[i].g, db = int(c.b) - table[i].b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return uint8_t(best);
}

}  // namespace vivix
