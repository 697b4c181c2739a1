// Device-independent 8-bit images: the header that describes pixel rows (size, row order,
// colour table of colours or of palette indices) and image sections, 8-bit images in memory
// with their own colour table whose pixels the program addresses directly.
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
};

// Bytes per stored row of an 8-bit image: (width + 3) AND NOT 3; 0 for widths <= 0.
constexpr int64_t imageStride(int32_t width) {
    return width <= 0 ? 0 : (int64_t(width) + 3) & ~int64_t(3);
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

// An 8-bit image section: plain colours in `header.colors`, rows in `bits` as the header says
// (bottom-up for a positive height), each row `stride` bytes.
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
// Top-down view of a section's pixels (empty for null).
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

// Index of the table entry nearest to c (an exact match wins, ties go to the lowest index).
uint8_t nearestEntry(const std::array<Rgb, kSlotCount>& table, Rgb c);

}  // namespace vivix
