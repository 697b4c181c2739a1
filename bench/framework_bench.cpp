// Cost of evaluating one control source, per evaluation group.
#include <benchmark/benchmark.h>

#include "framework/control_source.h"
#include "framework/framework.h"
#include "framework/sound_sync_block.h"

namespace vivix {
namespace {

// Times one source id: the sound block is filled and attached before the loop, so each iteration
// holds only the evaluateSource call and the guard on its result.
void evaluateOne(benchmark::State& state, int32_t id, bool autoGain) {
    Framework fw;
    SoundSyncBlock block{};
    block.soundRunning = 1;
    block.moduleSoundEnabled = 1;
    block.autoGain = autoGain ? 1 : 0;
    block.levelCount = 512;
    block.volumeScale = 1000.0f;
    block.bandScale = 1000.0f;
    block.leftLevel = 300.0f;
    block.rightLevel = 200.0f;
    // Both arrays ramp up from 0 at band 0, so band 7 holds 70 in bandsA and 35 in bandsB.
    for (int b = 0; b < kSoundBandCount; ++b) {
        block.bandsA[b] = 10.0f * float(b);
        block.bandsB[b] = 5.0f * float(b);
    }
    fw.soundBlock = &block;
    // Declared outside the loop, so all iterations share one state variable instead of restarting
    // from 0.5.
    float sourceState = 0.5f;
    for (auto _ : state) {
        float v = evaluateSource(fw, id, sourceState, 7.0f, 10.0f, 200.0f);
        // Marks the result as used; otherwise the compiler could drop an evaluation whose value
        // nobody reads.
        benchmark::DoNotOptimize(v);
    }
}

void BM_EvaluateOscillate(benchmark::State& s) {
    evaluateOne(s, kSourceOscillate, false);
}
void BM_EvaluateOscFast(benchmark::State& s) {
    evaluateOne(s, kSourceOscFast, false);
}
void BM_EvaluateOscSlow(benchmark::State& s) {
    evaluateOne(s, kSourceOscSlow, false);
}
void BM_EvaluateOscEven(benchmark::State& s) {
    evaluateOne(s, kSourceOscEven, false);
}
void BM_EvaluateToggle(benchmark::State& s) {
    evaluateOne(s, kSourceToggle, false);
}
void BM_EvaluateVolume(benchmark::State& s) {
    evaluateOne(s, kSourceVolume, false);
}
// Same source id as BM_EvaluateVolume with only the autoGain flag changed, so comparing the two
// isolates what that flag costs.
void BM_EvaluateVolumeAutoGain(benchmark::State& s) {
    evaluateOne(s, kSourceVolume, true);
}
void BM_EvaluateBandAutoGain(benchmark::State& s) {
    evaluateOne(s, kSourceFirstBand + 7, true);
}
void BM_EvaluateVolOdd(benchmark::State& s) {
    evaluateOne(s, kSourceVolOdd, false);
}

// Without a Unit call, the library reports these times in nanoseconds.
BENCHMARK(BM_EvaluateOscillate);
BENCHMARK(BM_EvaluateOscFast);
BENCHMARK(BM_EvaluateOscSlow);
BENCHMARK(BM_EvaluateOscEven);
BENCHMARK(BM_EvaluateToggle);
BENCHMARK(BM_EvaluateVolume);
BENCHMARK(BM_EvaluateVolumeAutoGain);
BENCHMARK(BM_EvaluateBandAutoGain);
BENCHMARK(BM_EvaluateVolOdd);

}  // namespace
}  // namespace vivix
