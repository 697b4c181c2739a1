// The steps every display load shares (the file and the legacy store). Used inside store/ only.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/store.h"

namespace vivix {

// Steps 1-2: holds the palette (when there is an engine) and stores the name as the current
// display name. Every beginDisplayLoad is matched by one endDisplayLoad on every exit.
void beginDisplayLoad(Store& store, std::string_view name);
// The sound-source check (step 6); with `complete` false (a load that stopped early) it is
// skipped. Then releases the palette hold (step 7).
void endDisplayLoad(Store& store, bool complete);

// resetPaletteSettings on the engine, or the fixed table on the spare settings.
void resetStorePalette(Store& store);

// Binds the plug-in library of a PlugIn instance through the store's hook; false without one.
// On failure the instance, which has no entry functions to call, is taken out of the display
// again (the instances added before it stay).
bool bindPluginLibrary(Store& store, ModuleInstance& instance);

// Frees the instances of every kind but `keep`.
void freeOtherKinds(Store& store, int32_t keep);

// a * b and a + b on 32-bit values, wrapping as the platform's arithmetic did (computed
// unsigned, so without undefined behaviour).
int32_t wrappingMul(int32_t a, int32_t b);
int32_t wrappingAdd(int32_t a, int32_t b);

}  // namespace vivix
