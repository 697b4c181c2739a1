// The ten stain functions of Stain. The basic ones warp their copy of the pixel coordinates
// (parametric, then turbulence) and combine the squared distances d_k to the nodes; the
// composite ones (6..9) call the basic ones with unwarped coordinates, each warping for itself.
// The integer sums and products wrap around in 32 bits as they always did, computed on unsigned
// values so that the wrap is defined (docs/DEVIATIONS.md, "Stain's distance sums").
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/numeric.h"
#include "modules/raster/stain.h"

namespace vivix {
namespace {

// 32-bit two's-complement arithmetic: the wrapped sum, product and quotient.
int32_t wrapped(uint32_t v) {
    return int32_t(v);
}
int32_t add(int32_t a, int32_t b) {
    return wrapped(uint32_t(a) + uint32_t(b));
}
int32_t sub(int32_t a, int32_t b) {
    return wrapped(uint32_t(a) - uint32_t(b));
}
int32_t mul(int32_t a, int32_t b) {
    return wrapped(uint32_t(a) * uint32_t(b));
}
// a / b truncating; the one quotient that does not fit (INT32_MIN / -1) wraps to INT32_MIN.
int32_t quotient(int32_t a, int32_t b) {
    if (b == -1)
        return wrapped(0u - uint32_t(a));
    return a / b;
}

void warp(const StainState& s, int32_t& x, int32_t& y) {
    if (s.parametric == 1)
        parametricWarp(s.warp, x, y);
    if (s.turbulenceOn == 1)
        turbulenceWarp(s.warp, x, y, s.turbulenceType);
}

// d_k at (x, y); coordinates outside the tables read their nearest entry.
int32_t distance(const StainState& s, int32_t x, int32_t y, int k) {
    const int32_t cx = std::clamp(x, 0, s.columnCount - 1);
    const int32_t cy = std::clamp(y, 0, s.rowCount - 1);
    return add(s.columnDistance[size_t(cx) * kStainDistanceStride + size_t(k)],
               s.rowDistance[size_t(cy) * kStainDistanceStride + size_t(k)]);
}

// trunc(sqrt(d) / D * 236); a wrapped (negative) d has no root and gives 0.
int32_t ringOf(const StainState& s, int32_t d) {
    if (d < 0)
        return 0;
    return truncToInt(std::sqrt(double(d)) / double(s.diagonal) * 236.0);
}

int32_t xorRings(StainState& s, int32_t x, int32_t y) {  // type 0
    warp(s, x, y);
    int32_t v = 0;
    for (int k = 0; k < s.nodeCount; ++k)
        v ^= ringOf(s, distance(s, x, y, k));
    return v;
}
int32_t weighted(StainState& s, int32_t x, int32_t y) {  // type 1
    warp(s, x, y);
    int32_t sum = 0, weights = 0;
    for (int k = 0; k < s.nodeCount; ++k) {
        const int32_t d = distance(s, x, y, k);
        sum = add(sum, mul(s.nodes[k].colour, d));
        weights = add(weights, d);
    }
    const int32_t divisor = weights >> 2;
    return divisor == 0 ? 0 : quotient(sum, divisor);
}
int32_t summedRings(StainState& s, int32_t x, int32_t y) {  // type 2
    warp(s, x, y);
    int32_t v = 0;
    for (int k = 0; k < s.nodeCount; ++k)
        v = add(v, ringOf(s, distance(s, x, y, k)));
    return v;
}
int32_t crossed(StainState& s, int32_t x, int32_t y) {  // type 3
    const int32_t row = wrapIndex(truncToInt(std::floor(float(y) * s.colourRateY)), 236);
    warp(s, x, y);
    return wrapIndex(truncToInt(std::floor(float(x) * s.colourRateX)), 236) ^ row;
}
int32_t orRings(StainState& s, int32_t x, int32_t y) {  // type 4
    warp(s, x, y);
    int32_t v = 0;
    for (int k = 0; k < s.nodeCount; ++k)
        v |= ringOf(s, distance(s, x, y, k));
    return v;
}
int32_t field(StainState& s, int32_t x, int32_t y) {  // type 5
    warp(s, x, y);
    int32_t a = 0, b = 0;
    for (int k = 0; k < s.nodeCount; ++k) {
        const int32_t dx = sub(s.nodes[k].x, x), dy = sub(s.nodes[k].y, y);
        const int32_t d = distance(s, x, y, k);
        if (d == 0) {
            a = b = 0;  // on a node
            break;
        }
        const int32_t w = mul(mul(s.nodes[k].colour, dx), dy);
        a = add(a, quotient(mul(mul(w, dx), 16), d));
        b = add(b, quotient(mul(mul(w, dy), 16), d));
    }
    a >>= 4;
    b >>= 4;
    const int32_t sq = add(mul(a, a), mul(b, b));
    return sq < 0 ? 0 : truncToInt(std::sqrt(double(sq))) >> 7;
}

// (type 1 >> 4) AND 3: the band the weighted blend falls in.
int32_t bandOf(StainState& s, int32_t x, int32_t y) {
    return (weighted(s, x, y) >> 4) & 3;
}

int32_t checker(StainState& s, int32_t x, int32_t y) {  // type 6
    return (x + y) % 2 != 0 ? summedRings(s, x, y) : weighted(s, x, y);
}
int32_t banded(StainState& s, int32_t x, int32_t y) {  // type 7
    switch (bandOf(s, x, y)) {
        case 0:
            return xorRings(s, x, y);
        case 1:
            return weighted(s, x, y);
        default:
            return orRings(s, x, y);
    }
}
int32_t mirroredRings(StainState& s, int32_t x, int32_t y) {  // type 8
    switch (bandOf(s, x, y)) {
        case 0:
            return xorRings(s, x, y);
        case 1:
            return xorRings(s, s.maxX - x, y);
        default:
            return xorRings(s, x, s.maxY - y);
    }
}
int32_t mirroredBlend(StainState& s, int32_t x, int32_t y) {  // type 9
    switch (bandOf(s, x, y)) {
        case 0:
            return weighted(s, s.maxX - x, y);
        case 1:
            return weighted(s, x, s.maxY - y);
        default:
            return weighted(s, s.maxX - x, s.maxY - y);
    }
}

// The pixel: the remainder of v by 236, taken non-negative (docs/DEVIATIONS.md, "Wave and Stain
// palette indices").
template <int32_t (*F)(StainState&, int32_t, int32_t)>
uint8_t pixelOf(StainState& s, int32_t x, int32_t y) {
    return colourIndex(F(s, x, y));
}

constexpr StainFunction kFunctions[kStainTypeCount] = {
    pixelOf<xorRings>,      pixelOf<weighted>,      pixelOf<summedRings>, pixelOf<crossed>,
    pixelOf<orRings>,       pixelOf<field>,         pixelOf<checker>,     pixelOf<banded>,
    pixelOf<mirroredRings>, pixelOf<mirroredBlend>,
};

}  // namespace

StainFunction stainFunctionOf(int32_t stainType) {
    return kFunctions[stainType >= 0 && stainType < kStainTypeCount ? stainType : 0];
}

}  // namespace vivix
