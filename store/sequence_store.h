// The sequence of a Sequencer display in a display file and in the legacy tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/registry.h"
#include "store/store.h"

namespace vivix {

// Appends "SeqItems", "OrderedPlay" and per item "%lu" (its name) and "%luA" ("seconds clear")
// to the lines of the Sequencer's section; nothing when the sequence is empty.
void writeSequence(const Display& display, std::vector<std::string>& entries);

// Reads the sequence from the section named by the first Sequencer instance of the running
// display. 1; or 0 with a beep and the sequence unchanged when "SeqItems" is 0 or missing.
int32_t readSequenceFile(Store& store, const ProfileSnapshot& file);

// Reads the sequence from the legacy kind key "Sequencer". 1; or 0 with a beep and the sequence
// unchanged when "SeqItems" is 0 or missing.
int32_t readSequenceLegacy(Store& store, const RegKey& key);

}  // namespace vivix
