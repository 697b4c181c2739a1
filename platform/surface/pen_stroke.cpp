// Wide pens: the whole stroke (every segment with round ends) becomes one span mask first, so
// each covered pixel is painted once even where segments overlap (invert mode inverts once).
// Each segment's rows are worked out analytically; a lone segment is painted row by row.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/surface/draw_internal.h"

namespace vivix {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Interval {
    double lo = -kInf, hi = kInf;
    bool empty() const { return lo > hi; }
};

// qa = a / d and qb = b / d, in one vector division where there is one: IEEE division lane by
// lane gives the same bits as two scalar ones, in about the time of one.
[[gnu::always_inline]] inline void quotients(double a, double b, double d, double& qa, double& qb) {
#if defined(__SSE2__)
    __m128d q = _mm_div_pd(_mm_set_pd(b, a), _mm_set1_pd(d));
    qa = _mm_cvtsd_f64(q);
    qb = _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
#else
    qa = a / d;
    qb = b / d;
#endif
}

// Narrows `iv` to the X with lo <= coef * X <= hi.
inline void constrain(Interval& iv, double coef, double lo, double hi) {
    if (coef == 0) {
        if (lo > 0 || hi < 0)
            iv = Interval{1, 0};
        return;
    }
    double a, b;
    quotients(lo, hi, coef, a, b);
    if (coef < 0)
        std::swap(a, b);
    iv.lo = std::max(iv.lo, a);
    iv.hi = std::min(iv.hi, b);
}

// A segment's capsule: the pixel centres within distance r of p0 -> p1, with what every row of
// it needs worked out once.
struct Capsule {
    PointD p0, p1;
    double r = 0, r2 = 0;
    double dx = 0, dy = 0, len2 = 0, rl = 0;
    Capsule(PointD a, PointD b, double radius) : p0(a), p1(b), r(radius), r2(radius * radius) {
        dx = p1.x - p0.x;
        dy = p1.y - p0.y;
        len2 = dx * dx + dy * dy;
        rl = r * std::sqrt(len2);
    }
    // The capsule is convex, so its row y is one interval, the hull of the rows of its two end
    // discs and its body.
    [[gnu::always_inline]] bool row(double y, double& lo, double& hi) const {
        lo = kInf;
        hi = -kInf;
        disc(p0, y, lo, hi);
        disc(p1, y, lo, hi);
        if (len2 > 0) {
            double ry = y - p0.y;
            Interval iv;  // in X - p0.x
            constrain(iv, dx, -ry * dy, len2 - ry * dy);
            constrain(iv, dy, ry * dx - rl, ry * dx + rl);
            if (!iv.empty()) {
                lo = std::min(lo, p0.x + iv.lo);
                hi = std::max(hi, p0.x + iv.hi);
            }
        }
        return lo <= hi;
    }
    // Widens [lo, hi] by the row of the end disc at c when the row meets it.
    [[gnu::always_inline]] void disc(const PointD& c, double y, double& lo, double& hi) const {
        double d = y - c.y;
        if (std::fabs(d) <= r) {
            double half = std::sqrt(r2 - d * d);
            lo = std::min(lo, c.x - half);
            hi = std::max(hi, c.x + half);
        }
    }
};

// ceil and floor of values well inside the int64 range, without a library call.
inline int64_t ceilToInt(double v) {
    int64_t t = int64_t(v);
    return t + (double(t) < v ? 1 : 0);
}
inline int64_t floorToInt(double v) {
    int64_t t = int64_t(v);
    return t - (double(t) > v ? 1 : 0);
}

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(PointD& a, PointD& b, double left, double top, double right, double bottom) {
    double t0 = 0, t1 = 1;
    double dx = b.x - a.x, dy = b.y - a.y;
    auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x - left) || !edge(dx, right - a.x) || !edge(-dy, a.y - top) ||
        !edge(dy, bottom - a.y))
        return false;
    PointD na{a.x + t0 * dx, a.y + t0 * dy}, nb{a.x + t1 * dx, a.y + t1 * dy};
    a = na;
    b = nb;
    return true;
}

