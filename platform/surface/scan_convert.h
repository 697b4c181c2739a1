// Inside the drawing layer: turning polygons and ellipses into horizontal spans, shared by the
// drawing calls (which paint the spans) and the region calls (which collect them).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/geometry.h"
#include "platform/surface/raster_scratch.h"
#include "platform/surface/region.h"
#include "platform/surface/span_painter.h"

namespace vivix {

// Receives the spans of one shape: pixels [x0, x1) of row y, rows ascending, x ascending within
// a row, never touching or overlapping.
using SpanSink = void (*)(void* user, int64_t y, int64_t x0, int64_t x1);

// Adds the edge (x0, y0) -> (x1, y1); horizontal and non-finite edges are skipped.
void addScanEdge(std::vector<ScanEdge>& edges, double x0, double y0, double x1, double y1);
// Adds the edges of a closed polygon.
void addScanPolygon(std::vector<ScanEdge>& edges, const Point* points, size_t count);

// Emits the pixels (x, y) whose point (x, y) lies inside the edges under the fill mode, decided
// exactly: a point on a left or top edge is inside, one on a right or bottom edge is not. Rows
// [rowMin, rowMax) only (the caller's clip), so huge shapes cost only their visible rows. The
// edge list may be reordered; `scratch` is working memory (not the edge list's own).
void scanEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               SpanSink sink, void* user, RasterScratch& scratch);
// scanEdges painting each span with the painter, leaving out the pixels of `holes` (a wide
// pen's mask) when given.
void fillEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               const SpanPainter& painter, const StrokeMask* holes, RasterScratch& scratch);

// Pixels [x0, x1) of row y of the ellipse that fills the normalised box [l, r) x [t, b) (the
// figure covers x in [l, r-1], y in [t, b-1]). False when the row holds none.
bool ellipseRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t y, int64_t* x0, int64_t* x1);

// Collects spans (in SpanSink order) into a banded region; coordinates are clamped to int32.
struct RegionBuilder {
    Region region;
    int64_t rowY = 0;
    std::vector<int32_t> row;
    bool haveRow = false;

    void addSpan(int64_t y, int64_t x0, int64_t x1);
    // Flushes the last row; call once before using `region`.
    void finish();
    static void sink(void* self, int64_t y, int64_t x0, int64_t x1) {
        static_cast<RegionBuilder*>(self)->addSpan(y, x0, x1);
    }
};

}  // namespace vivix
