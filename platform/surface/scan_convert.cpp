#include "platform/surface/scan_convert.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vivix {

// Doubles far outside any surface are pulled in to a value that still converts to int64 safely.
static constexpr double kFar = 4.0e12;

static int64_t toInt64(double v) {
    if (!(v > -kFar))
        return int64_t(-kFar);
    if (!(v < kFar))
        return int64_t(kFar);
    return int64_t(v);
}

void addScanEdge(std::vector<ScanEdge>& edges, double x0, double y0, double x1, double y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (y0 == y1)
        return;
    if (y0 < y1)
        edges.push_back(ScanEdge{x0, y0, x1, y1, +1});
    else
        edges.push_back(ScanEdge{x1, y1, x0, y0, -1});
}

void addScanPolygon(std::vector<ScanEdge>& edges, const Point* points, size_t count) {
    if (!points || count < 2)
        return;
    for (size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        addScanEdge(edges, a.x, a.y, b.x, b.y);
    }
}

// The fill rule, as the platform fills: pixel (x, y) is inside when the point (x, y) is. Row y
// meets the edges with yTop <= y < yBottom, and each puts its boundary at the first pixel at or
// right of its crossing, so a point on a left (or top) edge is inside and one on a right (or
// bottom) edge is not. Crossings are worked out exactly, never rounded.

// Emits the spans of one row from crossings sorted by pixel (the painted pixels depend only on
// which crossings lie at or left of each pixel, so the order among equal pixels is free).
template <FillMode mode, typename Crossings, typename Sink>
static void emitRow(const Crossings& cs, size_t n, int64_t y, Sink& sink) {
    int winding = 0;
    bool haveSpan = false;
    int64_t spanStart = 0, spanEnd = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        winding += mode == FillMode::Alternate ? 1 : cs.dir(i);
        bool inside = mode == FillMode::Alternate ? (winding & 1) != 0 : winding != 0;
        if (!inside)
            continue;
        int64_t x0 = cs.x(i);
        int64_t x1 = cs.x(i + 1);
        if (x0 >= x1)
            continue;
        if (haveSpan && x0 <= spanEnd) {
            spanEnd = std::max(spanEnd, x1);
            continue;
        }
        if (haveSpan)
            sink(y, spanStart, spanEnd);
        haveSpan = true;
        spanStart = x0;
        spanEnd = x1;
    }
    if (haveSpan)
        sink(y, spanStart, spanEnd);
}

template <typename Crossings, typename Sink>
static void emitRow(FillMode mode, const Crossings& cs, size_t n, int64_t y, Sink& sink) {
    if (mode == FillMode::Alternate)
        emitRow<FillMode::Alternate>(cs, n, y, sink);
    else
        emitRow<FillMode::Winding>(cs, n, y, sink);
}

// Sorts a non-empty edge list by top and gives the lowest bottom.
template <typename Edge>
static auto sortByTop(std::vector<Edge>& edges) {
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });
    auto maxBottom = edges.front().yBottom;
    for (const Edge& e : edges)
        maxBottom = std::max(maxBottom, e.yBottom);
    return maxBottom;
}

// Whole-pixel edges within +-2^28 are stepped in 32-bit integers.
static constexpr double kStepLimit = 268435456.0;

static bool steppable(const ScanEdge& e) {
    for (double v : {e.xTop, e.yTop, e.xBottom, e.yBottom})
        if (!(std::fabs(v) <= kStepLimit) || double(int64_t(v)) != v)
            return false;
    return true;
}

// The active edges of the stepped fill, one array per field, kept sorted by crossing. Edge i
// crosses row y at xTop + n / dy for n = (y - yTop) dx; its pixel xq[i] is xTop + ceil(n / dy)
// and rem[i] = ceil(n / dy) dy - n, so that each row moves it on by exact integer steps (n
// grows by dx). Everything fits 32 bits inside the stepping limit.
struct StepView {
    int32_t *xq, *rem, *remStep, *qStep, *den, *bottom, *dir;
    size_t n = 0;

