/*
 * Builds pixel regions from rectangles, ellipses and polygons, then combines, moves and queries
 * them. Ellipses and polygons are turned into spans row by row and gathered by a RegionBuilder,
 * while combining and moving rebuild the result through appendBand. Both routes drop empty rows
 * and merge touching bands with equal spans, so one set of pixels has one representation. The
 * emptiness, kind, equality and point queries rely on that form, so any new code that edits bands
 * must keep it.
 */
#include "platform/surface/region.h"

#include <algorithm>
#include <climits>

#include "platform/surface/scan_convert.h"

namespace vivix {

Region createRectRegion(const Rect& r) {
    Rect n = normalizedRect(r);
    Region out;
    // An empty rectangle must leave no band at all, because isRegionEmpty and regionKind look only
    // at whether bands exist.
    if (!isEmptyRect(n))
        out.bands.push_back(RegionBand{n.top, n.bottom, {n.left, n.right}});
    return out;
}

Region createEllipticRegion(const Rect& box) {
    Rect n = normalizedRect(box);
    RegionBuilder builder;
    // A box one pixel wide or high passes this test but still gives an empty region, since the
    // figure below is then zero pixels across.
    if (isEmptyRect(n))
        return builder.region;
    // The null-pen ellipse: the figure of the box one pixel smaller to the right and bottom.
    int64_t l = n.left, t = n.top, r = int64_t(n.right) - 1, b = int64_t(n.bottom) - 1;
    int64_t y0 = std::max<int64_t>(t, -kRegionLimit), y1 = std::min<int64_t>(b, kRegionLimit);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t x0, x1;
        // A span wholly beyond the limit comes out with its start at or past its end, for example
        // 40000 to 32768, and addSpan discards it.
        if (ellipseRow(l, t, r, b, y, &x0, &x1))
            builder.addSpan(y, std::max<int64_t>(x0, -kRegionLimit),
                            std::min<int64_t>(x1, kRegionLimit));
    }
    builder.finish();
    return builder.region;
}

Region createPolyPolygonRegion(const Point* points, const int32_t* counts, size_t polygons,
                               FillMode mode) {
    std::vector<ScanEdge> edges;
    if (points && counts) {
        size_t at = 0;
        for (size_t i = 0; i < polygons; ++i) {
            // A negative count ends the list; polygons read before it still make the region.
            if (counts[i] < 0)
                break;
            if (counts[i] >= 3)
                addScanPolygon(edges, points + at, size_t(counts[i]));
            // Skipped polygons still use up their points: with counts 2 and 4, the second polygon
            // starts at points[2].
            at += size_t(counts[i]);
        }
    }
    RegionBuilder builder;
    // Spans are cut to the limit so that a huge polygon stays a small region.
    auto sink = [](void* self, int64_t y, int64_t x0, int64_t x1) {
        static_cast<RegionBuilder*>(self)->addSpan(y, std::max<int64_t>(x0, -kRegionLimit),
                                                   std::min<int64_t>(x1, kRegionLimit));
    };
    RasterScratch scratch;
    // The sink needs rows in ascending order, since addSpan flushes its pending row as soon as y
    // changes. With no edges nothing is emitted and the region stays empty.
    scanEdges(edges, mode, -kRegionLimit, kRegionLimit, sink, &builder, scratch);
    builder.finish();
    return builder.region;
}

Region createPolygonRegion(const Point* points, size_t count, FillMode mode) {
    // The count has to fit the int32_t that is passed on as a one-element counts array.
    if (!points || count < 3 || count > size_t(INT32_MAX))
        return Region{};
    int32_t n = int32_t(count);
    return createPolyPolygonRegion(points, &n, 1, mode);
}

// Applies op to two sorted span lists.
static bool keep(RegionOp op, bool inA, bool inB) {
    switch (op) {
        case RegionOp::And:
            return inA && inB;
        case RegionOp::Or:
            return inA || inB;
        case RegionOp::Xor:
            return inA != inB;
        case RegionOp::Diff:
            return inA && !inB;
        case RegionOp::Copy:
            return inA;
    }
    return false;
}

