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

void scanEdges(std::vector<ScanEdge>& edges, FillMode mode, int64_t rowMin, int64_t rowMax,
               SpanSink sink, void* user) {
    if (edges.empty() || rowMin >= rowMax)
        return;
    // Row y samples at y + 0.5; an edge covers the rows whose sample lies in [yTop, yBottom).
    std::sort(edges.begin(), edges.end(),
              [](const ScanEdge& a, const ScanEdge& b) { return a.yTop < b.yTop; });
    int64_t top = std::max(rowMin, firstCentreAtOrAfter(edges.front().yTop));
    double maxBottom = edges.front().yBottom;
    for (const ScanEdge& e : edges)
        maxBottom = std::max(maxBottom, e.yBottom);
    int64_t bottom = std::min(rowMax, firstCentreAtOrAfter(maxBottom));

    struct Crossing {
        double x;
        int dir;
    };
    std::vector<const ScanEdge*> active;
    std::vector<Crossing> crossings;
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
            double t = (sample - e->yTop) / (e->yBottom - e->yTop);
            crossings.push_back(Crossing{e->xTop + t * (e->xBottom - e->xTop), e->dir});
        }
        active.resize(kept);
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        bool haveSpan = false;
        int64_t spanStart = 0, spanEnd = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += mode == FillMode::Alternate ? 1 : crossings[i].dir;
            bool inside = mode == FillMode::Alternate ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            int64_t x0 = firstCentreAtOrAfter(crossings[i].x);
            int64_t x1 = firstCentreAtOrAfter(crossings[i + 1].x);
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
