/*
 * Turns interleaved stereo samples into one frame of level sums and band values per hop.
 * feedStereo gathers a hop in fresh and levelSum; completeFrame slides it into the per-channel
 * history, transforms each channel and hands the frame to the callback. initBandAnalyzer has to
 * succeed first, since it sizes the buffers and makes the FFTW plan. Both channels share that plan
 * and its buffers, so one analyser cannot serve two threads at once.
 */
#include "sonodeck/band_analyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

namespace vivix {

namespace {

// FFTW's planner keeps process-wide tables and is not re-entrant: plans are made and destroyed
// under this one lock (executing a plan needs none).
std::mutex& fftwPlannerLock() {
    static std::mutex lock;
    return lock;
}

constexpr float kHopSeconds = 0.010f;
constexpr float kMinWindowSeconds = 0.020f;

// The history stays unwindowed because the next window overlaps this one; the weighted copy goes
// into the buffer the plan was made for. The second channel overwrites the output of the first, so
// the energies are summed before returning.
void analyzeChannel(BandAnalyzer& a, int channel, float energies[kSoundBandCount]) {
    const std::vector<float>& h = a.history[channel];
    for (int i = 0; i < a.windowSize; ++i) {
        a.fft.input[i] = h[i] * a.window[i];
    }
    fftwf_execute(static_cast<fftwf_plan>(a.fft.plan));
    const auto* out = static_cast<const fftwf_complex*>(a.fft.output);
    // One-sided power normalised so that a sine of amplitude A gives A^2 / 2 over its bins.
    const double norm = 2.0 / (double(a.windowSize) * double(a.windowPower));
    for (int b = 0; b < kSoundBandCount; ++b) {
        double sum = 0.0;
        for (int k = a.bands[b].firstBin; k <= a.bands[b].lastBin; ++k) {
            sum += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
        }
        const double e = sum * norm;
        energies[b] = std::isfinite(e) ? float(e) : 0.0f;
    }
}

void completeFrame(BandAnalyzer& a, const std::function<void(const AnalyzedFrame&)>& onFrame) {
    for (int c = 0; c < 2; ++c) {
        std::vector<float>& h = a.history[c];
        // At 48000 Hz the window holds 1024 samples: 544 move down and 480 new ones follow. Source
        // and target overlap, which rules out memcpy for this step.
        std::memmove(h.data(), h.data() + a.hopSize,
                     sizeof(float) * size_t(a.windowSize - a.hopSize));
        std::memcpy(h.data() + (a.windowSize - a.hopSize), a.fresh[c].data(),
                    sizeof(float) * size_t(a.hopSize));
    }
    AnalyzedFrame f;
    f.frame.levelCount = uint32_t(a.hopSize);
    // At 48000 Hz this is 480 * 32768 * 0.25 = 3932160.
    f.frame.volumeScale = float(a.hopSize) * kSampleFullScale * kVolumeFullScaleShare;
    f.frame.bandScale = kBandFullScale;
    // Each level sum stops at full scale, so the saver's plain (no automatic gain) level stays
    // within 0 .. 1 however loud the input.
    const double left = std::min(a.levelSum[0] * kSampleFullScale, double(f.frame.volumeScale));
    const double right = std::min(a.levelSum[1] * kSampleFullScale, double(f.frame.volumeScale));
    f.frame.leftLevel = float(left);
    f.frame.rightLevel = float(right);
    analyzeChannel(a, 0, f.energyA);
    analyzeChannel(a, 1, f.energyB);
    for (int b = 0; b < kSoundBandCount; ++b) {
        f.frame.bandsA[b] = bandValueForEnergy(f.energyA[b], a.bands[b].octaves);
        f.frame.bandsB[b] = bandValueForEnergy(f.energyB[b], a.bands[b].octaves);
    }
    // Cleared after the sums were read and whether or not there is a callback, so the next sample
    // starts a new hop.
    a.freshCount = 0;
    a.levelSum[0] = a.levelSum[1] = 0.0;
    if (onFrame) {
        onFrame(f);
    }
}

}  // namespace

FftResources::~FftResources() {
    std::lock_guard<std::mutex> guard(fftwPlannerLock());
    // The plan refers to both buffers, so it goes before them.
    if (plan != nullptr) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
    }
    fftwf_free(input);
    fftwf_free(output);
}

// Example for 48000 Hz and 1024 samples, bins 46.875 Hz apart: the 150 Hz band has a mirrored
// lower neighbour at 150 * 150 / 400 = 56.25 Hz, edges at about 91.9 and 244.9 Hz, hence bins 2 ..
// 5 and a width of about 1.415 octaves.
void computeBandRanges(uint32_t sampleRate, int windowSize, BandRange out[kSoundBandCount]) {
    const double binHz = double(sampleRate) / double(windowSize);
    const int maxBin = windowSize / 2;
    const double nyquist = double(sampleRate) / 2.0;
    for (int b = 0; b < kSoundBandCount; ++b) {
        const double c = kBandCentresHz[b];
        const double below = b > 0 ? kBandCentresHz[b - 1] : c * c / kBandCentresHz[1];
        const double above =
            b + 1 < kSoundBandCount ? kBandCentresHz[b + 1] : c * c / kBandCentresHz[b - 1];
        double lo = std::sqrt(below * c);
        double hi = std::min(std::sqrt(c * above), nyquist);
        if (hi <= lo) {
            hi = lo;  // a band above the Nyquist frequency: one bin at the top
        }
        // Bin k (centre k * binHz) belongs to the band whose edges hold it: lo <= f < hi.
        int first = int(std::ceil(lo / binHz));
        // A bin exactly on the upper edge is left to the next band, whose lower edge is the same
        // square root.
        int last = int(std::ceil(hi / binHz)) - 1;
        // Bin 0, the constant offset, is left out; maxBin is the last bin a real transform
        // delivers.
        first = std::clamp(first, 1, maxBin);
        last = std::clamp(last, 1, maxBin);
        if (last < first) {
            // Too few bins for this band at this resolution: take the bin nearest its centre.
            first = last = std::clamp(int(std::lround(c / binHz)), 1, maxBin);
        }
        out[b].firstBin = first;
        out[b].lastBin = last;
        const double octaves = hi > lo ? std::log2(hi / lo) : 0.0;
        // bandValueForEnergy divides by this width, and a band above the Nyquist frequency arrives
        // here with 0.
        out[b].octaves = float(std::max(octaves, 0.05));
    }
}