// Sweeps the boundaries of both lists from left to right, toggling inA and inB, and writes x
// wherever the result of op changes. A null list counts as no spans. For Xor of {0, 10} and {5,
// 15} the result flips at each boundary, giving {0, 5, 10, 15}.
static void combineSpans(const std::vector<int32_t>* a, const std::vector<int32_t>* b, RegionOp op,
                         std::vector<int32_t>& out) {
    static const std::vector<int32_t> kNone;
    const std::vector<int32_t>& xa = a ? *a : kNone;
    const std::vector<int32_t>& xb = b ? *b : kNone;
    out.clear();
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < xa.size() || j < xb.size()) {
        int32_t x = INT32_MAX;
        if (i < xa.size())
            x = xa[i];
        if (j < xb.size())
            x = std::min(x, xb[j]);
        // Boundaries at the same x are all consumed before op is evaluated. Thus Or of {0, 5} and
        // {5, 9} sees no change at 5 and yields {0, 9}, keeping spans from touching.
        while (i < xa.size() && xa[i] == x) {
            inA = !inA;
            ++i;
        }
        while (j < xb.size() && xb[j] == x) {
            inB = !inB;
            ++j;
        }
        bool now = keep(op, inA, inB);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
}

// Appends a band, merging it into the previous one when they touch and match.
static void appendBand(Region& r, int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
    if (xs.empty() || top >= bottom)
        return;
    // Rows 0 to 4 followed by rows 4 to 6 with the same spans become one band 0 to 6.
    if (!r.bands.empty() && r.bands.back().bottom == top && r.bands.back().xs == xs) {
        r.bands.back().bottom = bottom;
        return;
    }
    r.bands.push_back(RegionBand{top, bottom, xs});
}

// Cuts the rows at every band edge of either region, so that within one strip neither input
// changes, then combines the spans strip by strip. The result is built apart and moved in last,
// because dst may be a or b and both are read until the end.
RegionKind combineRegion(Region& dst, const Region& a, const Region& b, RegionOp op) {
    if (op == RegionOp::Copy) {
        if (&dst != &a)
            dst = a;
        return regionKind(dst);
    }
    // An intersection has no rows outside the rows both regions share: only the band edges
    // between them count, so a small region cut from a large one costs the small one's rows.
    int32_t lo = INT32_MIN, hi = INT32_MAX;
    if (op == RegionOp::And) {
        if (a.bands.empty() || b.bands.empty()) {
            dst = Region{};
            return RegionKind::Null;
        }
        lo = std::max(a.bands.front().top, b.bands.front().top);
        hi = std::min(a.bands.back().bottom, b.bands.back().bottom);
        if (lo >= hi) {
            dst = Region{};
            return RegionKind::Null;
        }
    }
    std::vector<int32_t> ys;
    ys.reserve(2 * (a.bands.size() + b.bands.size()));
    for (const Region* r : {&a, &b})
        for (const RegionBand& band : r->bands) {
            // For operations other than And, lo and hi stay at the int32 limits and no band is
            // left out.
            if (band.bottom <= lo || band.top >= hi)
                continue;
            ys.push_back(std::max(band.top, lo));
            ys.push_back(std::min(band.bottom, hi));
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region out;
    std::vector<int32_t> xs;
    size_t ia = 0, ib = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int32_t top = ys[k], bottom = ys[k + 1];
        // Strips come in ascending order, so the indexes only move forward and each input is
        // walked once.
        while (ia < a.bands.size() && a.bands[ia].bottom <= top)
            ++ia;
        while (ib < b.bands.size() && b.bands[ib].bottom <= top)
            ++ib;
        // The band found ends below top; if it also starts at or above top it covers the whole
        // strip, since its own edges are among the cuts. Otherwise the strip lies in a gap and
        // this input adds nothing.
        const std::vector<int32_t>* sa =
            ia < a.bands.size() && a.bands[ia].top <= top ? &a.bands[ia].xs : nullptr;
        const std::vector<int32_t>* sb =
            ib < b.bands.size() && b.bands[ib].top <= top ? &b.bands[ib].xs : nullptr;
        if (!sa && !sb)
            continue;
        combineSpans(sa, sb, op, xs);
        appendBand(out, top, bottom, xs);
    }
    dst = std::move(out);
    return regionKind(dst);
}

