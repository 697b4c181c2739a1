// One-pixel lines as the platform draws them, the line walk, moveTo / lineTo / polyline and
// cubic Bezier curves.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/surface/draw.h"
#include "platform/surface/draw_internal.h"

namespace vivix {

LineSteps lineSteps(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LineSteps s;
    s.x1 = x1;
    s.y1 = y1;
    int64_t dx = x2 - x1, dy = y2 - y1;
    int64_t ax = std::llabs(dx), ay = std::llabs(dy);
    s.xMajor = ax >= ay;
    s.major = s.xMajor ? ax : ay;
    s.minor = s.xMajor ? ay : ax;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    s.majorStep = s.xMajor ? sx : sy;
    s.minorStep = s.xMajor ? sy : sx;
    // Ties go the minor way in the octants steep down-left, shallow up-left, steep up-left and
    // shallow up-right (y downward), as the platform's lines do.
    bool steep = ay > ax, shallow = ax > ay;
    s.bias = ((dx < 0 && dy < 0) || (dx < 0 && dy > 0 && steep) || (dx > 0 && dy < 0 && shallow))
                 ? 1
                 : 0;
    return s;
}

// The stepping starts with error 2 * minor - major and takes the minor step whenever
// error + bias > 0, so the minor offset of pixel k is ceil((2 * minor * k - major + bias) /
// (2 * major)). 128-bit, as 2 * minor * k reaches 2^65.
int64_t minorAt(const LineSteps& s, int64_t k) {
    if (s.major == 0)
        return 0;
    __int128 num = __int128(2) * s.minor * k - s.major + s.bias;
    __int128 den = __int128(2) * s.major;
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;  // ceiling for positive values; C++ division already rounds negatives up
    return int64_t(q);
}

// First k in [lo, hi] with minorAt(k) >= m (hi when none).
static int64_t firstWithMinor(const LineSteps& s, int64_t lo, int64_t hi, int64_t m) {
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (minorAt(s, mid) >= m)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Steps [k0, k1) of the line, pixel by pixel.
template <typename Visit>
static void walkSteps(const LineSteps& s, int64_t k0, int64_t k1, Visit&& visit) {
    if (k0 >= k1)
        return;
    int64_t m = k0 == 0 ? 0 : minorAt(s, k0);  // a walk from the start: no division
    int64_t err = int64_t(__int128(2) * s.minor * (k0 + 1) - s.major - __int128(2) * s.major * m);
    int64_t major = (s.xMajor ? s.x1 : s.y1) + int64_t(s.majorStep) * k0;
    int64_t minor = (s.xMajor ? s.y1 : s.x1) + int64_t(s.minorStep) * m;
    for (int64_t k = k0; k < k1; ++k) {
        if (s.xMajor)
            visit(major, minor);
        else
            visit(minor, major);
        if (err + s.bias > 0) {
            minor += s.minorStep;
            err -= 2 * s.major;
        }
        err += 2 * s.minor;
        major += s.majorStep;
    }
}

// Steps k whose coordinate start + step * k lies in [lo, hi), intersected with [k0, k1).
static void limitLinear(int64_t start, int step, int64_t lo, int64_t hi, int64_t& k0, int64_t& k1) {
    if (step > 0) {
        k0 = std::max(k0, lo - start);
        k1 = std::min(k1, hi - start);
    } else {
        k0 = std::max(k0, start - hi + 1);
        k1 = std::min(k1, start - lo + 1);
    }
}

void paintLine(const SpanPainter& p, const Box64& clipBox, int64_t x1, int64_t y1, int64_t x2,
               int64_t y2) {
    // With a one-rectangle clip the steps are limited to the rectangle (cut to the surface), so
    // that a solid pen can write each pixel straight away.
    const bool direct = p.clipIsRect && p.solid;
    const Box64 box = direct ? Box64{p.rectLeft, p.rectTop, p.rectRight, p.rectBottom} : clipBox;
    if (paintsNothing(p) || box.left >= box.right || box.top >= box.bottom)
        return;
    LineSteps s = lineSteps(x1, y1, x2, y2);
    int64_t k0 = 0, k1 = s.count();
    int64_t majorLo = s.xMajor ? box.left : box.top, majorHi = s.xMajor ? box.right : box.bottom;
    int64_t minorLo = s.xMajor ? box.top : box.left, minorHi = s.xMajor ? box.bottom : box.right;
    limitLinear(s.xMajor ? x1 : y1, s.majorStep, majorLo, majorHi, k0, k1);
    if (k0 >= k1)
        return;
    // The minor offset grows with k, so the steps inside the minor range are one interval too.
    int64_t minorStart = s.xMajor ? y1 : x1;
    int64_t mLo, mHi;  // wanted minorAt range [mLo, mHi)
    if (s.minorStep > 0) {
        mLo = minorLo - minorStart;
        mHi = minorHi - minorStart;
    } else {
        mLo = minorStart - minorHi + 1;
        mHi = minorStart - minorLo + 1;
    }
    // The minor offsets run from 0 to at most `minor`: a line whose whole minor extent lies in
    // the range (the usual case) needs no search.
    const bool wholeMinor = mLo <= 0 && s.minor < mHi;
    int64_t a = wholeMinor ? k0 : firstWithMinor(s, k0, k1, mLo);
    int64_t b = wholeMinor ? k1 : firstWithMinor(s, a, k1, mHi);
    if (direct) {
        uint8_t* pixels = p.pixels;
        const size_t width = size_t(p.width);
        const uint8_t slot = p.mix.flip;
        walkSteps(s, a, b,
                  [&](int64_t x, int64_t y) { pixels[size_t(y) * width + size_t(x)] = slot; });
        return;
    }
    // Pixels of one row come one after another; paint them as one span.
    bool haveRun = false;
    int64_t runY = 0, runX0 = 0, runX1 = 0;
    walkSteps(s, a, b, [&](int64_t x, int64_t y) {
        if (haveRun && y == runY && (x == runX1 || x == runX0 - 1)) {
            runX0 = std::min(runX0, x);
            runX1 = std::max(runX1, x + 1);
            return;
        }
        if (haveRun)
            paintSpan(p, runY, runX0, runX1);
        haveRun = true;
        runY = y;
        runX0 = x;
        runX1 = x + 1;
    });
    if (haveRun)
        paintSpan(p, runY, runX0, runX1);
}

void lineWalk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineVisitor visit, void* user) {
    if (!visit)
        return;
    LineSteps s = lineSteps(x1, y1, x2, y2);
    walkSteps(s, 0, s.count(), [&](int64_t x, int64_t y) { visit(int32_t(x), int32_t(y), user); });
}

int64_t roundCoord(double v) {
    constexpr double kLimit = 1099511627776.0;  // 2^40
    if (!(v > -kLimit))
        return -int64_t(kLimit);
    if (!(v < kLimit))
        return int64_t(kLimit);
    return int64_t(std::floor(v + 0.5));
}

SpanPainter penPainter(const DrawContext& dc) {
    const Pen& pen = selectedPen(dc);
    if (!dc.surface || !penDraws(pen))
        return SpanPainter{};
    return makePainter(dc, dc.mixMode, colorToSlot(*dc.surface, pen.color));
}

SpanPainter brushPainter(const DrawContext& dc) {
    const Brush& brush = selectedBrush(dc);
    if (!dc.surface || brush.style == BrushStyle::Null)
        return SpanPainter{};
    return makePainter(dc, dc.mixMode, colorToSlot(*dc.surface, brush.color));
}

void strokeFigures(DrawContext& dc, const std::vector<StrokeFigure>& figures) {
    const Pen& pen = selectedPen(dc);
    SpanPainter p = penPainter(dc);
    if (paintsNothing(p))
        return;
    Box64 box = clipBox64(dc);
    if (isWidePen(pen)) {
        paintStroke(p, figures, pen.width, box, dc.scratch.mask);
        return;
    }
    for (const StrokeFigure& f : figures) {
        size_t n = f.points.size();
        if (n < 2)
            continue;
        size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const PointD& a = f.points[i];
            const PointD& b = f.points[(i + 1) % n];
            paintLine(p, box, roundCoord(a.x), roundCoord(a.y), roundCoord(b.x), roundCoord(b.y));
        }
    }
}

