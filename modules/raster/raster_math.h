// Small guarded conversions shared by the raster modules' per-pixel arithmetic.
#pragma once

#include <cmath>
#include <cstdint>

namespace vivix {

inline constexpr int32_t kRasterColours = 236;  // palette indices 0..235

// Float to int32 truncating toward zero; NaN gives 0 and values beyond the range saturate, so an
// infinite or undefined intermediate can never become an undefined conversion. Any thread.
inline int32_t truncSaturated(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

// |v| of an int32 without overflow (INT32_MIN gives INT32_MAX).
inline int32_t absSaturated(int32_t v) {
    return v >= 0 ? v : (v == INT32_MIN ? INT32_MAX : -v);
}

// The non-negative remainder of v by m (0..m - 1); 0 when m is 0 or negative, so that a surface
// dimension of 0 or 1 (maxX or maxY 0) never divides by zero (docs/DEVIATIONS.md, "Raster
// remainders").
inline int32_t wrapIndex(int64_t v, int32_t m) {
    if (m <= 0)
        return 0;
    const int64_t r = v % m;
    return int32_t(r < 0 ? r + m : r);
}

// A palette index 0..235 for any value (the non-negative remainder by 236).
inline uint8_t colourIndex(int64_t v) {
    return uint8_t(wrapIndex(v, kRasterColours));
}

}  // namespace vivix