// Where a wide pen's figures land: the pen's radius and offset, the rows the figures can reach
// and the box segments are cut to.
struct StrokeFrame {
    double shift = 0, r = 0;
    double cl = 0, cr = 0, ct = 0, cb = 0;
    int64_t rowTop = 0, rowEnd = 0;
    Box64 box;
};

// False when the figures can reach no row of the box.
bool strokeFrame(const std::vector<StrokeFigure>& figures, int32_t width, const Box64& box,
                 StrokeFrame& f) {
    if (box.left >= box.right || box.top >= box.bottom || width <= 0)
        return false;
    f.box = box;
    // Odd widths centre on the pixel the thin line would draw, even widths on the pixel corner
    // before it, so that a width-w pen covers w rows or columns.
    f.shift = (width % 2 == 0) ? -0.5 : 0.0;
    f.r = width / 2.0;
    double margin = f.r + 2;
    f.cl = double(box.left) - margin;
    f.cr = double(box.right) + margin;
    f.ct = double(box.top) - margin;
    f.cb = double(box.bottom) + margin;
    // Rows only as far as the figures reach, so a short stroke costs only its own rows.
    double minY = f.cb, maxY = f.ct;
    for (const StrokeFigure& fig : figures)
        for (const PointD& p : fig.points)
            if (std::isfinite(p.y)) {
                minY = std::min(minY, p.y + f.shift);
                maxY = std::max(maxY, p.y + f.shift);
            }
    f.rowTop = std::max<int64_t>(box.top, floorToInt(std::max(minY, f.ct) - f.r));
    f.rowEnd = std::min<int64_t>(box.bottom, ceilToInt(std::min(maxY, f.cb) + f.r) + 1);
    return f.rowTop < f.rowEnd;
}

// Emits the pixels of row y between the bounds of the capsule's row.
template <typename Emit>
[[gnu::always_inline]] inline void emitBounds(const StrokeFrame& f, int64_t y, double lo, double hi,
                                              Emit& emit) {
    // Clamped first: a nearly degenerate segment can give a far-off bound.
    lo = std::clamp(lo, f.cl, f.cr);
    hi = std::clamp(hi, f.cl, f.cr);
    int64_t x0 = std::max<int64_t>(f.box.left, ceilToInt(lo - 1e-9));
    int64_t x1 = std::min<int64_t>(f.box.right, floorToInt(hi + 1e-9) + 1);
    if (x0 < x1)
        emit(y, x0, x1);
}

// Capsule::row for a slanted segment (dx, dy both non-zero, their signs fixed): the same
// operations in the same order, without the tests whose outcome is known. Rows more than r + 1
// from both ends leave the end discs out (withDiscs false), as they miss them.
template <bool negativeDx, bool negativeDy, bool withDiscs, typename Emit>
void slantRows(const Capsule& c, const StrokeFrame& f, int64_t from, int64_t to, Emit& emit) {
    for (int64_t y = from; y < to; ++y) {
        double lo = kInf, hi = -kInf;
        if (withDiscs) {
            c.disc(c.p0, double(y), lo, hi);
            c.disc(c.p1, double(y), lo, hi);
        }
        double ry = double(y) - c.p0.y;
        double a1, b1, a2, b2;
        quotients(-ry * c.dy, c.len2 - ry * c.dy, c.dx, a1, b1);
        quotients(ry * c.dx - c.rl, ry * c.dx + c.rl, c.dy, a2, b2);
        if (negativeDx)
            std::swap(a1, b1);
        if (negativeDy)
            std::swap(a2, b2);
        // max(-inf, a1) is a1 and min(inf, b1) is b1, as in constrain().
        double ivLo = std::max(a1, a2), ivHi = std::min(b1, b2);
        if (!(ivLo > ivHi)) {
            lo = std::min(lo, c.p0.x + ivLo);
            hi = std::max(hi, c.p0.x + ivHi);
        }
        if (!(lo <= hi))
            continue;
        emitBounds(f, y, lo, hi, emit);
    }
}

