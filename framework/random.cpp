#include "framework/random.h"

#include "framework/framework.h"
#include "platform/clock.h"

namespace vivix {

void seedRandom(Framework& fw, uint32_t seed) {
    fw.randomState.store(seed, std::memory_order_relaxed);
}

void seedRandomFromClock(Framework& fw) {
    seedRandom(fw, fw.clock != nullptr ? tickCount(*fw.clock) : 0u);
}

int32_t nextRandom(Framework& fw) {
    // A plain load and store, not an atomic update: the generator was unguarded in the original,
    // and two threads drawing at once may repeat a value, as they could there.
    uint32_t s = fw.randomState.load(std::memory_order_relaxed) * 214013u + 2531011u;
    fw.randomState.store(s, std::memory_order_relaxed);
    return static_cast<int32_t>((s >> 16) & 0x7FFFu);
}

float unitRandom(Framework& fw) {
    return float(nextRandom(fw)) / float(kRandomMax);
}

namespace {
int32_t drawFromFramework(void* state) {
    return nextRandom(*static_cast<Framework*>(state));
}
}  // namespace

RandomDraw randomDraw(Framework& fw) {
    return RandomDraw{drawFromFramework, &fw};
}

}  // namespace vivix
