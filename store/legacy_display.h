// The legacy tree of saved displays, "Control Panel\<root word>\Saved\<name>" under the current
// user, as older installations kept them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/store.h"

namespace vivix {

// "Control Panel\<root word>\Saved\<name>".
std::string legacyDisplayPath(const Store& store, std::string_view name);

// Loads the legacy display `name` into the running display. 1 when at least one module key was
// found. The palette hold is released on every exit.
int32_t loadLegacyDisplay(Store& store, std::string_view name);

// Deletes the legacy display's key tree.
void deleteLegacyDisplay(Store& store, std::string_view name);

}  // namespace vivix
