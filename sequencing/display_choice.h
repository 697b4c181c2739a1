// The Random module's candidate displays and the choice of the next one (modes Svd, Snd and the
// sequence): the entry list, the index pick and the attempts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sequencing/random_play.h"

namespace vivix {

// Sorts display names by the user's locale (compareLocaleText). Any thread.
void sortDisplayNames(std::vector<std::string>& names);

// True when the saved display `name` holds a Random or a Sequencer instance (its file's "Random"
// or "Sequencer" section has a non-zero "Used"). Drawing thread.
bool isSequencingDisplay(Store& store, const std::string& name);

// The entry list for `mode`: nothing for "Actv"; for the sequence one entry per item whose
// display is neither a Random nor a Sequencer display, with the item's seconds and clear flag;
// otherwise one entry per saved display file, seconds 16, clear first, sorted by name. Resets
// orderIndex. Drawing thread.
void buildDisplayEntries(RandomPlay& play, int32_t mode);

// The next entry to try: in ordered play (mode Snd: first moved on to the next name holding
// "[S]", if any) orderIndex, which then moves on by one, wrapping; otherwise a random entry.
// -1 for an empty list. Drawing thread.
int32_t pickEntryIndex(RandomPlay& play, int32_t mode);

// Chooses and loads a display for `mode` (Svd, Snd or sequence) in up to 50 attempts; in the
// sequence mode the accepted entry sets holdMs and clearScreen. The Random list must be detached
// from the running lists by the caller. True when a display was accepted; false leaves the
// display an attempt loaded last, or nothing. Counts lastAttempts and lastLoads. Drawing thread.
bool chooseDisplay(RandomPlay& play, int32_t mode);

// When a choice found nothing and no attempt's load stands: loads the display that was playing
// (play.playingName) again, else the first saved display of the list that loads (kept or
// anySaved); nothing when neither loads. The Random list must be detached. Drawing thread.
ChoiceFallback playFallbackDisplay(RandomPlay& play, int32_t mode);

}  // namespace vivix