// slantRows for the rows of [y0, y1] with [m0, m1) clear of the end discs.
template <bool negativeDx, bool negativeDy, typename Emit>
void slantSegment(const Capsule& c, const StrokeFrame& f, int64_t y0, int64_t m0, int64_t m1,
                  int64_t y1, Emit& emit) {
    slantRows<negativeDx, negativeDy, true>(c, f, y0, m0, emit);
    slantRows<negativeDx, negativeDy, false>(c, f, m0, m1, emit);
    slantRows<negativeDx, negativeDy, true>(c, f, m1, y1 + 1, emit);
}

// Calls emit(y, x0, x1) for the pixels of each row the segment's capsule covers, rows
// ascending.
template <typename Emit>
void segmentSpans(const StrokeFrame& f, PointD a, PointD b, Emit&& emit) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return;
    a = PointD{a.x + f.shift, a.y + f.shift};
    b = PointD{b.x + f.shift, b.y + f.shift};
    if (!clipSegment(a, b, f.cl, f.ct, f.cr, f.cb))
        return;
    int64_t y0 = std::max<int64_t>(f.rowTop, ceilToInt(std::min(a.y, b.y) - f.r));
    int64_t y1 = std::min<int64_t>(f.rowEnd - 1, floorToInt(std::max(a.y, b.y) + f.r));
    Capsule c(a, b, f.r);
    if (c.dx == 0 || c.dy == 0 || !(c.len2 > 0)) {
        // Upright, level and empty segments (or ones too short to square) take the general row.
        for (int64_t y = y0; y <= y1; ++y) {
            double lo, hi;
            if (c.row(double(y), lo, hi))
                emitBounds(f, y, lo, hi, emit);
        }
        return;
    }
    // Rows more than r + 1 from both ends miss both end discs.
    int64_t m0 = std::clamp<int64_t>(ceilToInt(std::min(a.y, b.y) + f.r) + 1, y0, y1 + 1);
    int64_t m1 = std::clamp<int64_t>(floorToInt(std::max(a.y, b.y) - f.r), m0, y1 + 1);
    if (c.dx < 0)
        c.dy < 0 ? slantSegment<true, true>(c, f, y0, m0, m1, y1, emit)
                 : slantSegment<true, false>(c, f, y0, m0, m1, y1, emit);
    else
        c.dy < 0 ? slantSegment<false, true>(c, f, y0, m0, m1, y1, emit)
                 : slantSegment<false, false>(c, f, y0, m0, m1, y1, emit);
}

// Calls segment(a, b) for every segment of the figures (a lone point is a segment to itself).
template <typename Segment>
void forSegments(const std::vector<StrokeFigure>& figures, Segment&& segment) {
    for (const StrokeFigure& f : figures) {
        size_t n = f.points.size();
        if (n == 0)
            continue;
        if (n == 1) {
            segment(f.points[0], f.points[0]);
            continue;
        }
        size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i)
            segment(f.points[i], f.points[(i + 1) % n]);
    }
}

}  // namespace