Point moveTo(DrawContext& dc, int32_t x, int32_t y) {
    Point previous = dc.current;
    dc.current = Point{x, y};
    if (recordingPath(dc))
        pathMoveTo(dc.path, PointF{float(x), float(y)});
    return previous;
}

// Starts a path figure at the current point unless one is open.
static void ensurePathFigure(DrawContext& dc) {
    const auto& figs = dc.path.figures;
    if (figs.empty() || figs.back().closed || figs.back().points.empty())
        pathMoveTo(dc.path, PointF{float(dc.current.x), float(dc.current.y)});
}

void lineTo(DrawContext& dc, int32_t x, int32_t y) {
    Point from = dc.current;
    dc.current = Point{x, y};
    if (recordingPath(dc)) {
        ensurePathFigure(dc);
        pathLineTo(dc.path, PointF{float(x), float(y)});
        return;
    }
    std::vector<StrokeFigure>& figures = dc.scratch.figures;
    figures.resize(1);
    figures[0].closed = false;
    figures[0].points.assign(
        {PointD{double(from.x), double(from.y)}, PointD{double(x), double(y)}});
    strokeFigures(dc, figures);
}

void polyline(DrawContext& dc, const Point* points, size_t count) {
    if (!points || count < 2)
        return;
    if (recordingPath(dc)) {
        pathMoveTo(dc.path, PointF{float(points[0].x), float(points[0].y)});
        for (size_t i = 1; i < count; ++i)
            pathLineTo(dc.path, PointF{float(points[i].x), float(points[i].y)});
        return;
    }
    std::vector<StrokeFigure>& figures = dc.scratch.figures;
    figures.resize(1);
    figures[0].closed = false;
    figures[0].points.clear();
    for (size_t i = 0; i < count; ++i)
        figures[0].points.push_back(PointD{double(points[i].x), double(points[i].y)});
    strokeFigures(dc, figures);
}