bool initBandAnalyzer(BandAnalyzer& a, uint32_t sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000) {
        return false;
    }
    a.sampleRate = sampleRate;
    a.hopSize = std::max(1, int(std::lround(double(sampleRate) * kHopSeconds)));
    // Doubling from 64: 48000 Hz needs 960 samples and gets 1024, 8000 Hz needs 160 and gets 256.
    int n = 64;
    while (double(n) < double(sampleRate) * kMinWindowSeconds) {
        n *= 2;
    }
    a.windowSize = n;
    a.window.assign(size_t(n), 0.0f);
    a.windowPower = 0.0f;
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        a.window[size_t(i)] = float(w);
        a.windowPower += float(w * w);
    }
    computeBandRanges(sampleRate, n, a.bands);
    for (int c = 0; c < 2; ++c) {
        a.history[c].assign(size_t(n), 0.0f);
        a.fresh[c].assign(size_t(a.hopSize), 0.0f);
    }
    a.freshCount = 0;
    a.levelSum[0] = a.levelSum[1] = 0.0;

    std::lock_guard<std::mutex> guard(fftwPlannerLock());
    if (a.fft.plan != nullptr) {
        fftwf_destroy_plan(static_cast<fftwf_plan>(a.fft.plan));
        // Nulled at once, so that if an allocation below fails, feedStereo ignores its input and
        // the destructor does not destroy the plan a second time.
        a.fft.plan = nullptr;
    }
    fftwf_free(a.fft.input);
    fftwf_free(a.fft.output);
    a.fft.input = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(n)));
    auto* out =
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(n / 2 + 1)));
    a.fft.output = out;
    if (a.fft.input == nullptr || out == nullptr) {
        return false;
    }
    std::memset(a.fft.input, 0, sizeof(float) * size_t(n));
    a.fft.plan = fftwf_plan_dft_r2c_1d(n, a.fft.input, out, FFTW_ESTIMATE);
    return a.fft.plan != nullptr;
}

float gainForAdjustLevel(uint32_t adjustLevel) {
    return adjustLevel >= 1 && adjustLevel <= 20 ? float(adjustLevel) : 1.0f;
}

void feedStereo(BandAnalyzer& a, const float* interleaved, size_t frames, float gain,
                const std::function<void(const AnalyzedFrame&)>& onFrame) {
    if (a.fft.plan == nullptr || interleaved == nullptr) {
        return;
    }
    if (!std::isfinite(gain) || gain < 0.0f) {
        gain = 1.0f;
    }
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            float s = interleaved[2 * i + size_t(c)] * gain;
            // Tested before the clamp, which would let a NaN through; it would then spoil the
            // level sum and each window that holds the sample.
            s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
            a.fresh[c][size_t(a.freshCount)] = s;
            a.levelSum[c] += std::fabs(s);
        }
        // A partial hop waits for the next call, so block sizes do not matter: 1000 frames at a
        // hop of 480 give two frames and leave 40 samples.
        if (++a.freshCount == a.hopSize) {
            completeFrame(a, onFrame);
        }
    }
}

// The plan, window and band ranges stay valid, so feeding can go on without another
// initBandAnalyzer.
void resetBandAnalyzer(BandAnalyzer& a) {
    for (int c = 0; c < 2; ++c) {
        std::fill(a.history[c].begin(), a.history[c].end(), 0.0f);
    }
    a.freshCount = 0;
    a.levelSum[0] = a.levelSum[1] = 0.0;
}

float bandValueForEnergy(float energy, float octaves) {
    if (!std::isfinite(energy) || !(octaves > 0.0f)) {
        return 0.0f;
    }
    const double density = double(energy) / double(octaves);
    // Relative to a full-scale sine (power 0.5) in one octave.
    const double ratio = density / 0.5;
    // 1e-12 is -120 dB, far below the floor; stopping here keeps zero and negative values out of
    // the logarithm.
    if (!(ratio > 1e-12)) {
        return 0.0f;
    }
    const double db = 10.0 * std::log10(ratio);
    // Linear in decibels: -66 dB gives 0, -36 dB gives 30 / 60 = 0.5, and a full-scale sine in one
    // octave (0 dB) gives 1.1, clamped to 1.
    const double v = (db - kBandFloorDb) / (kBandCeilingDb - kBandFloorDb);
    return float(std::clamp(v, 0.0, 1.0) * kBandFullScale);
}

}  // namespace vivix
