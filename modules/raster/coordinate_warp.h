// The two coordinate warps the raster modules apply to a pixel before computing its colour: the
// parametric (polar) warp and the turbulence warp, and the turbulence set-up every warping
// module makes when its picture starts.
#pragma once

#include <cstdint>

#include "framework/framework.h"

namespace vivix {

// Parameters of both warps, embedded in the state of each module that warps coordinates.
struct WarpParams {
    float turnX = 0.0f;  // parametric weights, about -0.99..1.01
    float turnY = 0.0f;
    float turbulenceScale = 0.0f;  // divisor of the turbulence warp
    int32_t centreX = 0;           // parametric centre
    int32_t centreY = 0;
    int32_t spanX = 0;  // the coordinate ranges the warps keep results inside
    int32_t spanY = 0;
    // The module's two tables indexed by column and by row (the turbulence modes 1, 2 and 4 read
    // them at coordinates masked with 2047 or halved, never beyond the coordinates given).
    const int32_t* columnTable = nullptr;
    const int32_t* rowTable = nullptr;
};

// Replaces (x, y) by (direction, distance) from the centre: x = trunc(|turnX c + turnY s| *
// 0.3184713 * spanX) mod spanX, y = trunc(rho) mod spanY. Any thread.
void parametricWarp(const WarpParams& p, int32_t& x, int32_t& y);

// Pulls (x, y) toward the origin by a factor read from sineTable (modes 0, 1, 2, 4) or from the
// distance to the middle (mode 3, results reduced modulo the spans); other modes leave them.
// A zero or tiny scale saturates instead of producing an undefined index. Any thread.
void turbulenceWarp(const WarpParams& p, int32_t& x, int32_t& y, int32_t mode);

// The turbulence factor of a turbulence type (0..4): 1100000.125, 30000, 50000, 1100000, 30000.
float turbulenceFactor(int32_t turbulenceType);

// The turbulence steps of a picture start, t = "Turbulence" * 0.01: on when t > 0.009; for
// t > 0.99 on one time in three with a freshly drawn t; a type above 4 becomes random mod 5;
// scale = (1 - t) * factor. Returns turbulenceOn (0 or 1). Drawing thread.
int32_t startTurbulence(Framework& fw, float t, int32_t& turbulenceType, WarpParams& warp);

}  // namespace vivix
