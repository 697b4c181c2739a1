// The wave-table generators; the sine table itself is constant data in sine_table.cpp.
#include "framework/waves/waves.h"

namespace vivix {

namespace {
constexpr float kWavePeak = 16383.0f;
}  // namespace

void fillTriangle(WaveTable& table, float s) {
    float v = 0.0f;
    for (int i = 0; i < kWaveLength; ++i) {
        table[i] = int32_t(v);  // |v| <= 16383, so truncation is defined
        v += s;
        if (v > kWavePeak) {
            v = kWavePeak;
            s = -s;
        } else if (v < -kWavePeak) {
            v = -kWavePeak;
            s = -s;
        }
    }
}

void fillStandardTriangle(WaveTable& table) {
    fillTriangle(table, 31.998046875f);
}

void copySine(WaveTable& table) {
    table = sineTable;
}

void fillRough(WaveTable& table, RandomDraw random) {
    random();  // the original drew once and threw the value away
    const int32_t r = random();
    fillTriangle(table, 35.0f + 60.0f * float(r) / 32767.0f);
    for (int32_t& entry : table) {
        const int32_t d = random() % 19659;
        // Toward zero; the entry may overshoot past it, as the original's did.
        entry = entry > 0 ? entry - d : entry + d;
    }
    for (int pass = 0; pass < 30; ++pass) {
        smoothPass(table);
    }
}

void addSpikes(WaveTable& table, RandomDraw random) {
    const int32_t n = 32 + random() % 85;
    const int32_t passes = 48 + random() % 48;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t c = 32 + random() % 1984;
        const int32_t sign = random() % 2 == 1 ? -1 : 1;
        const int32_t a = random() % 16383;
        table[c - 1] = table[c] = table[c + 1] = sign * a;
    }
    for (int32_t pass = 0; pass < passes; ++pass) {
        smoothPass(table);
    }
}

void smoothPass(WaveTable& table) {
    for (int i = 1; i < kWaveLength - 1; ++i) {
        table[i] = (table[i - 1] + table[i] + table[i + 1]) / 3;
    }
}

}  // namespace vivix
