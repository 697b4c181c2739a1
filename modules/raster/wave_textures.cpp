// The 14 texture functions of Wave, the noise sample N they are made of, and the checkerboard of
// two types that is Wave's pixel. A function warps its coordinates (parametric, then turbulence)
// where its type says so; the mirrored terms take maxX - x and maxY - y of the warped
// coordinates. Every result is reduced to a palette index 0..235.
#include <algorithm>

#include "framework/numeric.h"
#include "modules/raster/wave.h"

namespace vivix {
namespace {

constexpr double kSplineGain = 5700000000.0;

void warp(const WaveState& s, int32_t& x, int32_t& y) {
    // Turbulence acts on the coordinates the parametric warp has already changed, so swapping the
    // two steps would change the picture.
    if (s.parametric == 1)
        parametricWarp(s.warp, x, y);
    if (s.turbulenceOn == 1)
        turbulenceWarp(s.warp, x, y, s.turbulenceType);
}

// A coordinate sum or product kept inside int32 (coordinates never come near its ends).
int32_t coordinate(int64_t v) {
    return saturateToInt32(v);
}

// The reduction of every result: the remainder by 236, never negative (docs/DEVIATIONS.md,
// "Wave and Stain palette indices").
uint8_t reduced(int64_t v) {
    return colourIndex(v);
}

int32_t banded(const WaveState& s, int32_t v, int32_t x, int32_t y) {
    // The noise value picks which mirrored sample replaces it. With band 16, v = 100 gives 100 /
    // 16 = 6 and 6 & 3 = 2, so y alone is mirrored.
    switch ((v / s.band) & 3) {
        case 1:
            return noiseSample(s, s.maxX - x, s.maxY - y);
        case 2:
            return noiseSample(s, x, s.maxY - y);
        case 3:
            return noiseSample(s, s.maxX - x, y);
        default:
            return v;
    }
}

uint8_t type0(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return noiseSample(s, x, y);
}
uint8_t type1(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return noiseSample(s, s.maxX - x, s.maxY - y);
}
uint8_t type2(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return noiseSample(s, s.maxX - x, y);
}
uint8_t type3(WaveState& s, int32_t x, int32_t y) {
    return noiseSample(s, x, s.maxY - y);
}
uint8_t type4(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return reduced(banded(s, noiseSample(s, x, y), x, y));
}
uint8_t type5(WaveState& s, int32_t x, int32_t y) {
    // Taken from y before the warp, while the column below uses the warped x; moving this line
    // after warp would bend the rows too.
    s.rowColour = wrapIndex(truncToInt(float(y) * s.colourRateY), kModuleColourCount);
    warp(s, x, y);
    const int32_t column = wrapIndex(truncToInt(float(x) * s.colourRateX), kModuleColourCount);
    // Noise 50, column 200, row colour 100 and divisor 4 give 18 + 172 / 4 = 61.
    const int32_t v =
        (noiseSample(s, x, y) & 31) + ((column ^ s.rowColour) / std::max(s.colourDivisor, 1));
    return reduced(v);
}
uint8_t type6(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    const int32_t a = noiseSample(s, x, y);
    // The first sample shifts the second one along the diagonal by 0..235, so the noise distorts
    // itself.
    return noiseSample(s, coordinate(int64_t(x) + a), coordinate(int64_t(y) + a));
}
uint8_t type7(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // Only this first sample uses the fourfold coordinates; the mirrored samples in banded keep
    // the plain scale.
    const int32_t v = noiseSample(s, coordinate(4 * int64_t(x)), coordinate(4 * int64_t(y)));
    return reduced(banded(s, v, x, y));
}
uint8_t type8(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    const int32_t v = noiseSample(s, x, y);
    s.lastValue = v;
    // type3 mirrors y again, so case 1 samples (maxX - x, y). type4 and type5 warp the already
    // warped coordinates a second time.
    switch ((v / s.band) & 3) {
        case 1:
            return type3(s, s.maxX - x, s.maxY - y);
        case 2:
            return type4(s, x, s.maxY - y);
        case 3:
            return type5(s, s.maxX - x, y);
        default:
            return reduced(v);
    }
}
uint8_t type9(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // No noise is involved: the palette repeats every 236 units of the warped x, so 240 gives 4.
    return reduced(x);
}
uint8_t type10(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return reduced(y);
}
uint8_t type11(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return reduced(int64_t(x) + y);
}
uint8_t type12(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // This warp ignores the parametric switch; with the switch on, the coordinates go through it
    // twice.
    parametricWarp(s.warp, x, y);
    return reduced(int64_t(x) + y);
}
uint8_t type13(WaveState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    const int32_t v = noiseSample(s, x, y);
    s.lastValue = v;
    switch ((v / s.band) & 3) {
        case 1:
            return reduced(x);
        case 2:
            return reduced(y);
        case 3:
            return reduced(int64_t(x) + y);
        default:
            return reduced(v);
    }
}

// The position in this list is the type number. A list shorter than kWaveTextureCount would still
// compile and leave null pointers at its end.
constexpr WaveTexture kTextures[kWaveTextureCount] = {
    type0, type1, type2, type3,  type4,  type5,  type6,
    type7, type8, type9, type10, type11, type12, type13,
};

}  // namespace

WaveTexture waveTextureOf(int32_t type) {
    return kTextures[type >= 0 && type < kWaveTextureCount ? type : 0];
}

uint8_t noiseSample(const WaveState& s, int32_t x, int32_t y) {
    if (s.noise == nullptr)
        return 0;
    double v;
    if (s.textureType == 1) {
        // If every table entry were 1.0 x 2^-31, this would give about 626.4 everywhere, since the
        // spline weights sum to 1.
        v = splineNoise(*s.noise, double(x) / double(std::max(s.splineScaleX, 1)),
                        double(y) / double(std::max(s.splineScaleY, 1)), 0.0) *
            kSplineGain * 236.0;
    } else {
        v = cosineTexture(*s.noise, float(x) / float(std::max(s.cosineScaleX, 1)),
                          float(y) / float(std::max(s.cosineScaleY, 1)), 0.0f) *
            236.0f;
    }
    // The value wraps at 256 first and then at 236: 626 becomes 114, while 250 becomes 14.
    return colourIndex(truncToInt(v) & 255);
}

uint8_t wavePixel(WaveState& s, int32_t x, int32_t y) {
    int32_t px = x, py = y;
    // Only the copies px and py are warped; the chosen function gets the original x and y and
    // applies its own warps.
    if (s.polarPixel != 0)
        parametricWarp(s.pixelWarp, px, py);
    // With 10 x 10 blocks, (25, 13) gives 1 + 2 = 3, so functionI paints it. The test is against 0
    // because a negative odd block leaves -1. Both function pointers start null and must be set
    // first.
    const int32_t block = py / std::max(s.pelHeight, 1) + px / std::max(s.pelWidth, 1);
    return block % 2 != 0 ? s.functionI(s, x, y) : s.functionII(s, x, y);
}

}  // namespace vivix
