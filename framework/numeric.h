// Guarded conversions shared by the framework and the modules: a float or double truncated toward
// zero, a 64-bit result saturated to 32 bits, a non-negative remainder and a palette colour
// index. None of them can become an undefined conversion or a division by zero. Any thread.
#pragma once

#include <cstdint>
#include <limits>

namespace vivix {

// The palette indices a module paints with: 0..235, the animated entries.
inline constexpr int32_t kModuleColourCount = 236;

// Float or double to int32 truncating toward zero; NaN gives 0 and values beyond the range
// saturate, so an infinite or undefined intermediate can never become an undefined conversion.
template <typename Real>
constexpr int32_t truncRealToInt(Real v) {
    if (!(v == v))
        return 0;
    if (v >= Real(2147483648.0))
        return std::numeric_limits<int32_t>::max();
    if (v < Real(-2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
constexpr int32_t truncToInt(float v) {
    return truncRealToInt(v);
}
constexpr int32_t truncToInt(double v) {
    return truncRealToInt(v);
}

// A 64-bit value limited to the int32 range.
constexpr int32_t saturateToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// |v| of an int32 without overflow (INT32_MIN gives INT32_MAX).
constexpr int32_t absSaturated(int32_t v) {
    return v >= 0 ? v
                  : (v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                              : -v);
}

// The non-negative remainder of v by m (0..m - 1); 0 when m is 0 or negative, so that a surface
// dimension of 0 or 1 (maxX or maxY 0) never divides by zero (docs/DEVIATIONS.md, "Raster
// remainders").
constexpr int32_t wrapIndex(int64_t v, int32_t m) {
    if (m <= 0)
        return 0;
    const int64_t r = v % m;
    return int32_t(r < 0 ? r + m : r);
}

// A palette index 0..235 for any value: the non-negative remainder by 236 (colour sums that run
// below zero wrap too, see docs/DEVIATIONS.md, "Vortex colours").
constexpr uint8_t colourIndex(int64_t v) {
    return uint8_t(wrapIndex(v, kModuleColourCount));
}

}  // namespace vivix
