// Line images: one row or one column of palette-index pixels in a scratch buffer, described as
// an 8-bit image whose colour table is the list of palette indices 0..235, and painted onto the
// surface one pixel per sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/surface/dib.h"
#include "platform/surface/draw_context.h"

namespace vivix {

struct LineImages {
    std::unique_ptr<uint8_t[]> buffer;  // lineBuffer: row sample i at byte i, column sample at 4i
    size_t bufferSize = 0;
    ImageHeader header;        // lineHeader: a row image (width x 1) or a column image (1 x height)
    int32_t surfaceWidth = 0;  // the row image's width and the column image's height
    int32_t surfaceHeight = 0;
    // Scratch for the folded edges' sample runs: max(width, height) + 11 bytes.
    std::unique_ptr<uint8_t[]> samples;
    size_t samplesSize = 0;
    bool ready = false;  // false until allocated and filled
};

// Allocates the buffer (max(width + 1, height + 1) * 4 bytes, or `bufferSize` when that is
// larger), the folded-edge scratch and the header, zero-filled, and makes the header a row
// image with the 236-entry palette-index table. False (and not ready) when memory runs out or a
// side is not positive. Drawing thread.
bool initLineImages(LineImages& lines, int32_t width, int32_t height, size_t bufferSize = 0);

// Makes the header describe a row image: surfaceWidth x 1.
void setRowImage(LineImages& lines);
// Makes the header describe a column image: 1 x surfaceHeight, bottom-up, one 4-byte line per
// pixel (sample i at byte 4i).
void setColumnImage(LineImages& lines);

// Paints the first n samples of the row image at (x, y) .. (x + n - 1, y). Drawing thread.
void paintRowImage(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y, int32_t n);
// Paints the first m samples of the column image into (x, y) .. (x, y + m - 1), sample i on
// (x, y + m - 1 - i): the first sample at the bottom. Drawing thread.
void paintColumnImage(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y, int32_t m);

// The whole row image (surfaceWidth samples) squeezed or stretched into n pixels at (x, y):
// pixel k takes sample floor(k * surfaceWidth / n), as the surface's stretch mode drops or
// repeats them. Drawing thread.
void paintRowImageScaled(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y, int32_t n);
// The whole column image (surfaceHeight samples) squeezed or stretched into (x, y) ..
// (x, y + m - 1), sample 0 at the bottom. Drawing thread.
void paintColumnImageScaled(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y,
                            int32_t m);

}  // namespace vivix
