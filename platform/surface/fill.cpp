// Filled shapes: polygon (scanline fill under the context's fill mode), ellipse, rectangle, and
// pattern fills. Fills write whole spans; the clip cuts spans, never single pixels.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/surface/draw.h"
#include "platform/surface/draw_internal.h"
#include "platform/surface/scan_convert.h"

namespace vivix {

namespace {

struct Box {
    int64_t l, t, r, b;
};

Box normalized(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Box{std::min(left, right), std::min(top, bottom), std::max(left, right),
               std::max(top, bottom)};
}

std::vector<PointD> rectOutline(const Box& b) {
    double l = double(b.l), t = double(b.t), r = double(b.r - 1), bo = double(b.b - 1);
    return {{l, t}, {r, t}, {r, bo}, {l, bo}};
}

}  // namespace

void ellipseOutline(int64_t l, int64_t t, int64_t r, int64_t b, std::vector<PointD>& out) {
    double cx = (double(l) + double(r) - 1) / 2, cy = (double(t) + double(b) - 1) / 2;
    double rx = (double(r) - double(l) - 1) / 2, ry = (double(b) - double(t) - 1) / 2;
    double perimeter = 2 * std::numbers::pi * std::max(rx, ry);
    int n = int(std::clamp(perimeter / 2, 16.0, 4096.0));
    for (int i = 0; i < n; ++i) {
        double a = 2 * std::numbers::pi * i / n;
        out.push_back(PointD{cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
}

void polygon(DrawContext& dc, const Point* points, size_t count) {
    if (!points || count < 2)
        return;
    RasterScratch& scratch = dc.scratch;
    if (recordingPath(dc)) {
        std::vector<PointD> outline;
        for (size_t i = 0; i < count; ++i)
            outline.push_back(PointD{double(points[i].x), double(points[i].y)});
        pathAddClosedFigure(dc, outline);
        return;
    }
    Box64 box = clipBox64(dc);
    const Pen& pen = selectedPen(dc);
    bool wide = isWidePen(pen);
    std::vector<StrokeFigure>& figures = scratch.figures;
    if (penDraws(pen)) {
        figures.resize(1);
        figures[0].closed = true;
        figures[0].points.clear();
        for (size_t i = 0; i < count; ++i)
            figures[0].points.push_back(PointD{double(points[i].x), double(points[i].y)});
    }
    if (wide)
        buildStrokeMask(figures, pen.width, box, scratch.mask);
    SpanPainter brush = brushPainter(dc);
    if (!paintsNothing(brush) && count >= 3) {
        std::vector<ScanEdge>& edges = scratch.edges;
        edges.clear();
        addScanPolygon(edges, points, count);
        fillEdges(edges, dc.polyFillMode, box.top, box.bottom, brush,
                  wide ? &scratch.mask : nullptr, scratch);
    }
    if (wide)
        paintMask(penPainter(dc), scratch.mask);
    else if (penDraws(pen))
        strokeFigures(dc, figures);
}

void rectangle(DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Box b = normalized(left, top, right, bottom);
    if (b.l == b.r || b.t == b.b)
        return;
    if (recordingPath(dc)) {
        pathAddClosedFigure(dc, rectOutline(b));
        return;
    }
    Box64 box = clipBox64(dc);
    int64_t y0 = std::max(b.t, box.top), y1 = std::min(b.b, box.bottom);
    const Pen& pen = selectedPen(dc);
    SpanPainter brush = brushPainter(dc);
    if (!penDraws(pen)) {
        // Without an outline the fill stops one pixel short on the right and at the bottom.
        for (int64_t y = y0; y < std::min(y1, b.b - 1); ++y)
            paintSpan(brush, y, b.l, b.r - 1);
        return;
    }
    SpanPainter penP = penPainter(dc);
    if (isWidePen(pen)) {
        StrokeMask& mask = dc.scratch.mask;
        buildStrokeMask({StrokeFigure{rectOutline(b), true}}, pen.width, box, mask);
        for (int64_t y = std::max(y0, b.t + 1); y < std::min(y1, b.b - 1); ++y)
            paintSpanExcept(brush, y, b.l + 1, b.r - 1, mask.row(y));
        paintMask(penP, mask);
        return;
    }
    // The outline is the closed line through the four corners, each side without its end
    // pixel: a 1 x 1 box has all four corners on one point and so paints nothing.
    if (b.r - b.l == 1 && b.b - b.t == 1)
        return;
    for (int64_t y = y0; y < y1; ++y) {
        if (y == b.t || y == b.b - 1) {
            paintSpan(penP, y, b.l, b.r);
            continue;
        }
        paintSpan(penP, y, b.l, b.l + 1);
        if (b.r - 1 > b.l)
            paintSpan(penP, y, b.r - 1, b.r);
        paintSpan(brush, y, b.l + 1, b.r - 1);
    }
}

void ellipse(DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Box b = normalized(left, top, right, bottom);
    if (b.l == b.r || b.t == b.b)
        return;
    if (recordingPath(dc)) {
        std::vector<PointD> outline;
        ellipseOutline(b.l, b.t, b.r, b.b, outline);
        pathAddClosedFigure(dc, outline);
        return;
    }
    Box64 box = clipBox64(dc);
    int64_t y0 = std::max(b.t, box.top), y1 = std::min(b.b, box.bottom);
    const Pen& pen = selectedPen(dc);
    SpanPainter brush = brushPainter(dc);
    int64_t x0, x1;
    if (!penDraws(pen)) {
        // Without an outline the fill leaves out the right column and the bottom row.
        for (int64_t y = y0; y < y1; ++y)
            if (ellipseRow(b.l, b.t, b.r - 1, b.b - 1, y, &x0, &x1))
                paintSpan(brush, y, x0, x1);
        return;
    }
    SpanPainter penP = penPainter(dc);
    StrokeMask& mask = dc.scratch.mask;
    bool wide = isWidePen(pen);
    if (wide) {
        std::vector<StrokeFigure>& figures = dc.scratch.figures;
        figures.resize(1);
        figures[0].closed = true;
        figures[0].points.clear();
        ellipseOutline(b.l, b.t, b.r, b.b, figures[0].points);
        buildStrokeMask(figures, pen.width, box, mask);
    }
    for (int64_t y = y0; y < y1; ++y) {
        if (!ellipseRow(b.l, b.t, b.r, b.b, y, &x0, &x1))
            continue;
        // Interior: pixels whose four neighbours are all in the figure; the rest is outline.
        int64_t a0, a1, c0, c1;
        int64_t i0 = x1, i1 = x1;
        if (ellipseRow(b.l, b.t, b.r, b.b, y - 1, &a0, &a1) &&
            ellipseRow(b.l, b.t, b.r, b.b, y + 1, &c0, &c1)) {
            int64_t lo = std::max({x0 + 1, a0, c0}), hi = std::min({x1 - 1, a1, c1});
            if (lo < hi) {
                i0 = lo;
                i1 = hi;
            }
        }
        if (wide) {
            paintSpanExcept(brush, y, i0, i1, mask.row(y));
            continue;
        }
        paintSpan(penP, y, x0, i0);
        paintSpan(brush, y, i0, i1);
        paintSpan(penP, y, i1, x1);
    }
    if (wide)
        paintMask(penP, mask);
}

// The mix mode that does what a pattern operation does: the operation's result for pattern bit
// P and destination bit D (source bit 0) is bit 4P + D of its index, the mode's bit 2P + D.
// False for an operation that reads a source.
static bool patternMix(PatternOp op, MixMode& mode, bool& readsPattern) {
    const unsigned code = unsigned(op);
    if ((code & 0x33u) != ((code >> 2) & 0x33u))
        return false;
    mode = MixMode(((code & 3u) | ((code >> 2) & 0xCu)) + 1);
    readsPattern = (code & 3u) != ((code >> 4) & 3u);
    return true;
}

void patternFill(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, PatternOp op) {
    MixMode mode;
    bool readsPattern;
    if (!dc.surface || !patternMix(op, mode, readsPattern))
        return;
    const Brush& brush = selectedBrush(dc);
    if (readsPattern && brush.style == BrushStyle::Null)
        return;
    const uint8_t slot = readsPattern ? colorToSlot(*dc.surface, brush.color) : 0;
    int64_t xa = x, xb = int64_t(x) + w, ya = y, yb = int64_t(y) + h;
    if (xa > xb)
        std::swap(xa, xb);
    if (ya > yb)
        std::swap(ya, yb);
    SpanPainter p = makePainter(dc, mode, slot);
    Box64 box = clipBox64(dc);
    for (int64_t row = std::max(ya, box.top); row < std::min(yb, box.bottom); ++row)
        paintSpan(p, row, xa, xb);
}

}  // namespace vivix
