/*
 * Feeds generated sound to the analyzer and checks the frames that come out, one for each hop of
 * about 10 ms, with left and right levels and values for a row of frequency bands. A test prepares
 * an analyzer for a sample rate with initBandAnalyzer and then passes interleaved stereo samples
 * to feedStereo, whose callback receives the finished frames. The analyzer carries state from one
 * feed to the next, so runs that are compared use separate analyzers. Sines, silence, broken
 * samples and noise serve as input because their expected results can be worked out or bounded.
 */
#include "sonodeck/band_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace vivix {
namespace {

// Interleaved stereo: a sine of amplitude amp at hz in both channels, for seconds.
std::vector<float> stereoSine(uint32_t rate, double hz, float amp, double seconds) {
    // The conversion cuts off a fraction of a frame: 0.2 seconds at 48000 gives 9600 frames,
    // stored as 19200 floats.
    const size_t frames = size_t(rate * seconds);
    std::vector<float> s(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The phase is worked out from the index in double precision, so no rounding error builds
        // up over a long tone.
        const float v = amp * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return s;
}

// Feeds everything and returns the last frame and the number of frames seen.
AnalyzedFrame analyzeAll(BandAnalyzer& a, const std::vector<float>& s, float gain, int* count,
                         size_t chunk = 0) {
    AnalyzedFrame last;
    int n = 0;
    const size_t frames = s.size() / 2;
    // A chunk of 0 means everything in one call. With no samples the step is 0 too, but the loop
    // is not entered then.
    const size_t step = chunk == 0 ? frames : chunk;
    for (size_t at = 0; at < frames; at += step) {
        // The last piece may be shorter than the step. Positions count frames, hence the factor of
        // 2 in the pointer below.
        const size_t len = std::min(step, frames - at);
        feedStereo(a, s.data() + 2 * at, len, gain, [&](const AnalyzedFrame& f) {
            last = f;
            ++n;
        });
    }
    if (count != nullptr) {
        *count = n;
    }
    return last;
}

// Checks the division of the spectrum at both common sample rates, as the other tests rely on a
// bin belonging to one band.
TEST(SonoDeckBands, RangesAreContiguousAscendingAndNeverEmpty) {
    for (uint32_t rate : {44100u, 48000u}) {
        BandAnalyzer a;
        ASSERT_TRUE(initBandAnalyzer(a, rate));
        // The hop is 441 frames at 44100 and 480 at 48000, and the window spans at least two hops.
        EXPECT_EQ(a.hopSize, int(std::lround(rate * 0.01)));
        EXPECT_GE(a.windowSize, int(rate * 0.02));
        for (int b = 0; b < kSoundBandCount; ++b) {
            SCOPED_TRACE(b);
            EXPECT_LE(a.bands[b].firstBin, a.bands[b].lastBin);
            // Bin 0 holds the constant part of the signal, so the first band starts above it. The
            // upper limit, half the window, is the bin at half the sample rate.
            EXPECT_GE(a.bands[b].firstBin, 1);
            EXPECT_LE(a.bands[b].lastBin, a.windowSize / 2);
            if (b > 0) {
                // Starting right after the previous band's last bin rules out both gaps and
                // overlaps.
                EXPECT_EQ(a.bands[b].firstBin, a.bands[b - 1].lastBin + 1);
            }
            // The centre's bin lies inside its band.
            const int centreBin = int(std::lround(kBandCentresHz[b] * a.windowSize / rate));
            if (kBandCentresHz[b] < rate / 2.0f) {
                EXPECT_GE(centreBin, a.bands[b].firstBin);
                EXPECT_LE(centreBin, a.bands[b].lastBin);
            }
        }
    }
}

TEST(SonoDeckBands, ToneLandsInItsBandAndNeighboursStayLower) {
    struct Case {
        uint32_t rate;
        double hz;
        int band;
    };
    const Case cases[] = {{48000, 1000.0, 4}, {44100, 1000.0, 4},  {48000, 150.0, 0},
                          {48000, 2500.0, 7}, {44100, 5000.0, 10}, {48000, 12500.0, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate);
        BandAnalyzer a;
        ASSERT_TRUE(initBandAnalyzer(a, c.rate));
        // The tone lasts 0.2 seconds, 20 hops at either rate, and the last frame is the one
        // judged, well after the tone began.
        const AnalyzedFrame f = analyzeAll(a, stereoSine(c.rate, c.hz, 0.5f, 0.2), 1.0f, nullptr);
        for (int b = 0; b < kSoundBandCount; ++b) {
            if (b == c.band) {
                continue;
            }
            // Less than a hundredth of the energy, which is more than 20 dB below the band that
            // holds the tone.
            EXPECT_LT(f.energyA[b], f.energyA[c.band] * 0.01f) << "band " << b;
            EXPECT_LT(f.frame.bandsA[b], f.frame.bandsA[c.band]) << "band " << b;
            EXPECT_LT(f.frame.bandsB[b], f.frame.bandsB[c.band]) << "band " << b;
        }
        // A sine of amplitude 0.5 has power 0.125; nearly all of it falls in its band.
        EXPECT_NEAR(f.energyA[c.band], 0.125f, 0.02f);
        EXPECT_GT(f.frame.bandsA[c.band], 0.8f * kBandFullScale);
    }
}

TEST(SonoDeckBands, SilenceGivesZeroLevelsWithValidScales) {
    BandAnalyzer a;
    ASSERT_TRUE(initBandAnalyzer(a, 48000));
    int frames = 0;
    // The vector holds 48000 floats, so 24000 frames or half a second. At 480 frames a hop that is
    // 50 frames, which means that the very first hop already delivers one.
    const AnalyzedFrame f = analyzeAll(a, std::vector<float>(2 * 48000 / 2, 0.0f), 1.0f, &frames);
    EXPECT_EQ(frames, 50);
    EXPECT_EQ(f.frame.leftLevel, 0.0f);
    EXPECT_EQ(f.frame.rightLevel, 0.0f);
    EXPECT_EQ(f.frame.levelCount, 480u);
    // The levels are divided by this scale, as the noise test does, so it must stay above zero
    // even in silence.
    EXPECT_GT(f.frame.volumeScale, 0.0f);
    EXPECT_EQ(f.frame.bandScale, kBandFullScale);
    for (int b = 0; b < kSoundBandCount; ++b) {
        EXPECT_EQ(f.frame.bandsA[b], 0.0f);
        EXPECT_EQ(f.frame.bandsB[b], 0.0f);
    }
}

TEST(SonoDeckBands, ClippedAndBrokenInputStaysFiniteAndWithinScale) {
    BandAnalyzer a;
    ASSERT_TRUE(initBandAnalyzer(a, 48000));
    // A square wave far beyond full scale, with NaN and infinities sprinkled in, at full gain.
    std::vector<float> s(2 * 4800);
    for (size_t i = 0; i < s.size(); ++i) {
        // The index counts floats, not frames, so the sign flips every 48 frames. The steps 97 and
        // 89 are odd, which spreads the broken values over both channels.
        s[i] = (i / 96) % 2 == 0 ? 40.0f : -40.0f;
        if (i % 97 == 0) {
            s[i] = std::numeric_limits<float>::quiet_NaN();
        } else if (i % 89 == 0) {
            s[i] = -std::numeric_limits<float>::infinity();
        }
    }
    int frames = 0;
    // 4800 frames make 10 hops, so the broken samples must not cost a frame. The gain of 20 is the
    // highest that gainForAdjustLevel is expected to give below.
    const AnalyzedFrame f = analyzeAll(a, s, 20.0f, &frames);
    ASSERT_EQ(frames, 10);
    for (float level : {f.frame.leftLevel, f.frame.rightLevel}) {
        EXPECT_TRUE(std::isfinite(level));
        EXPECT_GE(level, 0.0f);
        EXPECT_LE(level, f.frame.volumeScale);
    }
    for (int b = 0; b < kSoundBandCount; ++b) {
        for (float v : {f.frame.bandsA[b], f.frame.bandsB[b]}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, f.frame.bandScale);
        }
    }
}

// Pink noise (Paul Kellet's filter over a fixed-seed generator) at a typical music loudness: the
// levels the saver derives from the block land in the middle of their range.
TEST(SonoDeckBands, MusicLikeNoiseGivesMidRangeValues) {
    BandAnalyzer a;
    ASSERT_TRUE(initBandAnalyzer(a, 48000));
    uint32_t seed = 12345;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    std::vector<float> s(2 * 48000);
    std::vector<double> raw(s.size() / 2);
    double power = 0.0;
    for (size_t i = 0; i < raw.size(); ++i) {
        // The unsigned arithmetic wraps at 32 bits by definition, so the fixed seed gives the same
        // noise on each run.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to the range from -1 up to, but not including, 1.
        const double w = double(seed >> 8) / double(1u << 24) * 2.0 - 1.0;
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        raw[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        // Set after the sum, so b6 adds the white noise of the previous sample and not of this
        // one.
        b6 = w * 0.115926;
        power += raw[i] * raw[i];
    }
    const double rmsTarget = std::pow(10.0, -18.0 / 20.0);
    // Brings the measured loudness to the target of -18 dB, an RMS value of about 0.126, whatever
    // level the filter produced.
    const double k = rmsTarget / std::sqrt(power / double(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        s[2 * i] = s[2 * i + 1] = float(raw[i] * k);
    }
    const AnalyzedFrame f = analyzeAll(a, s, 1.0f, nullptr);
    // The mean of both channels as a share of full scale. The bands below are treated the same
    // way.
    const float volume = (f.frame.leftLevel + f.frame.rightLevel) / (2.0f * f.frame.volumeScale);
    EXPECT_GT(volume, 0.25f);
    EXPECT_LT(volume, 0.75f);
    for (int b = 0; b < kSoundBandCount; ++b) {
        const float level = (f.frame.bandsA[b] + f.frame.bandsB[b]) / (2.0f * f.frame.bandScale);
        EXPECT_GT(level, 0.3f) << "band " << b;
        EXPECT_LT(level, 0.9f) << "band " << b;
    }
}

TEST(SonoDeckBands, ChunkingDoesNotChangeTheFrames) {
    const std::vector<float> s = stereoSine(44100, 733.0, 0.3f, 0.25);
    BandAnalyzer whole;
    BandAnalyzer pieces;
    ASSERT_TRUE(initBandAnalyzer(whole, 44100));
    ASSERT_TRUE(initBandAnalyzer(pieces, 44100));
    int n1 = 0;
    int n2 = 0;
    const AnalyzedFrame a = analyzeAll(whole, s, 1.0f, &n1);
    // 37 does not divide the hop of 441, so the pieces end in the middle of hops and the analyzer
    // has to keep the remainder for the next call. The values are compared exactly because the
    // same arithmetic must run in both cases.
    const AnalyzedFrame b = analyzeAll(pieces, s, 1.0f, &n2, 37);
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(a.frame.leftLevel, b.frame.leftLevel);
    for (int i = 0; i < kSoundBandCount; ++i) {
        EXPECT_EQ(a.frame.bandsA[i], b.frame.bandsA[i]);
    }
}

TEST(SonoDeckBands, AdjustLevelScalesTheGain) {
    struct Case {
        uint32_t adjustLevel;
        float gain;
    };
    // Levels from 1 to 20 are used as the gain itself. Zero and values above 20 fall back to a
    // gain of 1, up to the largest 32-bit number.
    for (const Case& c : {Case{0, 1.0f}, Case{1, 1.0f}, Case{7, 7.0f}, Case{20, 20.0f},
                          Case{21, 1.0f}, Case{0xFFFFFFFFu, 1.0f}}) {
        EXPECT_EQ(gainForAdjustLevel(c.adjustLevel), c.gain) << c.adjustLevel;
    }
    // A quiet tone at gain 4 sums four times as high and reads 12 dB higher in its band.
    const std::vector<float> s = stereoSine(48000, 1000.0, 0.01f, 0.1);
    BandAnalyzer a1;
    BandAnalyzer a4;
    ASSERT_TRUE(initBandAnalyzer(a1, 48000));
    ASSERT_TRUE(initBandAnalyzer(a4, 48000));
    const AnalyzedFrame f1 = analyzeAll(a1, s, 1.0f, nullptr);
    const AnalyzedFrame f4 = analyzeAll(a4, s, 4.0f, nullptr);
    EXPECT_NEAR(f4.frame.leftLevel, 4.0f * f1.frame.leftLevel, 1e-3f * f4.frame.leftLevel);
    // Energy grows with the square of the gain, so 4 times the amplitude gives 16 times the
    // energy. The tolerance is a thousandth of the value itself.
    EXPECT_NEAR(f4.energyA[4], 16.0f * f1.energyA[4], 1e-3f * f4.energyA[4]);
}

}  // namespace
}  // namespace vivix
