// The records the rasterisers share (polygon edges, stroke figures, wide-pen masks) and the
// working memory they reuse from one drawing call to the next. A drawing context keeps one
// RasterScratch, so a context that has drawn a shape once draws it again without allocating;
// nothing in it means anything between calls. Used on the context's drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vivix {

struct PointD {
    double x = 0, y = 0;
};

struct StrokeFigure {
    std::vector<PointD> points;
    bool closed = false;
};

// The pixels a wide pen covers along some figures: for each row of [top, top + rows), sorted
// disjoint non-touching spans as pairs x0, x1.
struct StrokeMask {
    int64_t top = 0;
    size_t rows = 0;
    std::vector<size_t> rowStart;  // rows + 1 offsets into xs
    std::vector<int64_t> xs;
    std::vector<int64_t> raw;       // spans as the segments give them: row, x0, x1
    std::vector<size_t> rowCursor;  // scatter positions while sorting raw into rows
    // The spans of row y (empty outside the mask).
    std::span<const int64_t> row(int64_t y) const {
        if (y < top || y - top >= int64_t(rows))
            return {};
        size_t i = size_t(y - top);
        return std::span<const int64_t>(xs.data() + rowStart[i], rowStart[i + 1] - rowStart[i]);
    }
};

// A non-horizontal polygon edge, top end first; dir is +1 when it ran downward.
struct ScanEdge {
    double xTop, yTop, xBottom, yBottom;
    int dir;
};

// The active edges of a fill over whole-pixel edges, one array per field (see scan_convert.cpp).
struct StepTable {
    std::vector<int32_t> xq, rem, remStep, qStep, den, bottom, dir;
};

// An edge of the fill of edges with fractional ends, in fixed point (see scan_convert.cpp), top
// end first.
struct FixedEdge {
    int64_t xTop, yTop, xBottom, yBottom;
    int dir;
};

// Where an edge crosses a row: the first pixel at or right of the crossing.
struct ScanCrossing {
    int64_t x;
    int dir;
};

struct RasterScratch {
    std::vector<ScanEdge> edges;           // the edges of the polygon being filled
    StepTable steps;                       // the whole-pixel fill's active edges
    std::vector<FixedEdge> fixedEdges;     // the fractional fill's edges
    std::vector<const FixedEdge*> active;  // its active edges
    std::vector<ScanCrossing> crossings;   // and their crossings with the row
    std::vector<StrokeFigure> figures;     // the figure a line, polyline or polygon strokes
    StrokeMask mask;                       // the wide pen's mask
};

}  // namespace vivix
