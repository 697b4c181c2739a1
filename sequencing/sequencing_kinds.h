// The display sequencing's built-in kind (Random) and the Sequencer's conversion at drawing start.
#pragma once

#include "framework/framework.h"
#include "framework/module_instance.h"

namespace vivix {

struct Store;  // store/store.h

namespace random_kind {
// The Random kind's own control slots; Duration (the time between choices) and Strength are the
// common ones of framework/module_instance.h.
enum Slot : int {
    kSlotMode = 0,  // "Actv/Svd/Snd" (RandomMode; 3, the sequence, only as the saver sets it)
    kSlotMaxAtOnce = 1,
    kSlotRandomControls = 3,
    kSlotClearScreen = 4,
    kSlotRandomOrder = 5,
};
}  // namespace random_kind

// The Random kind's entry table (sequencing/random_module.cpp).
extern const ModuleEntries kRandomEntries;

// Registers the Random kind (22) with `fw` and gives it a play state that finds saved displays
// and settings in `store` (null: only "Actv" choices, the other modes find nothing). Once per
// framework record, right after registerBuiltinKinds, before any instance is made; `store` must
// outlive `fw`'s drawing. Window or dialog thread.
void registerSequencingKinds(Framework& fw, Store* store = nullptr);

// Drawing start, when the loaded display is a sequence (kindActive of Sequencer set): adds a
// Random instance with its default controls, sets slot 0's value and maximum of the first
// Random instance to 3 (play the sequence list), sets kindActive of Random, clears that of
// Sequencer and frees the Sequencer's records. Nothing for any other display. True when it
// converted. Drawing thread.
bool convertSequencerDisplay(Framework& fw);

}  // namespace vivix
