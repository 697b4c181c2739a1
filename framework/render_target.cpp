#include "framework/render_target.h"

#include <cmath>

#include "framework/controls.h"

namespace vivix {

bool isTileDrawn(int32_t column, int32_t row, int32_t tileType) {
    // 64-bit sum: columns and rows come from control values.
    const bool odd = ((int64_t(column) + row) & 1) != 0;
    if (tileType == 1) {
        return odd;
    }
    if (tileType == 2) {
        return !odd;
    }
    return true;
}

bool isAxisMirrored(int32_t axis, int32_t tileType) {
    switch (tileType) {
        case 3:
            return false;
        case 4:
            return axis == 0;
        case 5:
            return axis == 1;
        default:
            return true;
    }
}

IntPoint rotatePoint(IntPoint p, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float x = float(p.x);
    const float y = float(p.y);
    const float rx = x * c + y * s;
    const float ry = -x * s + y * c;
    return IntPoint{truncToInt(rx), truncToInt(ry)};
}

float symmetryStep(int32_t symmetry, int32_t sweepDegrees) {
    if (symmetry < 1) {
        return 0.0f;
    }
    return float(sweepDegrees) * 0.0027777778f * 6.283f / float(symmetry);
}

int32_t tileSize(int32_t extent, int32_t tiles) {
    return tiles > 0 ? extent / tiles : extent;
}

int32_t placeInTile(int32_t v, int32_t index, int32_t size, bool mirrored) {
    const int64_t origin = int64_t(index) * size;
    const int64_t placed = (mirrored && (index & 1) != 0) ? origin + size - v : origin + v;
    if (placed > INT32_MAX) {
        return INT32_MAX;
    }
    if (placed < INT32_MIN) {
        return INT32_MIN;
    }
    return int32_t(placed);
}

}  // namespace vivix
