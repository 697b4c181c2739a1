// Creating, listing and freeing module instances in the running display's per-kind lists.
#pragma once

#include <cstdint>

#include "framework/framework.h"

namespace vivix {

// A new zero-filled instance of `kind` with number `number`, carrying the framework's current
// surface and palette; for a registered built-in kind its entry table is installed, moduleLists
// set and DoPreInitializeControls called. Kinds 20 and 21 get no entry functions. Null when the
// record cannot be allocated, or the kind is built in but its module is not present (or the id
// is outside 0..22). The record is not linked into any list. Drawing or dialog thread.
ModuleInstance* createModuleInstance(Framework& fw, int32_t kind, uint32_t number);

// Creates the next instance of `kind` (number = last number + 1, or 0) and appends it to the
// kind's list; sets kindActive[kind] even when creation fails. Null on failure.
ModuleInstance* addModuleInstance(Framework& fw, int32_t kind);

// Unlinks and releases the instance named exactly `name` (no DoClose, its plug-in library stays
// loaded), then renumbers every list from 0 and rebuilds the names. False when none matched.
bool removeModuleInstance(Framework& fw, const char* name);

// A copy of a record (the snapshot, the Random module's choices): the same controls, entry
// functions, state pointer and plug-in library, but not linked (next null) and never owning the
// library, so freeing the copy leaves it loaded. Null when it cannot be allocated.
ModuleInstance* copyModuleInstance(const ModuleInstance& instance);

// Releases one record without DoClose; releases its plug-in library only when it owns it.
void releaseModuleInstance(Framework& fw, ModuleInstance* instance);

// Releases every record of `kind` (owners of a plug-in library release it first), empties the
// list and clears kindActive[kind]. Does not call DoClose.
void freeModuleList(Framework& fw, int32_t kind);

// freeModuleList for all 23 kinds.
void freeAllModuleLists(Framework& fw);

// Calls DoDrawFrame as the instance's Strength (slot 9) says for frame `frameNumber`: 0 once,
// result ignored; s > 0 up to s times until one returns 42; s < 0 once on frames that are a
// multiple of -s. Returns true when the drawing thread should now pause 10 ms. Drawing thread.
bool drawInstanceFrame(ModuleInstance& instance, uint32_t frameNumber);

}  // namespace vivix
