// Regions: sets of pixels kept as y-x banded rectangles, as the clip region and the region calls
// use them. A region is a plain value (copy it, let it go); there is nothing to delete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/surface/geometry.h"

namespace vivix {

// Rows [top, bottom) that share the same spans; `xs` holds sorted, disjoint, non-touching
// half-open spans as pairs x0, x1 (x0 < x1).
struct RegionBand {
    int32_t top = 0;
    int32_t bottom = 0;
    std::vector<int32_t> xs;
};

// Bands sorted by top, disjoint, none empty; two touching bands never have equal spans.
struct Region {
    std::vector<RegionBand> bands;
};

enum class FillMode : uint8_t {
    Alternate,  // inside where a ray crosses an odd number of edges
    Winding,    // inside where the edges wind a non-zero number of times
};

enum class RegionOp : uint8_t { And, Or, Xor, Diff, Copy };

// What a region came out as, as the region calls report it.
enum class RegionKind : uint8_t { Error, Null, Simple, Complex };

// Shapes other than rectangles are rasterised only inside +-kRegionLimit, far beyond any screen,
// so that a huge ellipse or polygon cannot make a huge region.
constexpr int32_t kRegionLimit = 1 << 15;

// The rectangle's pixels (corners normalised; zero width or height gives the empty region).
Region createRectRegion(const Rect& r);
// The pixels an ellipse in the box fills (same pixels as an ellipse drawn with the null pen).
Region createEllipticRegion(const Rect& box);
// The pixels a polygon fills under the fill mode (the same pixels as the polygon drawn with the
// null pen). Fewer than 3 points give the empty region.
Region createPolygonRegion(const Point* points, size_t count, FillMode mode);
// Several closed polygons filled together; counts[i] points each.
Region createPolyPolygonRegion(const Point* points, const int32_t* counts, size_t polygons,
                               FillMode mode);

// dst = a op b (Copy: dst = a). dst may be a or b. Returns the kind of the result.
RegionKind combineRegion(Region& dst, const Region& a, const Region& b, RegionOp op);
// Moves every pixel by (dx, dy); coordinates saturate at the int32 limits.
void offsetRegion(Region& r, int32_t dx, int32_t dy);
bool regionContainsPoint(const Region& r, int32_t x, int32_t y);
bool isRegionEmpty(const Region& r);
// Smallest rectangle holding every pixel; all zero for the empty region.
Rect regionBox(const Region& r);
// Null, Simple (one rectangle) or Complex.
RegionKind regionKind(const Region& r);
bool regionsEqual(const Region& a, const Region& b);

}  // namespace vivix
