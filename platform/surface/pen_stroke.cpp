// Wide pens: the whole stroke (every segment with round ends) becomes one span mask first, so
// each covered pixel is painted once even where segments overlap (invert mode inverts once).
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/surface/draw_internal.h"

namespace vivix {

const std::vector<int64_t>& StrokeMask::row(int64_t y) const {
    static const std::vector<int64_t> kNone;
    if (y < top || y - top >= int64_t(rows.size()))
        return kNone;
    return rows[size_t(y - top)];
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Interval {
    double lo = -kInf, hi = kInf;
    bool empty() const { return lo > hi; }
};

// Narrows `iv` to the X with lo <= coef * X <= hi.
void constrain(Interval& iv, double coef, double lo, double hi) {
    if (coef == 0) {
        if (lo > 0 || hi < 0)
            iv = Interval{1, 0};
        return;
    }
    double a = lo / coef, b = hi / coef;
    if (coef < 0)
        std::swap(a, b);
    iv.lo = std::max(iv.lo, a);
    iv.hi = std::min(iv.hi, b);
}

// Pixel centres of row y within distance r of the segment p0 -> p1: the capsule is convex, so
// its row is one interval, the hull of the rows of its two end discs and its body.
bool capsuleRow(PointD p0, PointD p1, double r, double y, double& lo, double& hi) {
    lo = kInf;
    hi = -kInf;
    for (const PointD& c : {p0, p1}) {
        double dy = y - c.y;
        if (std::fabs(dy) <= r) {
            double half = std::sqrt(r * r - dy * dy);
            lo = std::min(lo, c.x - half);
            hi = std::max(hi, c.x + half);
        }
    }
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    double len2 = dx * dx + dy * dy;
    if (len2 > 0) {
        double ry = y - p0.y;
        Interval iv;  // in X - p0.x
        constrain(iv, dx, -ry * dy, len2 - ry * dy);
        double rl = r * std::sqrt(len2);
        constrain(iv, dy, ry * dx - rl, ry * dx + rl);
        if (!iv.empty()) {
            lo = std::min(lo, p0.x + iv.lo);
            hi = std::max(hi, p0.x + iv.hi);
        }
    }
    return lo <= hi;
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

}  // namespace

StrokeMask buildStrokeMask(const std::vector<StrokeFigure>& figures, int32_t width,
                           const Box64& box) {
    StrokeMask mask;
    if (box.left >= box.right || box.top >= box.bottom || width <= 0)
        return mask;
    // Odd widths centre on the pixel the thin line would draw, even widths on the pixel corner
    // before it, so that a width-w pen covers w rows or columns.
    double shift = (width % 2 == 0) ? -0.5 : 0.0;
    double r = width / 2.0;
    double margin = r + 2;
    double cl = double(box.left) - margin, cr = double(box.right) + margin;
    double ct = double(box.top) - margin, cb = double(box.bottom) + margin;
    // Rows only as far as the figures reach, so a short stroke costs only its own rows.
    double minY = cb, maxY = ct;
    for (const StrokeFigure& f : figures)
        for (const PointD& p : f.points)
            if (std::isfinite(p.y)) {
                minY = std::min(minY, p.y + shift);
                maxY = std::max(maxY, p.y + shift);
            }
    int64_t rowTop = std::max<int64_t>(box.top, int64_t(std::floor(std::max(minY, ct) - r)));
    int64_t rowEnd = std::min<int64_t>(box.bottom, int64_t(std::ceil(std::min(maxY, cb) + r)) + 1);
    if (rowTop >= rowEnd)
        return mask;
    mask.top = rowTop;
    mask.rows.resize(size_t(rowEnd - rowTop));

    auto addSegment = [&](PointD a, PointD b) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
            !std::isfinite(b.y))
            return;
        a = PointD{a.x + shift, a.y + shift};
        b = PointD{b.x + shift, b.y + shift};
        if (!clipSegment(a, b, cl, ct, cr, cb))
            return;
        int64_t y0 = std::max<int64_t>(rowTop, int64_t(std::ceil(std::min(a.y, b.y) - r)));
        int64_t y1 = std::min<int64_t>(rowEnd - 1, int64_t(std::floor(std::max(a.y, b.y) + r)));
        for (int64_t y = y0; y <= y1; ++y) {
            double lo, hi;
            if (!capsuleRow(a, b, r, double(y), lo, hi))
                continue;
            // Clamped first: a nearly degenerate segment can give a far-off bound.
            lo = std::clamp(lo, cl, cr);
            hi = std::clamp(hi, cl, cr);
            int64_t x0 = std::max<int64_t>(box.left, int64_t(std::ceil(lo - 1e-9)));
            int64_t x1 = std::min<int64_t>(box.right, int64_t(std::floor(hi + 1e-9)) + 1);
            if (x0 < x1) {
                auto& row = mask.rows[size_t(y - rowTop)];
                row.push_back(x0);
                row.push_back(x1);
            }
        }
    };
    for (const StrokeFigure& f : figures) {
        size_t n = f.points.size();
        if (n == 0)
            continue;
        if (n == 1) {
            addSegment(f.points[0], f.points[0]);
            continue;
        }
        size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i)
            addSegment(f.points[i], f.points[(i + 1) % n]);
    }
    // Sort and merge each row's spans so that every pixel appears once.
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (auto& row : mask.rows) {
        if (row.size() <= 2)
            continue;
        spans.clear();
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            spans.emplace_back(row[i], row[i + 1]);
        std::sort(spans.begin(), spans.end());
        row.clear();
        for (const auto& [a, b] : spans) {
            if (!row.empty() && a <= row.back())
                row.back() = std::max(row.back(), b);
            else {
                row.push_back(a);
                row.push_back(b);
            }
        }
    }
    return mask;
}

void paintMask(const SpanPainter& p, const StrokeMask& mask) {
    for (size_t i = 0; i < mask.rows.size(); ++i) {
        const auto& row = mask.rows[i];
        for (size_t j = 0; j + 1 < row.size(); j += 2)
            paintSpan(p, mask.top + int64_t(i), row[j], row[j + 1]);
    }
}

}  // namespace vivix
