/*
 * Averages palette indices in place, with the aligned row length supplied for callers that have no
 * stride of their own.
 */
#include "modules/raster/image_smoothing.h"

#include <cstddef>

#include "platform/surface/dib.h"

namespace vivix {

void smoothImage(uint8_t* pixels, int32_t w, int32_t h) {
    smoothImageRows(pixels, w, h, ptrdiff_t(imageStride(w)));
}

void smoothImageRows(uint8_t* pixels, int32_t w, int32_t h, ptrdiff_t s) {
    if (!pixels || w < 4 || h < 4 || s < w)
        return;
    // For w = 4 only column 1 changes; column 0 and the last two columns are read but never
    // written.
    for (int32_t c = 1; c <= w - 3; ++c) {
        for (int32_t r = 1; r <= h - 3; ++r) {
            uint8_t* p = pixels + r * s + c;
            const uint32_t sum =
                p[-s - 1] + p[-s] + p[-s + 1] + p[-1] + p[0] + p[1] + p[s - 1] + p[s] + p[s + 1];
            *p = uint8_t(sum / 9);
        }
    }
}

}  // namespace vivix
