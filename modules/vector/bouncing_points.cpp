#include "modules/vector/bouncing_points.h"

#include <cstdlib>

#include "framework/random.h"

namespace vivix {
namespace {

// One pseudo-random coordinate inside the screen with a 5-pixel border.
int32_t randomCoordinate(Framework& fw, int32_t extent) {
    return 5 + nextRandom(fw) % (std::abs(extent - 10) + 1);
}

// One axis of one point: speed and coordinate in 64 bits, since a live Speed can be anything.
void bounceAxis(int32_t& coordinate, int32_t& direction, int32_t speed, int32_t low, int32_t high) {
    const int64_t next = int64_t(coordinate) + int64_t(speed) * direction;
    if (next >= low && next < high)
        coordinate = int32_t(next);
    else
        direction = -direction;
}

}  // namespace

void scatterPoints(Framework& fw, int32_t width, int32_t height, IntPoint* points,
                   IntPoint* velocities, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        points[i].x = randomCoordinate(fw, width);
        points[i].y = randomCoordinate(fw, height);
        velocities[i].x = (nextRandom(fw) & 1) ? -1 : 1;
        velocities[i].y = (nextRandom(fw) & 1) ? -1 : 1;
    }
}

void bouncePoints(IntPoint* points, IntPoint* velocities, int32_t count, int32_t speed,
                  const BounceBox& box) {
    for (int32_t i = 0; i < count; ++i) {
        bounceAxis(points[i].x, velocities[i].x, speed, box.minX, box.maxX);
        bounceAxis(points[i].y, velocities[i].y, speed, box.minY, box.maxY);
    }
}

}  // namespace vivix
