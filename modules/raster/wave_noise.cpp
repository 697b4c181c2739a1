/*
 * Fills two tables, one of noise values and one of frequency triples, and evaluates two noise
 * functions from them. cosineTexture reads the frequencies and the octave count and splineNoise
 * the value table, so a refill of one table changes one function. Both tables start at zero; until
 * they are filled, cosineTexture gives 3 and splineNoise 0 at every point. The two evaluators only
 * read the library.
 */
#include "modules/raster/wave_noise.h"

#include <cmath>
#include <memory>
#include <new>

#include "framework/numeric.h"
#include "framework/random.h"

namespace vivix {
namespace {

constexpr float kTableScale = 4.656612873077393e-10f;  // 2^-31
constexpr double kGolden = 0.6180338859558105;
constexpr int32_t kLatticePrimes[3] = {173, 263, 337};  // x, y, z

// The three lattice hashes and spline weights of one coordinate (c >= 0).
struct AxisTerms {
    int32_t hash[3];
    float weight[3];
};

AxisTerms axisTerms(double c, int32_t prime) {
    AxisTerms t;
    const int32_t i = truncToInt(c);
    const float f = float(c - double(i));
    const float f2 = f * f;
    for (int j = 0; j < 3; ++j) {
        // The fraction of (i + j) x kGolden is spread over 0..prime - 1: for x with i = 0 the
        // hashes are 0, 106 and 40. The next cell reuses the last two, which keeps the noise
        // continuous across cells.
        const double v = (double(i) + j) * kGolden;
        t.hash[j] = truncToInt((v - std::trunc(v)) * prime);
    }
    // The weights sum to 1: f = 0 gives 0.5, 0.5, 0 and f = 0.5 gives 0.125, 0.75, 0.125.
    t.weight[0] = 0.5f * (1.0f - f) * (1.0f - f);
    t.weight[1] = 0.5f + f - f2;
    t.weight[2] = 0.5f * f2;
    return t;
}

}  // namespace

WaveNoise* waveNoiseOf(Framework& fw) {
    if (!fw.waveNoise)
        fw.waveNoise = std::shared_ptr<WaveNoise>(new (std::nothrow) WaveNoise{});
    // After a failed allocation the pointer stays empty, so the next call tries again.
    return fw.waveNoise.get();
}

void setOctaveCount(WaveNoise& noise, int32_t n) {
    if (n >= 1 && n < kNoiseFrequencyCount)
        noise.octaveCount = n;
}

void fillNoiseTable(Framework& fw, WaveNoise& noise, NoiseKind kind) {
    for (int i = 0; i < kNoiseTableSize; ++i) {
        float v;
        switch (kind) {
            case NoiseKind::sine:
                v = std::sin(float(i) * 0.003067959f);
                break;
            case NoiseKind::sineSquared:
                v = std::sin(float(i) * 0.003067959f);
                v *= v;
                break;
            case NoiseKind::ramp:
                v = float(i) * 0.00048828125f;
                break;
            case NoiseKind::alternating:
                v = unitRandom(fw) * 0.2f + (i % 2 == 0 ? 1.0f : 0.0f);
                break;
            case NoiseKind::sawtooth:
                v = float(i % 20) * 0.05f;
                break;
            default:
                v = unitRandom(fw) + 0.2f;
                break;
        }
        noise.table[size_t(i)] = v * kTableScale;
    }
}

void fillNoiseFrequencies(Framework& fw, WaveNoise& noise, NoiseKind kind) {
    for (int i = 0; i < kNoiseFrequencyCount; ++i) {
        NoiseFrequency& f = noise.frequencies[size_t(i)];
        const float fi = float(i);
        switch (kind) {
            case NoiseKind::sine:
            case NoiseKind::sineSquared: {
                float v = std::sin((fi + 10.0f) / 50.0f);
                if (kind == NoiseKind::sineSquared)
                    v *= v;
                f = {v, v, v};
                break;
            }
            case NoiseKind::alternating: {
                const float v = (i % 2 == 0 ? fi : -fi) * 0.03f;
                f = {v, v, v};
                break;
            }
            case NoiseKind::stepped: {
                // i = 7 gives 0.49, but i = 8 gives 0: a zero triple adds a constant 3 to the
                // cosine sum.
                const float v = fi * 0.01f * float(i & 7);
                f = {v, v, v};
                break;
            }
            case NoiseKind::linear:
                f = {fi * 0.157f, fi * 0.314f, fi * 0.628f};
                break;
            default:
                f.fx = unitRandom(fw) * 0.1f;
                f.fy = unitRandom(fw) * 0.1f;
                f.fz = unitRandom(fw) * 0.1f;
                break;
        }
    }
}

float cosineTexture(const WaveNoise& noise, float x, float y, float z) {
    const int32_t n = noise.octaveCount;
    float sum = 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        const NoiseFrequency& f = noise.frequencies[size_t(k)];
        // The absolute value is taken per octave, so octaves of opposite sign cannot cancel.
        sum += std::fabs(std::cos(f.fy * y) + std::cos(f.fz * z) + std::cos(f.fx * x));
    }
    return n > 0 ? sum / float(n) : 0.0f;
}

double splineNoise(const WaveNoise& noise, double x, double y, double z) {
    // axisTerms needs c >= 0; dropping the sign also mirrors the noise about each axis.
    const AxisTerms ax = axisTerms(std::fabs(x), kLatticePrimes[0]);
    const AxisTerms ay = axisTerms(std::fabs(y), kLatticePrimes[1]);
    const AxisTerms az = axisTerms(std::fabs(z), kLatticePrimes[2]);
    double sum = 0.0;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) {
                // The largest sum is 172 + 262 + 336 = 770, so the index lies inside the table
                // even before the mask.
                const int32_t h = (ax.hash[j] + ay.hash[k] + az.hash[l]) & (kNoiseTableSize - 1);
                sum += double(noise.table[size_t(h)]) * ax.weight[j] * ay.weight[k] * az.weight[l];
            }
    return sum;
}

}  // namespace vivix
