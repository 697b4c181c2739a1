// Wave's noise library: a table of noise values, a table of frequency triples and the two noise
// functions made from them, a sum of cosines and a quadratic-spline value noise. One library
// serves every Wave instance of a saver (each Wave start refills it), so it lives in the
// framework record.
#pragma once

#include <array>
#include <cstdint>

#include "framework/framework.h"

namespace vivix {

inline constexpr int kNoiseTableSize = 2048;
inline constexpr int kNoiseFrequencyCount = 50;

// What fillNoiseTable and fillNoiseFrequencies fill with.
enum class NoiseKind : uint8_t {
    random,
    sine,
    sineSquared,
    ramp,
    alternating,
    sawtooth,
    stepped,
    linear
};

struct NoiseFrequency {
    float fx = 0.0f;
    float fy = 0.0f;
    float fz = 0.0f;
};

struct WaveNoise {
    std::array<float, kNoiseTableSize> table{};  // each value times 2^-31
    std::array<NoiseFrequency, kNoiseFrequencyCount> frequencies{};
    int32_t octaveCount = 6;  // the triples the cosine texture uses
};

// The framework's noise library, made (zero-filled, 6 octaves) on first use; null when memory
// runs out. Drawing thread.
WaveNoise* waveNoiseOf(Framework& fw);

// Sets the octave count; 50 or more (or below 1) is ignored.
void setOctaveCount(WaveNoise& noise, int32_t n);

// Entry i (0..2047), times 2^-31: random u + 0.2 (a draw per entry); sine sin(i x 0.003067959);
// its square; ramp i / 2048; alternating u x 0.2 (+ 1.0 for even i); sawtooth (i mod 20) x 0.05.
// Other kinds fill as random. Drawing thread.
void fillNoiseTable(Framework& fw, WaveNoise& noise, NoiseKind kind);

// All 50 triples, component by component fx, fy, fz: random u x 0.1 (a draw per component);
// sine sin((i + 10) / 50) in all three; its square; alternating (i, or -i for odd i) x 0.03;
// stepped i x 0.01 x (i AND 7); linear (0.157 i, 0.314 i, 0.628 i). Others fill as random.
void fillNoiseFrequencies(Framework& fw, WaveNoise& noise, NoiseKind kind);

// The mean over the first octaveCount triples of |cos(fy y) + cos(fz z) + cos(fx x)|, in single
// precision: 0..3. Any thread.
float cosineTexture(const WaveNoise& noise, float x, float y, float z);

// A quadratic B-spline through the table's values at hashed lattice points of (|x|, |y|, |z|).
// Any thread.
double splineNoise(const WaveNoise& noise, double x, double y, double z);

}  // namespace vivix
