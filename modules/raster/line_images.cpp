/*
 * Keeps a single line of 8-bit samples and paints it as a one-pixel-high row or a one-pixel-wide
 * column. Both shapes share one buffer and one header, so after initLineImages succeeds, the
 * header must be set to the row or column shape before the matching paint call.
 */
#include "modules/raster/line_images.h"

#include <algorithm>

#include "framework/module_kit.h"
#include "platform/surface/blit.h"

namespace vivix {

bool initLineImages(LineImages& lines, int32_t width, int32_t height, size_t bufferSize) {
    lines = LineImages{};
    if (width <= 0 || height <= 0)
        return false;
    // A column needs the most room, since each of its one-pixel rows is padded to 4 bytes: 800 x
    // 600 gives 3204 bytes.
    const size_t size =
        std::max(size_t(std::max(width, height)) * 4 + 4, bufferSize);  // max(w + 1, h + 1) * 4
    const size_t samples = size_t(std::max(width, height)) + 11;
    lines.buffer = makeArray<uint8_t>(size);
    lines.samples = makeArray<uint8_t>(samples);
    if (!lines.buffer || !lines.samples) {
        // Resetting everything also releases whichever of the two arrays was allocated.
        lines = LineImages{};
        return false;
    }
    lines.bufferSize = size;
    lines.samplesSize = samples;
    lines.surfaceWidth = width;
    lines.surfaceHeight = height;
    lines.header.bitCount = 8;
    lines.header.colorUse = ColorUse::PaletteIndices;
    lines.header.colorCount = kModuleColourCount;
    // An identity table: each sample value is itself the palette index.
    for (int i = 0; i < kModuleColourCount; ++i)
        lines.header.colors[size_t(i)] = uint32_t(i);
    setRowImage(lines);
    lines.ready = true;
    return true;
}

void setRowImage(LineImages& lines) {
    lines.header.width = lines.surfaceWidth;
    lines.header.height = 1;
}

void setColumnImage(LineImages& lines) {
    lines.header.width = 1;
    lines.header.height = lines.surfaceHeight;  // positive: stored bottom-up
}

void paintRowImage(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y, int32_t n) {
    if (!lines.ready || n <= 0)
        return;
    // The run is cut to the image's width, so a longer one is shortened, not stretched.
    drawImageBits(dc, x, y, std::min(n, lines.header.width), 1, 0, 0, lines.header,
                  lines.buffer.get(), lines.bufferSize);
}

void paintColumnImage(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y, int32_t m) {
    if (!lines.ready || m <= 0)
        return;
    // With height 600 and m = 200 the source starts at picture row 400, so sample 199 lands at the
    // top and sample 0 at the bottom.
    m = std::min(m, lines.header.height);
    // Stored bottom-up, sample i is picture row height - 1 - i; the last m picture rows put
    // sample 0 at the bottom of the painted run.
    drawImageBits(dc, x, y, 1, m, 0, lines.header.height - m, lines.header, lines.buffer.get(),
                  lines.bufferSize);
}

void paintRowImageScaled(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y,
                         int32_t n) {
    if (!lines.ready || n <= 0)
        return;
    // The whole row is the source whatever n is, so n may exceed the image's width.
    stretchImageBits(dc, x, y, n, 1, 0, 0, lines.header.width, 1, lines.header, lines.buffer.get(),
                     lines.bufferSize, RasterOp::SourceCopy);
}

void paintColumnImageScaled(DrawContext& dc, const LineImages& lines, int32_t x, int32_t y,
                            int32_t m) {
    if (!lines.ready || m <= 0)
        return;
    stretchImageBits(dc, x, y, 1, m, 0, 0, 1, lines.header.height, lines.header, lines.buffer.get(),
                     lines.bufferSize, RasterOp::SourceCopy);
}

}  // namespace vivix