static double dist2(PointD a, PointD b) {
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Midpoint subdivision until both control points lie within half a pixel of the chord's
// thirds, at most 2^10 pieces per segment.
static void subdivide(PointD p0, PointD p1, PointD p2, PointD p3, int depth,
                      std::vector<PointD>& out) {
    PointD t1{p0.x + (p3.x - p0.x) / 3, p0.y + (p3.y - p0.y) / 3};
    PointD t2{p0.x + 2 * (p3.x - p0.x) / 3, p0.y + 2 * (p3.y - p0.y) / 3};
    bool flat = dist2(p1, t1) <= 0.25 && dist2(p2, t2) <= 0.25;
    if (flat || depth >= 10) {
        out.push_back(p3);
        return;
    }
    auto mid = [](PointD a, PointD b) { return PointD{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    PointD a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    PointD d = mid(a, b), e = mid(b, c);
    PointD m = mid(d, e);
    subdivide(p0, a, d, m, depth + 1, out);
    subdivide(m, e, c, p3, depth + 1, out);
}

void flattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out) {
    for (const PointD& q : {p0, p1, p2, p3})
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return;
    subdivide(p0, p1, p2, p3, 0, out);
}

void polyBezier(DrawContext& dc, const Point* points, size_t count) {
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    auto d = [&](size_t i) { return PointD{double(points[i].x), double(points[i].y)}; };
    StrokeFigure f;
    f.points.push_back(d(0));
    for (size_t i = 1; i + 2 < count; i += 3)
        flattenBezier(d(i - 1), d(i), d(i + 1), d(i + 2), f.points);
    if (recordingPath(dc)) {
        ensurePathFigure(dc);
        if (dc.path.figures.back().points.back() != PointF{float(points[0].x), float(points[0].y)})
            pathMoveTo(dc.path, PointF{float(points[0].x), float(points[0].y)});
        for (size_t i = 1; i < f.points.size(); ++i)
            pathLineTo(dc.path, PointF{float(f.points[i].x), float(f.points[i].y)});
        return;
    }
    // Flattened points are rounded to pixels; repeats would only add empty segments.
    std::vector<StrokeFigure>& figures = dc.scratch.figures;
    figures.resize(1);
    figures[0].closed = false;
    std::vector<PointD>& rounded = figures[0].points;
    rounded.clear();
    for (const PointD& q : f.points) {
        PointD r{double(roundCoord(q.x)), double(roundCoord(q.y))};
        if (rounded.empty() || rounded.back().x != r.x || rounded.back().y != r.y)
            rounded.push_back(r);
    }
    strokeFigures(dc, figures);
}

}  // namespace vivix