    explicit StepView(StepTable& t, size_t capacity) {
        for (auto* v : {&t.xq, &t.rem, &t.remStep, &t.qStep, &t.den, &t.bottom, &t.dir})
            if (v->size() < capacity)
                v->resize(capacity);
        xq = t.xq.data(), rem = t.rem.data(), remStep = t.remStep.data(), qStep = t.qStep.data();
        den = t.den.data(), bottom = t.bottom.data(), dir = t.dir.data();
    }
    void move(size_t to, size_t from) {
        xq[to] = xq[from], rem[to] = rem[from], remStep[to] = remStep[from];
        qStep[to] = qStep[from], den[to] = den[from], bottom[to] = bottom[from];
        dir[to] = dir[from];
    }
    void swap(size_t i, size_t j) {
        std::swap(xq[i], xq[j]), std::swap(rem[i], rem[j]), std::swap(remStep[i], remStep[j]);
        std::swap(qStep[i], qStep[j]), std::swap(den[i], den[j]);
        std::swap(bottom[i], bottom[j]), std::swap(dir[i], dir[j]);
    }
    // Appends the edge at row y.
    void add(const ScanEdge& src, int64_t y) {
        int64_t xTop = int64_t(src.xTop), yTop = int64_t(src.yTop), yBottom = int64_t(src.yBottom);
        int64_t dx = int64_t(src.xBottom) - xTop, dy = yBottom - yTop;
        int64_t num = (y - yTop) * dx;
        int64_t q = num / dy;
        if (num % dy != 0 && num > 0)
            ++q;
        int64_t step = dx / dy;
        if (dx % dy != 0 && dx < 0)
            --step;
        xq[n] = int32_t(xTop + q);
        rem[n] = int32_t(q * dy - num);
        qStep[n] = int32_t(step);
        remStep[n] = int32_t(dx - step * dy);
        den[n] = int32_t(dy);
        bottom[n] = int32_t(yBottom);
        dir[n] = int32_t(src.dir);
        ++n;
    }
    // Moves every edge down one row.
    void step() {
        for (size_t i = 0; i < n; ++i) {
            // Branch-free: the carry is as likely as not, row by row.
            int32_t r = rem[i] - remStep[i];
            int32_t carry = r >> 31;  // -1 when r < 0
            rem[i] = r + (den[i] & carry);
            xq[i] = xq[i] + qStep[i] - carry;
        }
    }
    // Drops the edges that end at or above row y, keeping the order; gives the next end row.
    int64_t dropEnded(int64_t y) {
        size_t kept = 0;
        int64_t nextEnd = INT64_MAX;
        for (size_t i = 0; i < n; ++i) {
            if (bottom[i] <= y)
                continue;
            if (kept != i)
                move(kept, i);
            nextEnd = std::min<int64_t>(nextEnd, bottom[kept]);
            ++kept;
        }
        n = kept;
        return nextEnd;
    }
    // Restores the order by crossing (nearly sorted from the row before: insertion sort).
    void sort() {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && xq[j - 1] > xq[j]; --j)
                swap(j - 1, j);
    }
};

// Active edge table over whole-pixel edges sorted by top, stepped exactly row to row.
template <FillMode mode, typename Sink>
static void scanStepped(const std::vector<ScanEdge>& edges, int64_t top, int64_t bottom, Sink& sink,
                        RasterScratch& s) {
    StepView a(s.steps, edges.size());
    size_t next = 0;
    int64_t nextTop = int64_t(edges[0].yTop);
    int64_t nextEnd = INT64_MAX;
    for (int64_t y = top; y < bottom; ++y) {
        if (y >= nextEnd)
            nextEnd = a.dropEnded(y);
        a.step();
        if (nextTop <= y) {
            for (; next < edges.size() && int64_t(edges[next].yTop) <= y; ++next)
                if (int64_t(edges[next].yBottom) > y) {
                    a.add(edges[next], y);
                    nextEnd = std::min(nextEnd, int64_t(edges[next].yBottom));
                }
            nextTop = next < edges.size() ? int64_t(edges[next].yTop) : INT64_MAX;
        }
        if (a.n == 0) {
            if (next >= edges.size())
                break;
            // Jump over rows no edge touches.
            if (nextTop > y + 1)
                y = std::min(nextTop, bottom) - 1;
            continue;
        }
        a.sort();
        struct Crossings {
            const StepView& a;
            int64_t x(size_t i) const { return a.xq[i]; }
            int dir(size_t i) const { return a.dir[i]; }
        };
        emitRow(mode, Crossings{a}, a.n, y, sink);
    }
}