void buildStrokeMask(const std::vector<StrokeFigure>& figures, int32_t width, const Box64& box,
                     StrokeMask& mask) {
    mask.top = 0;
    mask.rows = 0;
    mask.rowStart.assign(1, 0);
    mask.xs.clear();
    StrokeFrame f;
    if (!strokeFrame(figures, width, box, f))
        return;
    mask.top = f.rowTop;
    mask.rows = size_t(f.rowEnd - f.rowTop);
    // Spans as the segments give them, then sorted into rows by counting.
    std::vector<int64_t>& raw = mask.raw;
    raw.clear();
    std::vector<size_t>& start = mask.rowStart;
    start.assign(mask.rows + 1, 0);
    // A span that meets or touches the one added last to its row (the neighbouring segment's,
    // round a joint) joins it at once: the union, and so the mask, stays the same.
    std::vector<size_t>& cursor = mask.rowCursor;
    cursor.assign(mask.rows, SIZE_MAX);
    forSegments(figures, [&](PointD a, PointD b) {
        segmentSpans(f, a, b, [&](int64_t y, int64_t x0, int64_t x1) {
            size_t row = size_t(y - f.rowTop);
            size_t& last = cursor[row];
            if (last != SIZE_MAX && x0 <= raw[last + 2] && raw[last + 1] <= x1) {
                raw[last + 1] = std::min(raw[last + 1], x0);
                raw[last + 2] = std::max(raw[last + 2], x1);
                return;
            }
            last = raw.size();
            raw.push_back(int64_t(row));
            raw.push_back(x0);
            raw.push_back(x1);
            ++start[row + 1];
        });
    });
    for (size_t i = 0; i < mask.rows; ++i)
        start[i + 1] += start[i];
    cursor.assign(start.begin(), start.end() - 1);
    std::vector<int64_t>& xs = mask.xs;
    xs.resize(2 * start[mask.rows]);
    for (size_t i = 0; i + 2 < raw.size(); i += 3) {
        size_t at = 2 * cursor[size_t(raw[i])]++;
        xs[at] = raw[i + 1];
        xs[at + 1] = raw[i + 2];
    }
    // Sort and merge each row's spans so that every pixel appears once; rows only shrink, so
    // the merged rows are packed to the front in place.
    size_t out = 0;
    for (size_t row = 0; row < mask.rows; ++row) {
        size_t b = 2 * start[row], e = 2 * start[row + 1];
        start[row] = out;
        for (size_t i = b + 2; i < e; i += 2) {
            int64_t x0 = xs[i], x1 = xs[i + 1];
            size_t j = i;
            while (j > b && (xs[j - 2] > x0 || (xs[j - 2] == x0 && xs[j - 1] > x1))) {
                xs[j] = xs[j - 2];
                xs[j + 1] = xs[j - 1];
                j -= 2;
            }
            xs[j] = x0;
            xs[j + 1] = x1;
        }
        size_t rowBegin = out;
        for (size_t i = b; i < e; i += 2) {
            if (out > rowBegin && xs[i] <= xs[out - 1]) {
                xs[out - 1] = std::max(xs[out - 1], xs[i + 1]);
            } else {
                xs[out] = xs[i];
                xs[out + 1] = xs[i + 1];
                out += 2;
            }
        }
    }
    start[mask.rows] = out;
    xs.resize(out);
}

void paintMask(const SpanPainter& p, const StrokeMask& mask) {
    for (size_t i = 0; i < mask.rows; ++i) {
        std::span<const int64_t> row = mask.row(mask.top + int64_t(i));
        for (size_t j = 0; j + 1 < row.size(); j += 2)
            paintSpan(p, mask.top + int64_t(i), row[j], row[j + 1]);
    }
}

void paintStroke(const SpanPainter& p, const std::vector<StrokeFigure>& figures, int32_t width,
                 const Box64& box, StrokeMask& mask) {
    // One segment (or a lone point) covers each row with one span: no mask needed.
    if (figures.size() == 1 && !figures[0].closed && figures[0].points.size() <= 2) {
        StrokeFrame f;
        if (!strokeFrame(figures, width, box, f))
            return;
        forSegments(figures, [&](PointD a, PointD b) {
            segmentSpans(f, a, b,
                         [&](int64_t y, int64_t x0, int64_t x1) { paintSpan(p, y, x0, x1); });
        });
        return;
    }
    buildStrokeMask(figures, width, box, mask);
    paintMask(p, mask);
}

}  // namespace vivix
