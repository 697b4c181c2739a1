// Small geometry records of the drawing layer: integer points and rectangles in surface pixels
// (origin top left, y downward) and the single-precision points that paths keep.
#pragma once

#include <cstdint>

namespace vivix {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct PointF {
    float x = 0;
    float y = 0;
    bool operator==(const PointF&) const = default;
};

// Half-open rectangle: pixels x in [left, right), y in [top, bottom).
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

// True when the rectangle holds no pixel (right <= left or bottom <= top).
constexpr bool isEmptyRect(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The rectangle with left <= right and top <= bottom.
constexpr Rect normalizedRect(const Rect& r) {
    return Rect{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
                r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

// Common part of two rectangles; an empty rectangle (all zero) when they do not meet.
constexpr Rect intersectRect(const Rect& a, const Rect& b) {
    Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return isEmptyRect(r) ? Rect{} : r;
}

}  // namespace vivix