// The sum is taken in 64 bits, so it cannot overflow before it is clamped.
static int32_t addSaturated(int32_t v, int32_t d) {
    return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

void offsetRegion(Region& r, int32_t dx, int32_t dy) {
    Region out;
    std::vector<int32_t> xs;
    for (const RegionBand& band : r.bands) {
        // Spans pushed against a limit collapse; rebuilding drops and merges them.
        xs.clear();
        for (size_t i = 0; i + 1 < band.xs.size(); i += 2) {
            int32_t a = addSaturated(band.xs[i], dx), b = addSaturated(band.xs[i + 1], dx);
            // Both ends can saturate to the same value, as when 2147483640 to 2147483645 moves
            // right by 10; no pixels remain of that span.
            if (a >= b)
                continue;
            if (!xs.empty() && a <= xs.back())
                xs.back() = std::max(xs.back(), b);
            else {
                xs.push_back(a);
                xs.push_back(b);
            }
        }
        int32_t top = addSaturated(band.top, dy), bottom = addSaturated(band.bottom, dy);
        if (!out.bands.empty())
            top = std::max(top, out.bands.back().bottom);
        // Bands that differed only in spans lost at the limit may now match, and appendBand joins
        // them; a band left without spans or rows is dropped.
        appendBand(out, top, bottom, xs);
    }
    r = std::move(out);
}

bool regionContainsPoint(const Region& r, int32_t x, int32_t y) {
    // Finds the first band whose bottom is below y. Bands are sorted and disjoint, so no other can
    // hold the row; y above its top means a gap.
    auto it = std::upper_bound(r.bands.begin(), r.bands.end(), y,
                               [](int32_t v, const RegionBand& b) { return v < b.bottom; });
    if (it == r.bands.end() || y < it->top)
        return false;
    // Counts the boundaries at or left of x. With span {2, 5}, x = 2 gives 1 and is inside, while
    // x = 5 gives 2 and is outside.
    auto xs = std::upper_bound(it->xs.begin(), it->xs.end(), x);
    // Odd position: x lies after a span start and before its end.
    return ((xs - it->xs.begin()) & 1) != 0;
}

bool isRegionEmpty(const Region& r) {
    return r.bands.empty();
}

Rect regionBox(const Region& r) {
    if (r.bands.empty())
        return Rect{};
    Rect box{INT32_MAX, r.bands.front().top, INT32_MIN, r.bands.back().bottom};
    // Sorted bands give top and bottom directly, but any band may reach furthest left or right, so
    // all are visited.
    for (const RegionBand& band : r.bands) {
        if (band.xs.size() < 2)
            continue;
        box.left = std::min(box.left, band.xs.front());
        box.right = std::max(box.right, band.xs.back());
    }
    return isEmptyRect(box) ? Rect{} : box;
}

RegionKind regionKind(const Region& r) {
    if (r.bands.empty())
        return RegionKind::Null;
    // Two rectangles side by side on the same rows share one band with four boundaries, and so
    // count as Complex.
    if (r.bands.size() == 1 && r.bands[0].xs.size() == 2)
        return RegionKind::Simple;
    return RegionKind::Complex;
}

// Comparing band by band is enough only because touching bands with equal spans are kept merged; a
// rectangle split into two bands would compare unequal to the same rectangle in one.
bool regionsEqual(const Region& a, const Region& b) {
    if (a.bands.size() != b.bands.size())
        return false;
    for (size_t i = 0; i < a.bands.size(); ++i) {
        const RegionBand &x = a.bands[i], &y = b.bands[i];
        if (x.top != y.top || x.bottom != y.bottom || x.xs != y.xs)
            return false;
    }
    return true;
}

}  // namespace vivix
