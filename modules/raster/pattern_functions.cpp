// The 21 pattern functions of Pattern. Each warps its pixel coordinates (parametric, then
// turbulence) and combines look-ups of the column table C, the row table R and the wave table W
// into a palette index 0..235. x0, y0 are the coordinates before warping; the mirrored terms
// take maxX - x and maxY - y.
#include <cstdlib>

#include "framework/numeric.h"
#include "modules/raster/pattern.h"

namespace vivix {
namespace {

// Moves the caller's x and y in place, so look-ups after the call use the displaced pixel. The
// turbulence step starts from the parametric step's result, so swapping the two changes the
// picture.
void warp(PatternState& s, int32_t& x, int32_t& y) {
    if (s.parametric == 1)
        parametricWarp(s.warp, x, y);
    if (s.turbulenceOn == 1)
        turbulenceWarp(s.warp, x, y, s.turbulenceType);
}

// This and the mirrored forms index without a bounds check: x must be in 0..maxX and y in 0..maxY,
// so that maxX - x and maxY - y stay inside the tables too.
int32_t plain(const PatternState& s, int32_t x, int32_t y) {  // A
    return s.columnTable[x] + s.rowTable[y];
}
int32_t mirroredBoth(const PatternState& s, int32_t x, int32_t y) {  // M1
    return s.columnTable[s.maxX - x] + s.rowTable[s.maxY - y];
}
int32_t mirroredRows(const PatternState& s, int32_t x, int32_t y) {  // M2
    return s.columnTable[x] + s.rowTable[s.maxY - y];
}
int32_t mirroredColumns(const PatternState& s, int32_t x, int32_t y) {  // M3
    return s.columnTable[s.maxX - x] + s.rowTable[y];
}

// W at trunc(v / scale), reduced modulo 2048 (v >= 0).
int32_t waveAt(const PatternState& s, int32_t v, float scale) {
    // The scale must not be zero; startPattern keeps it above by adding a positive base. With v =
    // 600 and scale 0.25 the quotient 2400 wraps to entry 352.
    return s.waveTable[size_t(truncToInt(float(v) / scale) & kWaveMask)];
}

// The absolute value is taken after adding the two waves, so opposite signs cancel. The column and
// row tables hold finished means per axis and cannot supply this.
int32_t waveSum(const PatternState& s, int32_t x, int32_t y, int k) {
    return std::abs(waveAt(s, x, s.columnScale[k]) + waveAt(s, y, s.rowScale[k]));
}

// D: the mean over the wave components of |W(x / columnScale) + W(y / rowScale)|.
int32_t direct(const PatternState& s, int32_t x, int32_t y) {
    // Loops over the components for every pixel, unlike the table look-ups. startPattern keeps
    // waves at 1 or more, so the division is defined.
    int32_t sum = 0;
    for (int k = 0; k < s.waves; ++k)
        sum += waveSum(s, x, y, k);
    return sum / s.waves;
}

// Keeps the unshifted value in lastValue; with shift 6 a value of 1000 becomes 15 before
// colourIndex.
uint8_t out(PatternState& s, int32_t v) {
    s.lastValue = v;
    return colourIndex(v >> s.shift);
}

// Cuts v into bands of width s.band and gives each a different mirroring, repeating every four
// bands. With band 2049, v = 5000 is in band 2 and takes the mirrored rows. startPattern adds 2048
// to a positive band, so the divisor is never zero.
int32_t banded(const PatternState& s, int32_t v, int32_t x, int32_t y, bool absolute) {
    int32_t w;
    switch ((v / s.band) & 3) {
        case 1:
            w = mirroredBoth(s, x, y);
            break;
        case 2:
            w = mirroredRows(s, x, y);
            break;
        case 3:
            w = mirroredColumns(s, x, y);
            break;
        default:
            // Band 0 returns v as passed; `absolute` affects only the replacements, so callers
            // wanting absolute values pass v already absolute.
            return v;
    }
    return absolute ? std::abs(w) : w;
}

bool oddSum(int32_t x, int32_t y) {
    return ((x + y) & 1) != 0;
}

// The XOR colour of the warped column against the unwarped row.
int32_t xorColour(const PatternState& s, int32_t x) {
    return colourIndex(truncToInt(float(x) * s.colourRateX)) ^ s.rowColour;
}

// Must run before xorColour for the same pixel, and before the warp, while y is still the surface
// row.
void takeRowColour(PatternState& s, int32_t y0) {
    s.rowColour = colourIndex(truncToInt(float(y0) * s.colourRateY));
}

uint8_t type0(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return out(s, plain(s, x, y));
}
uint8_t type1(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return out(s, banded(s, plain(s, x, y), x, y, false));
}
uint8_t xorType(PatternState& s, int32_t x, int32_t y, bool absolute) {
    takeRowColour(s, y);
    warp(s, x, y);
    const int32_t a = absolute ? std::abs(plain(s, x, y)) : plain(s, x, y);
    // The mask limits the texture part to 0..31. With shift 6, a = 5000 gives 78, masked to 14; an
    // XOR colour of 200 over divisor 4 adds 50, so v = 64.
    const int32_t v = ((a >> s.shift) & 31) + xorColour(s, x) / s.colourDivisor;
    s.lastValue = v;
    return colourIndex(v);
}
uint8_t type2(PatternState& s, int32_t x, int32_t y) {
    return xorType(s, x, y, false);
}
uint8_t type3(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // Types 3 to 8 run on signed tables, so the sum can be negative here.
    return out(s, std::abs(plain(s, x, y)));
}
uint8_t type4(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return out(s, banded(s, std::abs(plain(s, x, y)), x, y, true));
}
uint8_t type5(PatternState& s, int32_t x, int32_t y) {
    return xorType(s, x, y, true);
}
uint8_t type6(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return out(s, direct(s, x, y));
}
uint8_t type7(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    return out(s, banded(s, direct(s, x, y), x, y, true));
}
uint8_t type8(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    int32_t v = direct(s, x, y);
    // Three bands instead of four: the direct value, the fully mirrored sum, and the tables read
    // at doubled coordinates.
    switch ((v / s.band) % 3) {
        case 1:
            v = std::abs(mirroredBoth(s, x, y));
            break;
        case 2:
            // Doubling in 64 bits cannot overflow, and the wrap brings the index back into the
            // table: with maxX 639, x = 400 reads entry 161.
            v = std::abs(s.columnTable[wrapIndex(2 * int64_t(x), s.maxX)] +
                         s.rowTable[wrapIndex(2 * int64_t(y), s.maxY)]);
            break;
        default:
            break;
    }
    return out(s, v);
}
uint8_t type9(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // The choice uses the warped coordinates, so the four-way interleave bends with the warp.
    switch ((x + y) & 3) {
        case 1:
            return out(s, mirroredBoth(s, x, y));
        case 2:
            return out(s, mirroredRows(s, x, y));
        case 3:
            return out(s, mirroredColumns(s, x, y));
        default:
            return out(s, plain(s, x, y));
    }
}
uint8_t type10(PatternState& s, int32_t x, int32_t y) {
    // Parity is taken before the warp, which keeps the checkerboard fixed to surface pixels.
    const bool odd = oddSum(x, y);
    warp(s, x, y);
    return out(s, std::abs(odd ? plain(s, x, y) : mirroredBoth(s, x, y)));
}
uint8_t type11(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // The bitwise AND keeps only bits common to both sums, so the result never exceeds the
    // smaller: 1000 and 600 give 584.
    s.lastValue = std::abs(plain(s, x, y)) & std::abs(mirroredBoth(s, x, y));
    return colourIndex(s.lastValue >> s.shift);
}
uint8_t type12(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // The mirrored sum adds at most 15 colour steps to the plain one.
    s.lastValue =
        ((std::abs(mirroredBoth(s, x, y)) >> s.shift) & 15) + (std::abs(plain(s, x, y)) >> s.shift);
    return colourIndex(s.lastValue);
}
uint8_t type13(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    s.lastValue = std::abs(plain(s, x, y)) + std::abs(mirroredBoth(s, x, y));
    // One extra shift halves the sum of two values: 3000 and 1000 with shift 6 give 31, as their
    // mean would.
    return colourIndex(s.lastValue >> (s.shift + 1));
}
uint8_t type14(PatternState& s, int32_t x, int32_t y) {
    warp(s, x, y);
    // The texture displaces its own look-up, in steps of 100 pixels: with shift 6, a plain sum of
    // 9000 gives 2, so t = 200.
    const int64_t t = int64_t(plain(s, x, y) >> (s.shift + 6)) * 100;
    return out(s, std::abs(s.rowTable[wrapIndex(y + t, s.maxY)] +
                           s.columnTable[wrapIndex(x + t, s.maxX)]));
}
uint8_t type15(PatternState& s, int32_t x, int32_t y) {
    // Computed before the warp, so the unwarped value picks the band while banded reads its
    // replacements at warped coordinates.
    const int32_t v = std::abs(oddSum(x, y) ? plain(s, x, y) : mirroredBoth(s, x, y));
    warp(s, x, y);
    return out(s, banded(s, v, x, y, true));
}
uint8_t type16(PatternState& s, int32_t x, int32_t y) {
    const bool odd = oddSum(x, y);
    warp(s, x, y);
    // Component 1 is usable even when waves is 1, because startPattern fills every scale.
    s.lastValue = waveSum(s, x, y, odd ? 0 : 1);
    return colourIndex(s.lastValue >> (s.shift + 1));
}
uint8_t type17(PatternState& s, int32_t x, int32_t y) {
    takeRowColour(s, y);
    const bool odd = oddSum(x, y);
    warp(s, x, y);
    // Odd pixels show the texture, even ones the XOR colour, here without the divisor.
    s.lastValue = odd ? plain(s, x, y) >> s.shift : xorColour(s, x);
    return colourIndex(s.lastValue);
}
uint8_t type18(PatternState& s, int32_t x, int32_t y) {
    const bool odd = oddSum(x, y);
    warp(s, x, y);
    // Must precede out, which reads the shift from the shared state. This overwrites the value
    // startPattern drew, and the next pattern draws a new one.
    s.shift = odd ? 7 : 5;
    return out(s, std::abs(odd ? plain(s, x, y) : mirroredBoth(s, x, y)));
}
uint8_t type19(PatternState& s, int32_t x, int32_t y) {
    const bool odd = oddSum(x, y);
    warp(s, x, y);
    const int32_t sh = s.shift;
    const int32_t a = std::abs(plain(s, x, y)) >> sh, m1 = std::abs(mirroredBoth(s, x, y)) >> sh;
    // One sum counts in full and two others add 0..7 each. On an odd pixel, a = 40, m1 = 20 and a
    // shifted row-mirrored 13 give 40 + 4 + 5 = 49.
    if (odd)
        s.lastValue = a + (m1 & 7) + ((std::abs(mirroredRows(s, x, y)) >> sh) & 7);
    else
        s.lastValue = m1 + ((std::abs(mirroredColumns(s, x, y)) >> sh) & 7) + (a & 7);
    return colourIndex(s.lastValue);
}
uint8_t type20(PatternState& s, int32_t x, int32_t y) {
    if (s.parametric == 1)
        parametricWarp(s.warp, x, y);
    // Does not use warp() because turbulence applies only where the sum of the coordinates, after
    // any parametric warp, is odd; the other pixels keep their place.
    if (s.turbulenceOn == 1 && oddSum(x, y))
        turbulenceWarp(s.warp, x, y, s.turbulenceType);
    s.lastValue = waveSum(s, x, y, 0);
    return colourIndex(s.lastValue >> (s.shift + 1));
}

// The position is the pattern type, and startPattern picks signed tables by the same number, so
// reordering entries would pair functions with the wrong tables.
const PatternFunction kFunctions[kPatternTypeCount] = {
    type0,  type1,  type2,  type3,  type4,  type5,  type6,  type7,  type8,  type9,  type10,
    type11, type12, type13, type14, type15, type16, type17, type18, type19, type20,
};

}  // namespace

// startPattern resolves the random type before calling this and keeps the pointer for the whole
// pattern, so 21 is not random here.
PatternFunction patternFunctionOf(int32_t patternType) {
    return patternType >= 0 && patternType < kPatternTypeCount ? kFunctions[patternType]
                                                               : kFunctions[0];
}

}  // namespace vivix
