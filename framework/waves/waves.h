// Wave tables: the fixed sine table and the generators that fill a working wave table. Their own
// library below the framework and the palette, used by the palette channels, the control sources
// and the raster modules.
#pragma once

#include <array>
#include <cstdint>

namespace vivix {

constexpr int kWaveLength = 2048;
constexpr int kWaveMask = kWaveLength - 1;

// 2048 signed samples of one or more wave periods, amplitude about 16383. Index modulo 2048.
using WaveTable = std::array<int32_t, kWaveLength>;

// Entry i = 16382 * sin(2*pi*(i + 1) / 2048) rounded: entry 0 is 50, 511 is 16382, 1023 and 2047
// are 0, 1535 is -16382. Constant data, safe to read from any thread at any time.
extern const WaveTable sineTable;

// One draw of the program's shared pseudo-random generator (0..32767). A non-owning reference the
// caller binds to the process's generator state; the generators below never seed it.
struct RandomDraw {
    int32_t (*draw)(void* state) = nullptr;
    void* state = nullptr;
    int32_t operator()() const { return draw(state); }
};

// Triangle wave with step s: v starts at 0, entry i = trunc(v), v += s, reflected at +-16383.
// Any thread (touches only `table`).
void fillTriangle(WaveTable& table, float s);

// fillTriangle(table, 16383/512): one period, 16383 at entries 512 and 513. Any thread.
void fillStandardTriangle(WaveTable& table);

// Copies sineTable into the table. Any thread.
void copySine(WaveTable& table);

// Rough wave: a triangle of random step 35..95, every entry pulled toward zero by a random amount,
// then 30 smoothing passes (raster modules only). Draws from `random` in a fixed order.
void fillRough(WaveTable& table, RandomDraw random);

// Overwrites 32..116 random triple-entry spikes (centres 32..2015, amplitude below 16383), then
// applies 48..95 smoothing passes. Draws from `random` in a fixed order.
void addSpikes(WaveTable& table, RandomDraw random);

// One in-place smoothing pass over entries 1..2046, each the truncated mean of itself and its
// neighbours, using the already smoothed left neighbour; entries 0 and 2047 stay. Any thread.
void smoothPass(WaveTable& table);

}  // namespace vivix
