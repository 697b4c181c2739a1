// Block transfers: copies of rectangles within a surface and between surfaces, memory surfaces
// and image sections (plain and stretched, mirrored by negative extents), and the drawing of
// 8-bit image rows. All honour the destination's clip; nothing is written outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface/dib.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/memory_surface.h"

namespace vivix {

// Raster operations of a block copy (d = destination slot, s = translated source slot, p = the
// destination's brush slot).
enum class RasterOp : uint8_t {
    SourceCopy,         // s
    SourceInvert,       // d ^ s
    SourceAnd,          // d & s
    SourcePaint,        // d | s
    NotSourceCopy,      // ~s
    DestinationInvert,  // ~d (no source)
    Blackness,          // the black entry (no source)
    Whiteness,          // the white entry (no source)
    PatternCopy,        // p (no source)
};

// One end of a copy: a drawing context (the screen, or a memory surface's compatible image), or
// a memory surface (its selected section when it has one). Converts from either implicitly;
// a null pointer is "nothing", which a copy refuses.
struct BlitEnd {
    DrawContext* dc = nullptr;
    MemorySurface* memory = nullptr;
    BlitEnd() = default;
    BlitEnd(DrawContext& d) : dc(&d) {}
    BlitEnd(DrawContext* d) : dc(d) {}
    BlitEnd(MemorySurface& m) : memory(&m) {}
    BlitEnd(MemorySurface* m) : memory(m) {}
};

// Copies the w x h block at (sx, sy) of src to (x, y) of dst with the operation. Source pixels
// outside src read as nothing (those destination pixels stay); an overlapping copy within one
// surface acts as if through a temporary. Pixel values are kept when both ends share a colour
// table (hardware slots on both, or equal tables), else each maps to the nearest colour of the
// destination's table. Negative extents count as in stretchBlt. False when an end is missing.
bool bitBlt(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, BlitEnd src, int32_t sx,
            int32_t sy, RasterOp op);

// Stretches the sw x sh block at (sx, sy) of src onto the w x h block at (x, y) of dst. Opposite
// signs on the two ends of an axis mirror the block, and an extent e < 0 at c then covers c,
// c - 1, ..., c + e + 1; when both are negative nothing is mirrored and each end is the plain
// block [c + e, c), as the platform copied it. Pixel k of the destination run takes pixel
// floor(k * |sw| / |w|) of the source run. Shrinking under the destination's stretch mode:
// colour-on-colour and halftone drop rows and columns, black-on-white ANDs and white-on-black
// ORs the dropped ones together, except that a run shrunk to one pixel takes its first.
bool stretchBlt(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, BlitEnd src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, RasterOp op);

// Paints the w x h block at (sx, sy) of an 8-bit image (rows counted from the top of the
// picture as shown, whatever the storage order) at (x, y), one pixel per image pixel. With a
// palette-index table pixel p paints entry colors[p] of the animated palette; with plain colours
// it paints the nearest colour. False when the header or the bits do not describe an 8-bit
// image of that size. (The platform's set-bits-to-device.)
bool drawImageBits(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                   const ImageHeader& header, const uint8_t* bits, size_t bitsSize);

// Stretches the sw x sh block at (sx, sy) of an 8-bit image onto the w x h block at (x, y), as
// stretchBlt does (negative extents mirror). The block's rows count from the bottom row of a
// bottom-up image (height > 0): its top row as shown is height - sy - sh; from the top row of
// a top-down one. (The platform's stretched image drawing.)
bool stretchImageBits(BlitEnd dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, const ImageHeader& header,
                      const uint8_t* bits, size_t bitsSize, RasterOp op);

}  // namespace vivix
