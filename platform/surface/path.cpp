// Paths: recording figures between beginPath and endPath, then stroking, filling or clipping.
#include <algorithm>

#include "platform/surface/draw.h"
#include "platform/surface/draw_internal.h"
#include "platform/surface/scan_convert.h"

namespace vivix {

// A figure of one point is a bare move; a new move replaces it.
static void dropLoneMove(Path& path) {
    // A closed figure is kept even with one point, since only an open one can still be a pending
    // move.
    if (!path.figures.empty() && !path.figures.back().closed &&
        path.figures.back().points.size() <= 1)
        path.figures.pop_back();
}

void pathMoveTo(Path& path, PointF p) {
    dropLoneMove(path);
    path.figures.push_back(PathFigure{{p}, false});
}

void pathLineTo(Path& path, PointF p) {
    if (path.figures.empty()) {
        // With no figure to continue, p only becomes a starting point and this call adds no line.
        path.figures.push_back(PathFigure{{p}, false});
        return;
    }
    if (path.figures.back().closed) {
        // front() relies on closed figures never being empty, which pathCloseFigure and
        // pathAddClosedFigure both ensure. After a triangle from (0, 0) is closed, a line to (5,
        // 5) records a new figure (0, 0), (5, 5).
        PointF start = path.figures.back().points.front();
        path.figures.push_back(PathFigure{{start}, false});
    }
    path.figures.back().points.push_back(p);
}

void pathCloseFigure(Path& path) {
    // Only the flag is set: the start point is not repeated, and users of the figure join last to
    // first themselves, as pathEdges does with its modulo.
    if (!path.figures.empty() && !path.figures.back().points.empty())
        path.figures.back().closed = true;
}

void pathAddClosedFigure(DrawContext& dc, const std::vector<PointD>& points) {
    if (points.empty())
        return;
    dropLoneMove(dc.path);
    PathFigure f;
    f.closed = true;
    // Coordinates narrow from double to float here; whole values stay exact up to 16777216.
    for (const PointD& p : points)
        f.points.push_back(PointF{float(p.x), float(p.y)});
    dc.path.figures.push_back(std::move(f));
}

void beginPath(DrawContext& dc) {
    dc.path = Path{};
    dc.path.state = PathState::Recording;
}

void closeFigure(DrawContext& dc) {
    if (recordingPath(dc))
        pathCloseFigure(dc.path);
}

void endPath(DrawContext& dc) {
    if (!recordingPath(dc))
        return;
    auto& figs = dc.path.figures;
    // Removes trailing moves and also closed figures of one point, so neither leaves a dot when
    // stroked. The path becomes Ready even if nothing remains, and drawing it then still reports
    // success.
    figs.erase(std::remove_if(figs.begin(), figs.end(),
                              [](const PathFigure& f) { return f.points.size() < 2; }),
               figs.end());
    dc.path.state = PathState::Ready;
}

static std::vector<StrokeFigure> strokeFiguresOf(const Path& path) {
    std::vector<StrokeFigure> out;
    for (const PathFigure& f : path.figures) {
        StrokeFigure s;
        s.closed = f.closed;
        for (const PointF& p : f.points)
            s.points.push_back(PointD{p.x, p.y});
        out.push_back(std::move(s));
    }
    return out;
}

// Edges of every figure, each closed for filling.
static std::vector<ScanEdge> pathEdges(const Path& path) {
    std::vector<ScanEdge> edges;
    for (const PathFigure& f : path.figures) {
        size_t n = f.points.size();
        // Figures of fewer than three points enclose no area and give no edges, though they can
        // still be stroked. With n = 4, i = 3 joins point 3 back to point 0, whether or not the
        // figure was closed.
        for (size_t i = 0; n >= 3 && i < n; ++i) {
            const PointF& a = f.points[i];
            const PointF& b = f.points[(i + 1) % n];
            addScanEdge(edges, a.x, a.y, b.x, b.y);
        }
    }
    return edges;
}

// Fills and/or strokes the ready path, then discards it.
static bool drawPath(DrawContext& dc, bool fill, bool stroke) {
    if (dc.path.state != PathState::Ready)
        return false;
    // Moving a Path merely copies its state, so without the reset below the context would still
    // say Ready and a second call would get past the test above.
    Path path = std::move(dc.path);
    dc.path = Path{};
    std::vector<StrokeFigure> figures = strokeFiguresOf(path);
    const Pen& pen = selectedPen(dc);
    Box64 box = clipBox64(dc);
    bool wide = stroke && isWidePen(pen);
    StrokeMask& mask = dc.scratch.mask;
    // The mask has to be complete before the fill, which receives it, and it is painted only
    // afterwards. It lives in dc.scratch, which fillEdges also works in, so the fill must leave
    // scratch.mask intact.
    if (wide)
        buildStrokeMask(figures, pen.width, box, mask);
    if (fill) {
        SpanPainter brush = brushPainter(dc);
        if (!paintsNothing(brush)) {
            std::vector<ScanEdge> edges = pathEdges(path);
            fillEdges(edges, dc.polyFillMode, box.top, box.bottom, brush, wide ? &mask : nullptr,
                      dc.scratch);
        }
    }
    // The stroke comes after the fill in both branches; a thin pen needs no mask and is drawn
    // straight from the figures.
    if (wide)
        paintMask(penPainter(dc), mask);
    else if (stroke)
        strokeFigures(dc, figures);
    return true;
}

bool strokePath(DrawContext& dc) {
    return drawPath(dc, false, true);
}

bool fillPath(DrawContext& dc) {
    return drawPath(dc, true, false);
}

bool strokeAndFillPath(DrawContext& dc) {
    return drawPath(dc, true, true);
}

static Region regionOfPath(const Path& path, FillMode mode, int64_t rowMin, int64_t rowMax) {
    RegionBuilder builder;
    if (path.state != PathState::Ready)
        return builder.region;
    std::vector<ScanEdge> edges = pathEdges(path);
    // The lambda captures nothing and reaches the builder through `self`. Clamping keeps span ends
    // within the region's coordinate limit.
    auto sink = [](void* self, int64_t y, int64_t x0, int64_t x1) {
        static_cast<RegionBuilder*>(self)->addSpan(y, std::max<int64_t>(x0, -kRegionLimit),
                                                   std::min<int64_t>(x1, kRegionLimit));
    };
    // This function is given the path but no context, so it brings its own working memory, and
    // nothing is reused between calls.
    RasterScratch scratch;
    scanEdges(edges, mode, rowMin, rowMax, sink, &builder, scratch);
    builder.finish();
    return builder.region;
}

Region pathToRegion(const DrawContext& dc) {
    // The path stays Ready afterwards, unlike with stroking, filling or selectClipPath, which use
    // it up.
    return regionOfPath(dc.path, dc.polyFillMode, -kRegionLimit, kRegionLimit);
}

bool selectClipPath(DrawContext& dc, RegionOp op) {
    if (dc.path.state != PathState::Ready)
        return false;
    // Only rows of the surface are scanned, as others could not show; without a surface the row
    // range is empty.
    int64_t height = dc.surface ? dc.surface->height : 0;
    Region r = regionOfPath(dc.path, dc.polyFillMode, 0, height);
    dc.path = Path{};
    combineClipRegion(dc, &r, op);
    return true;
}

}  // namespace vivix
