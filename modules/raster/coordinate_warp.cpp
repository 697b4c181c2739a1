#include "modules/raster/coordinate_warp.h"

#include <algorithm>
#include <cmath>

#include "framework/numeric.h"
#include "framework/random.h"
#include "framework/waves/waves.h"

namespace vivix {
namespace {

constexpr float kTableStep = 1.0f / 32766.0f;  // sineTable sample -> factor about -0.5..0.5

// The sineTable index of q / scale * 2048. With a zero scale (turbulence drawn as exactly 1.0)
// the quotient is infinite or undefined; it saturates, so the index stays 0..2047
// (docs/DEVIATIONS.md, "Zero turbulence scale").
int32_t tableIndex(float q, float scale) {
    return truncToInt(q / scale * 2048.0f) & kWaveMask;
}

float sineFactor(float q, float scale) {
    return float(sineTable[size_t(tableIndex(q, scale))]) * kTableStep;
}

// |trunc(v * f)| with the product saturated.
int32_t pulled(int32_t v, float f) {
    return absSaturated(truncToInt(float(v) * f));
}

float distanceToMiddle(const WarpParams& p, int32_t x, int32_t y) {
    const float dx = float(x - (p.spanX >> 1)), dy = float(y - (p.spanY >> 1));
    return dx * dx + dy * dy;
}

}  // namespace

void parametricWarp(const WarpParams& p, int32_t& x, int32_t& y) {
    const int64_t dx = int64_t(x) - p.centreX, dy = int64_t(y) - p.centreY;
    const float rho = std::sqrt(float(dx * dx + dy * dy));
    const float r = rho < 0.0001f ? 0.0001f : rho;
    const float c = float(dx) / r, s = float(dy) / r;
    const float t = std::fabs(p.turnX * c + p.turnY * s);
    x = wrapIndex(truncToInt(t * 0.3184713f * float(p.spanX)), p.spanX);
    y = wrapIndex(truncToInt(rho), p.spanY);
}

void turbulenceWarp(const WarpParams& p, int32_t& x, int32_t& y, int32_t mode) {
    const float scale = p.turbulenceScale;
    switch (mode) {
        case 0: {
            const float f = sineFactor(distanceToMiddle(p, x, y), scale);
            y = pulled(y, f);
            x = pulled(x, f);
            break;
        }
        case 1:
        case 4: {
            x &= kWaveMask;
            y &= kWaveMask;
            float f = sineFactor(float(p.rowTable[y] + p.columnTable[x]), scale);
            y = pulled(y, f);
            x = pulled(x, f);
            if (mode == 4) {
                f = sineFactor(float(p.rowTable[y] + p.columnTable[x]), scale);
                y = pulled(y, f);
                x = pulled(x, f);
            }
            break;
        }
        case 2: {
            x &= kWaveMask;
            y &= kWaveMask;
            const float f = sineFactor(float(p.columnTable[x]), scale) +
                            sineFactor(float(p.rowTable[y]), scale);
            y = pulled(y, f);
            x = pulled(x, f);
            break;
        }
        case 3: {
            // A zero scale makes f infinite (or undefined at the middle); the saturated products
            // still land inside the spans through the remainders.
            const float f = distanceToMiddle(p, x, y) / scale;
            y = wrapIndex(pulled(y, f), p.spanY);
            x = wrapIndex(pulled(x, f), p.spanX);
            break;
        }
        default:
            break;
    }
}

float turbulenceFactor(int32_t turbulenceType) {
    static const float kFactors[5] = {1100000.125f, 30000.0f, 50000.0f, 1100000.0f, 30000.0f};
    return kFactors[std::clamp(turbulenceType, 0, 4)];
}

int32_t startTurbulence(Framework& fw, float t, int32_t& turbulenceType, WarpParams& warp) {
    int32_t on = t > 0.009f ? 1 : 0;
    if (t > 0.99f) {
        on = nextRandom(fw) % 3 == 0 ? 1 : 0;
        t = unitRandom(fw);
    }
    if (turbulenceType > 4)
        turbulenceType = nextRandom(fw) % 5;
    warp.turbulenceScale = (1.0f - t) * turbulenceFactor(turbulenceType);
    return on;
}

}  // namespace vivix
