// Effect: draws no figure of its own; every Duration seconds it works a burst of inversions,
// mirrors, checkerboards, ball sprays and the time of day over what the other modules painted.
// The slot names and the private state are declared here so that tests and benchmarks can use
// them.
#pragma once

#include <cstdint>
#include <string>

#include "framework/module_instance.h"

namespace vivix {

namespace effect {
// Effect's own control slots; Duration, Strength and the draw window are framework/
// module_instance.h's. Slots 10..29 are not declared.
enum Slot : int {
    kSlotRectangle = 0,  // 0 off, 1 once, 2 twice (the second pass with the strengths swapped)
    kSlotEllipse = 1,    // likewise
    kSlotRedraw = 2,     // 0 off, else the mirror's nesting: 1..6 as depth 0..5, 7..13 as 0..6
    kSlotBlocks = 3,     // 0 off, else the balls' type + 1
    kSlotTimeOfDay = 4,
    kSlotChecker = 5,
    kSlotXStrength = 6,  // the step sizes of every operation
    kSlotYStrength = 7,
};
}  // namespace effect

struct EffectState {
    int32_t areaRight;  // width - 1
    int32_t areaBottom;
    int32_t rectangleMode;
    int32_t ellipseMode;
    int32_t redrawMode;
    int32_t blocksMode;
    int32_t xStrength;
    int32_t yStrength;
    uint32_t nextTick;  // tick of the next burst
    int32_t periodMs;   // Duration x 1000
    int32_t timeOfDay;
    int32_t checker;
};

// The time of day as the burst writes it: "H:MM AM" before noon, else "H:MM PM" with 12 taken
// from hours past noon, so that midnight reads 0 and noon 12. Any thread.
std::string effectClockText(int32_t hour, int32_t minute);

extern const ModuleEntries kEffectEntries;

}  // namespace vivix
