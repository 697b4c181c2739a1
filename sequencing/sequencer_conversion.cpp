// The Sequencer kind is a marker: a display holding it is a sequence, which the saver plays with
// a Random instance in the sequence mode put in its place when drawing starts.
#include <atomic>

#include "framework/module_lists.h"
#include "sequencing/random_play.h"
#include "sequencing/sequencing_kinds.h"

namespace vivix {

bool convertSequencerDisplay(Framework& fw) {
    if (fw.kindActive[kModuleSequencer] == 0) {
        return false;
    }
    addModuleInstance(fw, kModuleRandom);
    // The first Random instance plays the list: the new one, unless the display held one.
    if (ModuleInstance* random = fw.moduleLists[kModuleRandom]; random != nullptr) {
        random->value[random_kind::kSlotMode] = kRandomSequence;
        random->maximum[random_kind::kSlotMode] = kRandomSequence;
    }
    // Tab flips the Random kind's flag from the window thread.
    std::atomic_ref<uint32_t>(fw.kindActive[kModuleRandom]).store(1);
    fw.kindActive[kModuleSequencer] = 0;
    freeModuleList(fw, kModuleSequencer);
    return true;
}

}  // namespace vivix
