// Smoothing an 8-bit image of palette indices: one in-place 3 x 3 averaging pass, which blends
// the index gradient (Bitmap's pictures, Plasma's texture).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vivix {

// One pass over `pixels`, an 8-bit image w pixels wide with h buffer rows of stride
// (w + 3) AND NOT 3 bytes: for each buffer column c = 1 .. w - 3 and, inside it, each buffer row
// r = 1 .. h - 3 in turn, pixel (c, r) becomes the truncated mean of the 3 x 3 pixels around it,
// already smoothed neighbours included. Nothing for w < 4 or h < 4. Any thread.
void smoothImage(uint8_t* pixels, int32_t w, int32_t h);

// The same pass over rows of `stride` bytes: for a caller whose buffer is wider than
// (w + 3) AND NOT 3, such as Plasma, which smooths its tile short of its last column and row.
void smoothImageRows(uint8_t* pixels, int32_t w, int32_t h, ptrdiff_t stride);

}  // namespace vivix
