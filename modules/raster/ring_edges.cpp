#include "modules/raster/ring_edges.h"

#include <algorithm>
#include <cstring>

#include "modules/raster/diffusion.h"
#include "platform/surface/blit.h"

namespace vivix {
namespace {

// A ring's edges fit the line images (no module paints a ring larger than its surface).
bool fitsLines(const LineImages& lines, int32_t n, int32_t m) {
    return n <= lines.surfaceWidth && m <= lines.surfaceHeight;
}

void paintPlain(ModuleInstance& instance, const RingRect& ring, PixelSource F, int32_t diffuse,
                LineImages& lines) {
    Framework& fw = *instance.framework;
    DrawContext& dc = *instance.dc;
    const int32_t rowLength = ring.right - ring.left + 1;
    const int32_t columnLength = ring.bottom - ring.top + 1;
    uint8_t* line = lines.buffer.get();
    // Each edge shows the pattern mirrored top-to-bottom about the ring's middle: the top row's
    // values go to the bottom, and the columns are painted bottom-up.
    setRowImage(lines);
    for (int32_t i = 0; i < rowLength; ++i)
        line[i] = F(ring.left + i, ring.top);
    diffuseSamples(fw, line, rowLength, 1, diffuse);
    paintRowImage(dc, lines, ring.left, ring.bottom, rowLength);
    for (int32_t i = 0; i < rowLength; ++i)
        line[i] = F(ring.left + i, ring.bottom);
    diffuseSamples(fw, line, rowLength, 1, diffuse);
    paintRowImage(dc, lines, ring.left, ring.top, rowLength);

    setColumnImage(lines);
    for (int32_t i = 0; i < columnLength; ++i)
        line[4 * i] = F(ring.left, ring.top + i);
    diffuseSamples(fw, line, columnLength, 4, diffuse);
    paintColumnImage(dc, lines, ring.left, ring.top, columnLength);
    for (int32_t i = 0; i < columnLength; ++i)
        line[4 * i] = F(ring.right, ring.top + i);
    diffuseSamples(fw, line, columnLength, 4, diffuse);
    paintColumnImage(dc, lines, ring.right, ring.top, columnLength);
    setRowImage(lines);
}

}  // namespace

void paintFoldedEdges(DrawContext& dc, const RingRect& ring, const uint8_t* samples, int32_t segW,
                      int32_t segH, LineImages& lines, const FoldedEdgeCopies& copies) {
    const int32_t rowLength = ring.right - ring.left + 1;
    const int32_t columnLength = ring.bottom - ring.top + 1;
    if (!lines.ready || !samples || !fitsLines(lines, rowLength, columnLength) || segW < 1 ||
        segH < 1)
        return;
    uint8_t* line = lines.buffer.get();
    setRowImage(lines);
    for (int32_t i = 0; i < rowLength; ++i)
        line[i] = foldedSample(samples, i, segW);
    paintRowImage(dc, lines, ring.left, ring.bottom, rowLength);
    // A copy whose source or target reaches one pixel past the surface reads or writes nothing
    // there (docs/DEVIATIONS.md, "Folded edges at the surface's border").
    bitBlt(dc, ring.left + copies.topTargetDx, ring.top, rowLength, 1, dc,
           ring.left + copies.topSourceDx, ring.bottom, RasterOp::SourceCopy);

    setColumnImage(lines);
    for (int32_t i = 0; i < columnLength; ++i)
        line[4 * i] = foldedSample(samples, i, segH);
    paintColumnImage(dc, lines, ring.left, ring.top, columnLength);
    bitBlt(dc, ring.right, ring.top, 1, columnLength, dc, ring.left + copies.rightSourceDx,
           ring.top + copies.rightSourceDy, RasterOp::SourceCopy);
    setRowImage(lines);
}

void paintRingEdges(ModuleInstance& instance, const RingRect& ring, PixelSource F, int32_t fold,
                    int32_t diffuse, LineImages& lines, FoldedCopyRule copies) {
    if (!instance.dc || !instance.framework || !lines.ready || !F.function ||
        !ringHasPixels(ring) ||
        !fitsLines(lines, ring.right - ring.left + 1, ring.bottom - ring.top + 1))
        return;
    if (fold <= 0 || !copies) {
        paintPlain(instance, ring, F, diffuse, lines);
        return;
    }
    const int32_t segW = (ring.right - ring.left) / fold + 1;
    const int32_t segH = (ring.bottom - ring.top) / fold + 1;
    const int32_t len = std::max(segW, segH);
    // len <= max(width, height), so the run and its ten spare bytes fit the scratch.
    if (size_t(len) + 10 > lines.samplesSize)
        return;
    uint8_t* samples = lines.samples.get();
    std::memset(samples, 0, size_t(len) + 10);
    int32_t count = 0;
    for (int32_t x = ring.left; x < ring.right && count <= len; ++x)
        samples[count++] = F(x, ring.top);
    for (int32_t y = ring.top; y < ring.bottom && count <= len; ++y)
        samples[count++] = F(ring.right, y);
    diffuseSamples(*instance.framework, samples, len, 1, diffuse);
    paintFoldedEdges(*instance.dc, ring, samples, segW, segH, lines, copies(segW, segH));
}

}  // namespace vivix
