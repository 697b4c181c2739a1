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

void paintPlain(ModuleInstance& m, const RingRect& r, PixelSource F, int32_t diffuse,
                LineImages& lines) {
    Framework& fw = *m.framework;
    DrawContext& dc = *m.dc;
    const int32_t n = r.right - r.left + 1, m4 = r.bottom - r.top + 1;
    uint8_t* buf = lines.buffer.get();
    // Each edge shows the pattern mirrored top-to-bottom about the ring's middle: the top row's
    // values go to the bottom, and the columns are painted bottom-up.
    setRowImage(lines);
    for (int32_t i = 0; i < n; ++i)
        buf[i] = F(r.left + i, r.top);
    diffuseSamples(fw, buf, n, 1, diffuse);
    paintRowImage(dc, lines, r.left, r.bottom, n);
    for (int32_t i = 0; i < n; ++i)
        buf[i] = F(r.left + i, r.bottom);
    diffuseSamples(fw, buf, n, 1, diffuse);
    paintRowImage(dc, lines, r.left, r.top, n);

    setColumnImage(lines);
    for (int32_t i = 0; i < m4; ++i)
        buf[4 * i] = F(r.left, r.top + i);
    diffuseSamples(fw, buf, m4, 4, diffuse);
    paintColumnImage(dc, lines, r.left, r.top, m4);
    for (int32_t i = 0; i < m4; ++i)
        buf[4 * i] = F(r.right, r.top + i);
    diffuseSamples(fw, buf, m4, 4, diffuse);
    paintColumnImage(dc, lines, r.right, r.top, m4);
    setRowImage(lines);
}

}  // namespace

void paintFoldedEdges(DrawContext& dc, const RingRect& r, const uint8_t* buf, int32_t segW,
                      int32_t segH, LineImages& lines, const FoldedEdgeCopies& copies) {
    const int32_t n = r.right - r.left + 1, m = r.bottom - r.top + 1;
    if (!lines.ready || !buf || !fitsLines(lines, n, m) || segW < 1 || segH < 1)
        return;
    uint8_t* line = lines.buffer.get();
    setRowImage(lines);
    for (int32_t i = 0; i < n; ++i)
        line[i] = foldedSample(buf, i, segW);
    paintRowImage(dc, lines, r.left, r.bottom, n);
    // A copy whose source or target reaches one pixel past the surface reads or writes nothing
    // there (docs/DEVIATIONS.md, "Folded edges at the surface's border").
    bitBlt(dc, r.left + copies.topTargetDx, r.top, n, 1, dc, r.left + copies.topSourceDx, r.bottom,
           RasterOp::SourceCopy);

    setColumnImage(lines);
    for (int32_t i = 0; i < m; ++i)
        line[4 * i] = foldedSample(buf, i, segH);
    paintColumnImage(dc, lines, r.left, r.top, m);
    bitBlt(dc, r.right, r.top, 1, m, dc, r.left + copies.rightSourceDx,
           r.top + copies.rightSourceDy, RasterOp::SourceCopy);
    setRowImage(lines);
}

void paintRingEdges(ModuleInstance& instance, const RingRect& r, PixelSource F, int32_t fold,
                    int32_t diffuse, LineImages& lines, FoldedCopyRule copies) {
    if (!instance.dc || !instance.framework || !lines.ready || !F.function || !ringHasPixels(r) ||
        !fitsLines(lines, r.right - r.left + 1, r.bottom - r.top + 1))
        return;
    if (fold <= 0 || !copies) {
        paintPlain(instance, r, F, diffuse, lines);
        return;
    }
    const int32_t segW = (r.right - r.left) / fold + 1, segH = (r.bottom - r.top) / fold + 1;
    const int32_t len = std::max(segW, segH);
    // len <= max(width, height), so the run and its ten spare bytes fit the scratch.
    if (size_t(len) + 10 > lines.samplesSize)
        return;
    uint8_t* buf = lines.samples.get();
    std::memset(buf, 0, size_t(len) + 10);
    int32_t c = 0;
    for (int32_t x = r.left; x < r.right && c <= len; ++x)
        buf[c++] = F(x, r.top);
    for (int32_t y = r.top; y < r.bottom && c <= len; ++y)
        buf[c++] = F(r.right, y);
    diffuseSamples(*instance.framework, buf, len, 1, diffuse);
    paintFoldedEdges(*instance.dc, r, buf, segW, segH, lines, copies(segW, segH));
}

}  // namespace vivix