// Edges with fractional or far-off ends (paths, huge polygons) are filled in fixed point:
// 2^16 units to the pixel, in which the integer and 26.6 points that paths hold are exact, ends
// pulled in to +-2^40 pixels. Crossings are exact quotients in 128 bits.
static constexpr int kFixedShift = 16;
static constexpr double kFixedLimit = 1099511627776.0;  // 2^40

static int64_t toFixed(double v) {
    return std::llround(std::clamp(v, -kFixedLimit, kFixedLimit) * double(1 << kFixedShift));
}

// ceil(n / d) for d > 0.
static int64_t ceilDiv(__int128 n, __int128 d) {
    __int128 q = n / d;
    if (n % d != 0 && n > 0)
        ++q;
    return int64_t(q);
}

// The first row at or below a fixed-point y.
static int64_t rowAtOrBelow(int64_t y) {
    return ceilDiv(y, __int128(1) << kFixedShift);
}

template <typename Sink>
static void scanFixed(const std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin,
                      int64_t rowMax, Sink& sink, RasterScratch& scratch) {
    std::vector<FixedEdge>& fixed = scratch.fixedEdges;
    fixed.clear();
    for (const ScanEdge& e : edges) {
        FixedEdge f{toFixed(e.xTop), toFixed(e.yTop), toFixed(e.xBottom), toFixed(e.yBottom),
                    e.dir};
        if (f.yTop < f.yBottom)
            fixed.push_back(f);
    }
    if (fixed.empty())
        return;
    const int64_t maxBottom = sortByTop(fixed);
    const int64_t top = std::max(rowMin, rowAtOrBelow(fixed.front().yTop));
    const int64_t bottom = std::min(rowMax, rowAtOrBelow(maxBottom));

    std::vector<const FixedEdge*>& active = scratch.active;
    std::vector<ScanCrossing>& crossings = scratch.crossings;
    active.clear();
    struct View {
        const std::vector<ScanCrossing>& c;
        int64_t x(size_t i) const { return c[i].x; }
        int dir(size_t i) const { return c[i].dir; }
    };
    size_t next = 0;
    for (int64_t y = top; y < bottom; ++y) {
        const int64_t fy = y * (int64_t(1) << kFixedShift);
        while (next < fixed.size() && fixed[next].yTop <= fy)
            active.push_back(&fixed[next++]);
        if (active.empty()) {
            if (next >= fixed.size())
                break;
            // Jump over rows no edge touches.
            int64_t jump = rowAtOrBelow(fixed[next].yTop);
            if (jump > y + 1)
                y = std::min(jump, bottom) - 1;
            continue;
        }
        crossings.clear();
        size_t kept = 0;
        for (const FixedEdge* e : active) {
            if (e->yBottom <= fy)
                continue;
            active[kept++] = e;
            // The crossing xTop + (fy - yTop) dx / dy, in pixels, rounded up.
            const __int128 dy = __int128(e->yBottom) - e->yTop;
            const __int128 num = __int128(e->xTop) * dy +
                                 (__int128(fy) - e->yTop) * (__int128(e->xBottom) - e->xTop);
            crossings.push_back(ScanCrossing{ceilDiv(num, dy << kFixedShift), e->dir});
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end(),
                  [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; });
        emitRow(mode, View{crossings}, crossings.size(), y, sink);
    }
}

