#include "platform/surface/scan_convert.h"

#include <algorithm>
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

// First pixel whose centre (p + 0.5) is at or right of v.
static int64_t firstCentreAtOrAfter(double v) {
    return toInt64(std::ceil(std::clamp(v, -kFar, kFar) - 0.5));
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

// The crossing of an edge with the sample line of a row, as every fill has computed it.
static double crossingAt(const ScanEdge& e, double sample) {
    double t = (sample - e.yTop) / (e.yBottom - e.yTop);
    return e.xTop + t * (e.xBottom - e.xTop);
}

// Whole-pixel edges within +-2^22 are stepped exactly. The crossing formula above then errs by
// less than 2^-28 of a pixel, while a crossing that does not lie on a pixel centre is at least
// 2^-24 away from one, so both give the same pixel; on a centre the formula decides.
static constexpr double kStepLimit = 4194304.0;

static bool steppable(const ScanEdge& e) {
    for (double v : {e.xTop, e.yTop, e.xBottom, e.yBottom})
        if (!(std::fabs(v) <= kStepLimit) || double(int64_t(v)) != v)
            return false;
    return true;
}

// Sets the edge's crossing for row y: q = ceil(n / den) with n = (2 (y - yTop) + 1) dx - dy and
// den = 2 dy, the offset of the first pixel centre at or right of the crossing.
static void startStep(StepEdge& e, int64_t y) {
    int64_t n = (2 * (y - e.yTop) + 1) * e.dx - e.dy;
    e.q = n / e.den;
    if (n % e.den != 0 && n > 0)
        ++e.q;
    e.rem = e.q * e.den - n;
    e.x = e.rem == 0 ? firstCentreAtOrAfter(crossingAt(*e.source, double(y) + 0.5)) : e.xTop + e.q;
}

// Moves the edge's crossing down one row (n grows by 2 dx).
static void nextStep(StepEdge& e, int64_t y) {
    // Branch-free: the carry is as likely as not, row by row.
    int64_t rem = e.rem - e.remStep;
    int64_t carry = rem >> 63;  // -1 when rem < 0
    e.rem = rem + (e.den & carry);
    e.q += e.qStep - carry;
    e.x = e.rem == 0 ? firstCentreAtOrAfter(crossingAt(*e.source, double(y) + 0.5)) : e.xTop + e.q;
}

// Emits the spans of one row from crossings sorted by pixel (the painted pixels depend only on
// which crossings lie at or left of each pixel, so the order among equal pixels is free).
template <typename Crossings>
static void emitRow(const Crossings& cs, size_t n, FillMode mode, int64_t y, SpanSink sink,
                    void* user) {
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
            sink(user, y, spanStart, spanEnd);
        haveSpan = true;
        spanStart = x0;
        spanEnd = x1;
    }
    if (haveSpan)
        sink(user, y, spanStart, spanEnd);
}

// Active edge table over stepped edges, kept sorted by crossing from row to row.
static void scanStepped(const std::vector<ScanEdge>& edges, FillMode mode, int64_t top,
                        int64_t bottom, SpanSink sink, void* user, RasterScratch& s) {
    std::vector<StepEdge>& steps = s.stepEdges;
    steps.clear();
    for (const ScanEdge& e : edges) {
        StepEdge st{};
        st.xTop = int64_t(e.xTop);
        st.yTop = int64_t(e.yTop);
        st.yBottom = int64_t(e.yBottom);
        st.dx = int64_t(e.xBottom) - st.xTop;
        st.dy = st.yBottom - st.yTop;
        st.den = 2 * st.dy;
        st.qStep = (2 * st.dx) / st.den;
        if ((2 * st.dx) % st.den != 0 && st.dx < 0)
            --st.qStep;
        st.remStep = 2 * st.dx - st.qStep * st.den;
        st.dir = int32_t(e.dir);
        st.source = &e;
        steps.push_back(st);
    }
    std::vector<StepEdge*>& active = s.stepActive;
    active.clear();
    struct View {
        const std::vector<StepEdge*>& a;
        int64_t x(size_t i) const { return a[i]->x; }
        int dir(size_t i) const { return a[i]->dir; }
    };
    size_t next = 0;
    for (int64_t y = top; y < bottom; ++y) {
        size_t kept = 0;
        for (StepEdge* e : active) {
            if (e->yBottom <= y)
                continue;
            nextStep(*e, y);
            active[kept++] = e;
        }
        active.resize(kept);
        while (next < steps.size() && steps[next].yTop <= y) {
            StepEdge* e = &steps[next++];
            if (e->yBottom <= y)
                continue;
            startStep(*e, y);
            active.push_back(e);
        }
        if (active.empty()) {
            if (next >= steps.size())
                break;
            // Jump over rows no edge touches.
            if (steps[next].yTop > y + 1)
                y = std::min(steps[next].yTop, bottom) - 1;
            continue;
        }
        // Nearly sorted from the row before: insertion sort.
        for (size_t i = 1; i < active.size(); ++i) {
            StepEdge* e = active[i];
            size_t j = i;
            while (j > 0 && active[j - 1]->x > e->x) {
                active[j] = active[j - 1];
                --j;
            }
            active[j] = e;
        }
        emitRow(View{active}, active.size(), mode, y, sink, user);
    }
}

void scanEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               SpanSink sink, void* user, RasterScratch& scratch) {
    if (edges.empty() || rowMin >= rowMax)
        return;
    // Row y samples at y + 0.5; an edge covers the rows whose sample lies in [yTop, yBottom).
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.yTop < b.yTop; });
    int64_t top = std::max(rowMin, firstCentreAtOrAfter(edges.front().yTop));
    double maxBottom = edges.front().yBottom;
    bool stepped = true;
    for (const ScanEdge& e : edges) {
        maxBottom = std::max(maxBottom, e.yBottom);
        stepped = stepped && steppable(e);
    }
    int64_t bottom = std::min(rowMax, firstCentreAtOrAfter(maxBottom));
    if (stepped) {
        scanStepped(edges, mode, top, bottom, sink, user, scratch);
        return;
    }

    std::vector<const ScanEdge*>& active = scratch.active;
    std::vector<ScanCrossing>& crossings = scratch.crossings;
    active.clear();
    struct View {
        const std::vector<ScanCrossing>& c;
        int64_t x(size_t i) const { return firstCentreAtOrAfter(c[i].x); }
        int dir(size_t i) const { return c[i].dir; }
    };
    size_t next = 0;
    for (int64_t y = top; y < bottom; ++y) {
        double sample = double(y) + 0.5;
        while (next < edges.size() && edges[next].yTop <= sample) {
            active.push_back(&edges[next]);
            ++next;
        }
        if (active.empty()) {
            if (next >= edges.size())
                break;
            // Jump over rows no edge touches.
            int64_t jump = firstCentreAtOrAfter(edges[next].yTop);
            if (jump > y + 1)
                y = std::min(jump, bottom) - 1;
            continue;
        }
        crossings.clear();
        size_t kept = 0;
        for (const ScanEdge* e : active) {
            if (e->yBottom <= sample)
                continue;
            active[kept++] = e;
            if (sample < e->yTop)
                continue;
            crossings.push_back(ScanCrossing{crossingAt(*e, sample), e->dir});
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end(),
                  [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; });
        emitRow(View{crossings}, crossings.size(), mode, y, sink, user);
    }
}

bool ellipseRow(int64_t l, int64_t t, int64_t r, int64_t b, int64_t y, int64_t* x0, int64_t* x1) {
    if (r <= l || b <= t || y < t || y >= b)
        return false;
    // Work in doubled offsets from the centre so that both halves round alike: u = 2(x - l) -
    // (w - 1) and v = 2(y - t) - (h - 1), inside when (u / w)^2 + (v / h)^2 <= 1.
    double w = double(r - l), h = double(b - t);
    double v = double(2 * (y - t)) - (h - 1);
    double q = 1.0 - (v / h) * (v / h);
    if (q < 0)
        return false;
    int64_t uMax = toInt64(std::floor(w * std::sqrt(q) + 1e-9));
    int64_t wm1 = (r - l) - 1;
    if (((uMax ^ wm1) & 1) != 0)
        --uMax;
    if (uMax < 0)
        return false;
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
