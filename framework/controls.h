// The framework's own work on control values: start values, driven controls, range repair, the
// global duration shift and the shared draw window.
#pragma once

#include <cstdint>

#include "framework/framework.h"
#include "framework/numeric.h"

namespace vivix {

// Slots on "Random" get lo + r mod (|rangeHi - rangeLo| + 1), lo the smaller end. First step of
// every DoInitialize. Drawing thread.
void randomizeStartValues(ModuleInstance& instance);

// Slots on a source above "Random" get evaluateSource(...) truncated toward zero. Second step
// of every DoInitialize. Drawing thread.
void evaluateDrivenControls(ModuleInstance& instance);

// Repairs each slot: a value outside minimum..maximum becomes the default, a rangeLo outside it
// the minimum, a rangeHi outside it the maximum. Reversed ranges stay reversed.
void clampControlRanges(ModuleInstance& instance);

// Adds `delta` to value, rangeLo and rangeHi of every slot named exactly "Duration" in the first
// `kindCount` lists, raising each to the slot's minimum if it fell below. Drawing thread.
void adjustDurations(ModuleLists& lists, int32_t delta, int kindCount);

// Advances the shared draw-window level (volume when sound runs, else a slow oscillator, range
// 0..100) and tells whether it lies in the window drawStart..drawStop (wrapped when stop <
// start). Every DoDrawFrame calls it first with slots 30 and 31. Drawing thread.
bool isInDrawWindow(Framework& fw, int32_t drawStart, int32_t drawStop);

}  // namespace vivix
