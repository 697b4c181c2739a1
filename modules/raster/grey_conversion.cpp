#include "modules/raster/grey_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace vivix {
namespace {

// One component's mask cut to its highest 8 bits (clearing its lowest set bit while it has
// more), and how far its value moves: down to bit 0, then up by 8 minus its bit count.
struct Component {
    uint32_t mask = 0;
    int down = 0;
    int up = 0;
};

Component componentOf(uint32_t mask) {
    while (std::popcount(mask) > 8)
        mask &= mask - 1;
    Component c;
    if (mask == 0)
        return c;  // no bit to shift down to: the component reads 0 (see docs/DEVIATIONS.md)
    c.mask = mask;
    c.down = std::countr_zero(mask);
    c.up = 8 - std::popcount(mask);
    return c;
}

uint32_t level(uint32_t px, const Component& c) {
    return ((px & c.mask) >> c.down) << c.up;
}

}  // namespace

void convertToGrey(const ImageSection& source, ImageSection& grey) {
    const int32_t bits = source.header.bitCount;
    if ((bits != 16 && bits != 24 && bits != 32) || grey.header.bitCount != 8)
        return;
    const int32_t w = std::min(source.header.width, grey.header.width);
    const int64_t rows = std::min<int64_t>(
        std::min<int64_t>(std::abs(int64_t(source.header.height)),
                          std::abs(int64_t(grey.header.height))),
        std::min<int64_t>(source.stride > 0 ? int64_t(source.bits.size()) / source.stride : 0,
                          grey.stride > 0 ? int64_t(grey.bits.size()) / grey.stride : 0));
    if (w <= 0 || rows <= 0 || source.stride < imageRowBytes(w, bits) || grey.stride < w)
        return;
    std::array<uint32_t, 3> masks = source.header.masks;
    if (masks == std::array<uint32_t, 3>{})
        masks = bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                           : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    const Component red = componentOf(masks[0]), green = componentOf(masks[1]),
                    blue = componentOf(masks[2]);
    for (int64_t r = rows - 1; r >= 0; --r) {
        const uint8_t* src = source.bits.data() + r * source.stride;
        uint8_t* dst = grey.bits.data() + r * grey.stride;
        for (int32_t x = 0; x < w; ++x) {
            if (bits == 24) {
                const uint8_t* p = src + 3 * x;
                dst[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
                continue;
            }
            const uint8_t* p = src + (bits / 8) * x;
            const uint32_t px = bits == 16 ? uint32_t(p[0] | p[1] << 8)
                                           : uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                 uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            // A level past 255 (only from masks with gaps) keeps its low byte, as a byte store did.
            dst[x] = uint8_t((level(px, red) + level(px, green) + level(px, blue)) / 3);
        }
    }
}

}  // namespace vivix
