// Wipe: every Duration seconds, inside one drawing call, blacks out the whole picture step by
// step with an animated pattern (a sweeping bar, a diagonal band or blocks in random order),
// tiled. The slot names and the private state are declared here so that tests and benchmarks can
// use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"
#include "framework/render_target.h"

namespace vivix {

struct Framework;

namespace wipe {
// Wipe's own control slots; the common ones are framework/module_instance.h's. Slots 4..7 and
// 13..29 are not declared.
enum Slot : int {
    kSlotType = 0,  // 0 bar from the left, 1 bar from the right, 2 diagonal band, 3 random blocks
    kSlotXStep = 1,
    kSlotYStep = 2,
    kSlotSpeed = 3,  // a delay: larger values wipe more slowly
};
}  // namespace wipe

// The random-block wipe's largest table: blocks are at least 15 pixels, and at most this many
// columns and rows of them are shuffled.
inline constexpr int32_t kWipeMaxColumns = 159;
inline constexpr int32_t kWipeMaxRows = 139;

struct WipeState {
    int32_t areaWidth, areaHeight;  // width + 6, height + 6: the wiped area
    int32_t wipeType;               // "Type", 0..3
    int32_t xStep, yStep;           // pixels per wipe step
    int32_t speed;                  // "Speed": the pause rule's delay
    int32_t xTiles, yTiles, tileType;
    int32_t pauseCounter;  // wipe steps counted for the pause rule
    // The random-block wipe's cells, column by column: the block each cell draws.
    std::unique_ptr<IntPoint[]> cells;
};

// Makes the next drawn frame of every Wipe instance of `fw` wipe (the Random module's hand-off
// before it changes the display). Drawing thread.
void resetWipeRestartTick(Framework& fw);

extern const ModuleEntries kWipeEntries;

}  // namespace vivix
