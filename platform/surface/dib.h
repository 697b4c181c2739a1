// Device-independent images: the header that describes pixel rows (size, row order, colour
// table of colours or of palette indices, colour masks) and image sections, images in memory
// whose pixels the program addresses directly: 8-bit ones with their own colour table, and the
// true-colour ones that loaded pictures and captures bring.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/surface/surface.h"

namespace vivix {

// What the colour table of an image holds.
enum class ColorUse : uint8_t {
    Rgb,             // plain colours (0x00BBGGRR)
    PaletteIndices,  // indices into the animated (logical) palette: pixel p shows entry colors[p]
};

// Describes 8-bit pixel rows as the platform's image header did.
struct ImageHeader {
    int32_t width = 0;
    int32_t height = 0;  // > 0: rows stored bottom-up; < 0: top-down
    int32_t bitCount = 8;
    ColorUse colorUse = ColorUse::Rgb;
    int32_t colorCount = 256;            // table entries used (0 or more than 256: 256)
    std::array<uint32_t, 256> colors{};  // pixel values past colorCount show entry 0
    // 16- and 32-bit pixels: the red, green and blue bits. All 0: none given (the platform's
    // defaults 0x7C00, 0x03E0, 0x001F or 0xFF0000, 0x00FF00, 0x0000FF apply).
    std::array<uint32_t, 3> masks{};
};

// Entries of the colour table in use: colorCount, or 256 when it is 0 or out of range.
constexpr int32_t usedColorCount(const ImageHeader& h) {
    return (h.colorCount <= 0 || h.colorCount > 256) ? 256 : h.colorCount;
}
// The table entry pixel value p shows: entry 0 for values at or past the entries in use.
constexpr uint32_t tableEntry(const ImageHeader& h, int p) {
    return h.colors[size_t(p >= 0 && p < usedColorCount(h) ? p : 0)];
}

// Bytes per stored row of an 8-bit image: (width + 3) AND NOT 3; 0 for widths <= 0.
constexpr int64_t imageStride(int32_t width) {
    return width <= 0 ? 0 : (int64_t(width) + 3) & ~int64_t(3);
}

// Bytes per stored row of an image of `bitCount` bits per pixel, padded to a multiple of 4; 0 for
// widths or depths <= 0. Equal to imageStride for 8 bits.
constexpr int64_t imageRowBytes(int32_t width, int32_t bitCount) {
    return width <= 0 || bitCount <= 0 ? 0 : (int64_t(width) * bitCount + 31) / 32 * 4;
}

// A row-addressable window onto 8-bit pixels: row y (0 = top of the picture as shown) starts
// at origin + y * pitch; pitch is negative for rows stored bottom-up.
struct PixelView {
    uint8_t* origin = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ptrdiff_t pitch = 0;
    uint8_t* row(int32_t y) const { return origin + ptrdiff_t(y) * pitch; }
};

// The picture rows `bits` holds as the header describes them; an empty view (null origin) when
// the header is not an 8-bit image or `bitsSize` is too small for it.
PixelView imageView(const ImageHeader& h, const uint8_t* bits, size_t bitsSize);

// An image section: rows in `bits` as the header says (bottom-up for a positive height), each row
// `stride` bytes. 8-bit pixels show the plain colours of `header.colors`; 16-, 24- and 32-bit
// pixels are colours themselves (24 bits: blue, green, red bytes) and have no colour table.
// Copies and image drawing take 8-bit sections only.
struct ImageSection {
    ImageHeader header;
    int64_t stride = 0;
    std::vector<uint8_t> bits;
};

constexpr int32_t kMaxImageSide = 1 << 15;

// A zero-filled 8-bit section of w x h pixels (h < 0: top-down rows) with the given colour
// table; null when a side is 0 or larger than kMaxImageSide. Any thread.
std::unique_ptr<ImageSection> createImageSection(int32_t w, int32_t h,
                                                 const std::array<Rgb, kSlotCount>& colors);
// A zero-filled true-colour section of w x h pixels (h < 0: top-down rows) with 16, 24 or 32 bits
// per pixel and no masks; null for another depth, a side that is 0 or larger than kMaxImageSide,
// or more than 2^31 - 1 bytes of pixels. Any thread.
std::unique_ptr<ImageSection> createTrueColorSection(int32_t w, int32_t h, int32_t bitCount);
// Top-down view of an 8-bit section's pixels (empty for null or another depth).
PixelView sectionView(ImageSection* s);

// The grey ramp: entry i is red, green, blue i.
std::array<Rgb, kSlotCount> greyRamp();

// Colour table entry <-> Rgb.
constexpr Rgb rgbOf(ColorRef c) {
    return Rgb{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}
constexpr ColorRef colorRefOf(Rgb c) {
    return rgb(c.r, c.g, c.b);
}

// The colour each pixel value of an image with a plain-colour table shows.
std::array<Rgb, kSlotCount> tableColors(const ImageHeader& h);

// Index of the table entry nearest to c (an exact match wins, ties go to the lowest index).
uint8_t nearestEntry(const std::array<Rgb, kSlotCount>& table, Rgb c);

}  // namespace vivix
