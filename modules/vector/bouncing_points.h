// The control points of Bezier and Whip: scattered over the screen, each moving diagonally one
// speed step per frame on each axis and bouncing inside a box that reaches past the screen's
// edges. Drawing thread.
#pragma once

#include <cstdint>

#include "framework/framework.h"
#include "framework/render_target.h"

namespace vivix {

// The box the points bounce in: a coordinate stays in [min, max).
struct BounceBox {
    int32_t minX;
    int32_t maxX;
    int32_t minY;
    int32_t maxY;
};

// For each point in turn: x = 5 + r mod (|width - 10| + 1), then y likewise with the height, then
// the directions, each -1 when r is odd and +1 otherwise (four draws per point, in this order).
void scatterPoints(Framework& fw, int32_t width, int32_t height, IntPoint* points,
                   IntPoint* velocities, int32_t count);

// Moves each point by speed x its direction on each axis; a coordinate whose step would leave the
// box stays where it is and its direction reverses.
void bouncePoints(IntPoint* points, IntPoint* velocities, int32_t count, int32_t speed,
                  const BounceBox& box);

}  // namespace vivix