template <typename Sink>
static void scanAll(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
                    Sink& sink, RasterScratch& scratch) {
    if (edges.empty() || rowMin >= rowMax)
        return;
    bool stepped = true;
    for (const ScanEdge& e : edges)
        stepped = stepped && steppable(e);
    if (!stepped) {
        scanFixed(edges, mode, rowMin, rowMax, sink, scratch);
        return;
    }
    const double maxBottom = sortByTop(edges);
    int64_t top = std::max(rowMin, int64_t(edges.front().yTop));
    int64_t bottom = std::min(rowMax, int64_t(maxBottom));
    if (mode == FillMode::Alternate)
        scanStepped<FillMode::Alternate>(edges, top, bottom, sink, scratch);
    else
        scanStepped<FillMode::Winding>(edges, top, bottom, sink, scratch);
}

void scanEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               SpanSink sink, void* user, RasterScratch& scratch) {
    auto each = [&](int64_t y, int64_t x0, int64_t x1) { sink(user, y, x0, x1); };
    scanAll(edges, mode, rowMin, rowMax, each, scratch);
}

void fillEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               const SpanPainter& painter, const StrokeMask* holes, RasterScratch& scratch) {
    if (holes) {
        auto each = [&](int64_t y, int64_t x0, int64_t x1) {
            paintSpanExcept(painter, y, x0, x1, holes->row(y));
        };
        scanAll(edges, mode, rowMin, rowMax, each, scratch);
        return;
    }
    auto each = [&](int64_t y, int64_t x0, int64_t x1) { paintSpan(painter, y, x0, x1); };
    scanAll(edges, mode, rowMin, rowMax, each, scratch);
}

bool ellipseRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t y, int64_t* x0, int64_t* x1) {
    if (r <= l || b <= t || y < t || y >= b)
        return false;
    // Work in doubled offsets from the centre so that both halves round alike: u = 2(x - l) -
    // (w - 1) and v = 2(y - t) - (h - 1), inside when (u / w)^2 + (v / h)^2 <= 1.
    double w = double(r - l), h = double(b - t);
    int64_t v = 2 * (y - t) - ((b - t) - 1);
    double q = 1.0 - (double(v) / h) * (double(v) / h);
    if (q < 0)
        return false;
    int64_t uMax = toInt64(std::floor(w * std::sqrt(q) + 1e-9));
    int64_t wm1 = (r - l) - 1;
    // The extreme points of a thin figure fall between pixel centres, where the test above
    // misses them; the figure still reaches every side of its box: the middle row (or the two
    // middle rows) spans the whole width, and every row holds at least the middle pixel (or
    // the two middle pixels).
    if (v >= -1 && v <= 1)
        uMax = wm1;
    if (((uMax ^ wm1) & 1) != 0)
        --uMax;
    if (uMax < 0)
        uMax = wm1 & 1;
    *x0 = l + (wm1 - uMax) / 2;
    *x1 = l + (wm1 + uMax) / 2 + 1;
    return true;
}

static int32_t clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void RegionBuilder::addSpan(int64_t y, int64_t x0, int64_t x1) {
    if (y < INT32_MIN || y >= INT32_MAX)
        return;
    int32_t a = clamp32(x0), b = clamp32(x1);
    if (a >= b)
        return;
    if (haveRow && y != rowY)
        finish();
    if (!haveRow) {
        haveRow = true;
        rowY = y;
        row.clear();
    }
    if (!row.empty() && a <= row.back()) {
        row.back() = std::max(row.back(), b);
        return;
    }
    row.push_back(a);
    row.push_back(b);
}

void RegionBuilder::finish() {
    if (!haveRow)
        return;
    haveRow = false;
    if (row.empty())
        return;
    int32_t y = int32_t(rowY);
    if (!region.bands.empty()) {
        RegionBand& last = region.bands.back();
        if (last.bottom == y && last.xs == row) {
            last.bottom = y + 1;
            return;
        }
    }
    region.bands.push_back(RegionBand{y, y + 1, row});
}

}  // namespace vivix
