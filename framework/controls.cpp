/*
 * Sets and repairs the control values held per slot in module instances, and steps the draw-window
 * level whose state is held once per framework. Random slots and driven slots are filled by
 * separate passes, each leaving the other's slots alone.
 */
#include "framework/controls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/control_source.h"
#include "framework/random.h"
#include "framework/sound_sync_block.h"

namespace vivix {

void randomizeStartValues(ModuleInstance& instance) {
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (instance.source[slot] != kSourceRandom) {
            continue;
        }
        int64_t lo = std::min(instance.rangeLo[slot], instance.rangeHi[slot]);
        int64_t span = std::llabs(int64_t(instance.rangeHi[slot]) - instance.rangeLo[slot]);
        int64_t r = instance.framework != nullptr ? nextRandom(*instance.framework) : 0;
        // The + 1 includes the upper end and avoids a zero modulus when both ends are equal: for
        // 3..7, r = 12 gives 3 + 12 % 5 = 5.
        instance.value[slot] = saturateToInt32(lo + r % (span + 1));
    }
}

void evaluateDrivenControls(ModuleInstance& instance) {
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (instance.source[slot] > kSourceRandom) {
            instance.value[slot] = evaluateControl(instance, slot);
        }
    }
}

void clampControlRanges(ModuleInstance& instance) {
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        const int32_t lo = instance.minimum[slot];
        const int32_t hi = instance.maximum[slot];
        if (instance.value[slot] < lo || instance.value[slot] > hi) {
            instance.value[slot] = instance.defaultValue[slot];
        }
        // A bad end goes to its own limit, not the nearest one: with limits 0..10, a rangeLo of 15
        // becomes 0.
        if (instance.rangeLo[slot] < lo || instance.rangeLo[slot] > hi) {
            instance.rangeLo[slot] = lo;
        }
        if (instance.rangeHi[slot] > hi || instance.rangeHi[slot] < lo) {
            instance.rangeHi[slot] = hi;
        }
    }
}

void adjustDurations(ModuleLists& lists, int32_t delta, int kindCount) {
    if (kindCount > kModuleKindCount) {
        kindCount = kModuleKindCount;
    }
    for (int k = 0; k < kindCount; ++k) {
        for (ModuleInstance* i = lists[k]; i != nullptr; i = i->next) {
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                if (std::strncmp(i->controlName[slot], "Duration", kControlNameSize) != 0) {
                    continue;
                }
                const int32_t minimum = i->minimum[slot];
                // With minimum 1 and delta -5, a 3 becomes -2 and is raised to 1; the slot's
                // maximum is not consulted.
                for (int32_t* field : {&i->value[slot], &i->rangeLo[slot], &i->rangeHi[slot]}) {
                    *field = std::max(saturateToInt32(int64_t(*field) + delta), minimum);
                }
            }
        }
    }
}

bool isInDrawWindow(Framework& fw, int32_t drawStart, int32_t drawStop) {
    const bool soundRunning = fw.soundBlock != nullptr && fw.soundBlock->soundRunning != 0;
    const int32_t source = soundRunning ? kSourceVolume : kSourceOscillate;
    // Sense 10 gives the old state no weight, so the volume is used unsmoothed; sense 3 moves the
    // oscillator phase by 3 * 0.0025 = 0.0075 per call.
    const float sense = soundRunning ? 10.0f : 3.0f;
    const int32_t level =
        truncToInt(evaluateSource(fw, source, fw.drawWindowState, sense, 0.0f, 100.0f));
    if (drawStop >= drawStart) {
        return drawStart <= level && level <= drawStop;
    }
    // A window of 80..20 wraps: levels 90 and 10 pass, 50 does not.
    return level >= drawStart || level <= drawStop;
}

}  // namespace vivix
