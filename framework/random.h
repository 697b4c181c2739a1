// The program's pseudo-random generator: the classic linear congruential generator (multiplier
// 214013, increment 2531011, result bits 16..30). Every random choice draws from it.
#pragma once

#include <cstdint>

#include "framework/waves/waves.h"

namespace vivix {

struct Framework;

inline constexpr int32_t kRandomMax = 32767;

// Seeds the generator (the saver seeds it with the tick count). Any thread.
void seedRandom(Framework& fw, uint32_t seed);

// Seeds the generator with the framework clock's millisecond tick count. Any thread.
void seedRandomFromClock(Framework& fw);

// The next value 0..32767. Drawing or palette thread.
int32_t nextRandom(Framework& fw);

// r / 32767 of the next value r, as a single-precision float 0..1. Drawing thread.
float unitRandom(Framework& fw);

// A RandomDraw bound to this framework's generator, for the wave generators.
RandomDraw randomDraw(Framework& fw);

}  // namespace vivix
