// The peer's analysis: level sums and 16 band energies of stereo PCM, one frame per hop of about
// 10 ms, published in the scale the saver's sound sources expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/sound_sync_block.h"

namespace vivix {

// Centre frequencies of the 16 bands, in the order of the saver's band sources (150Hz .. 18KHz).
inline constexpr float kBandCentresHz[kSoundBandCount] = {
    150.0f,  400.0f,  600.0f,  800.0f,  1000.0f, 1500.0f,  2000.0f,  2500.0f,
    3250.0f, 4000.0f, 5000.0f, 6250.0f, 8000.0f, 10000.0f, 12500.0f, 18000.0f};

// Samples are counted in 16-bit units (full scale 32768) in the level sums.
inline constexpr float kSampleFullScale = 32768.0f;
// The level sum that reads as 1.0 in the saver, as a share of a full-scale square wave: music's
// mean absolute sample lies around 0.1 .. 0.2 of full scale, so a quarter gives mid-range values.
inline constexpr float kVolumeFullScaleShare = 0.25f;
// The published band values run from 0 to this (the block's bandScale).
inline constexpr float kBandFullScale = 1.0f;
// Band energies are published on a decibel scale of their energy per octave: this density (dB
// relative to a full-scale sine filling one octave) reads as 0 and kBandCeilingDb as full scale.
// Pink noise at -18 dBFS, a fair stand-in for music, lands near 0.65.
inline constexpr float kBandFloorDb = -66.0f;
inline constexpr float kBandCeilingDb = -6.0f;

// One band's FFT bins [firstBin, lastBin] and its width in octaves.
struct BandRange {
    int firstBin = 0;
    int lastBin = 0;
    float octaves = 1.0f;
};

// Owns the FFTW buffers and plan of one analyser (not copyable; moves are not needed).
struct FftResources {
    float* input = nullptr;
    void* output = nullptr;  // fftwf_complex[windowSize / 2 + 1]
    void* plan = nullptr;    // fftwf_plan
    FftResources() = default;
    FftResources(const FftResources&) = delete;
    FftResources& operator=(const FftResources&) = delete;
    ~FftResources();
};

// The analyser of one capture stream. Used by one thread at a time.
struct BandAnalyzer {
    uint32_t sampleRate = 0;
    int windowSize = 0;         // FFT length: the last windowSize samples of each channel
    int hopSize = 0;            // samples per channel between frames (the level sums' levelCount)
    std::vector<float> window;  // Hann
    float windowPower = 0.0f;   // sum of the squared window
    BandRange bands[kSoundBandCount];
    std::vector<float> history[2];  // the last windowSize samples per channel, oldest first
    std::vector<float> fresh[2];    // samples of the hop being collected
    int freshCount = 0;
    double levelSum[2] = {0.0, 0.0};  // absolute sample sums of the hop, full scale 1
    FftResources fft;
};

// One analysed frame: what goes into the block, and the raw band energies (mean power of each
// band's part of the signal, full-scale sine = 0.5) for tests and measurements.
struct AnalyzedFrame {
    SoundFrame frame;
    float energyA[kSoundBandCount] = {};
    float energyB[kSoundBandCount] = {};
};

// Prepares an analyser for sampleRate (8000 .. 192000): a hop of 10 ms and a window of the power
// of two covering at least 20 ms. False for a rate outside that span or when FFTW fails.
bool initBandAnalyzer(BandAnalyzer& analyzer, uint32_t sampleRate);

// The bins of each band for an FFT of windowSize at sampleRate: edges halfway between centres on
// a log scale, the outer edges mirrored, the top one cut at the Nyquist frequency; every band has
// at least one bin.
void computeBandRanges(uint32_t sampleRate, int windowSize, BandRange out[kSoundBandCount]);

// The gain for the block's adjustLevel: 1 .. 20 as given, anything else 1.
float gainForAdjustLevel(uint32_t adjustLevel);

// Feeds interleaved stereo frames (float, full scale 1) scaled by gain; non-finite samples count
// as 0 and samples beyond full scale are clipped to it. Calls onFrame (on the calling thread)
// once per completed hop.
void feedStereo(BandAnalyzer& analyzer, const float* interleaved, size_t frames, float gain,
                const std::function<void(const AnalyzedFrame&)>& onFrame);

// Forgets all history (after a gap in the capture).
void resetBandAnalyzer(BandAnalyzer& analyzer);

// The published band value for a band energy spread over the given octaves: 0 .. kBandFullScale.
float bandValueForEnergy(float energy, float octaves);

}  // namespace vivix
