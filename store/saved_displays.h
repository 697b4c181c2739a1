// Saved displays: the saved-displays folder, loading a saved display into the running display and
// saving it back, the start-up that guarantees a playable display, and capture names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "store/store.h"

namespace vivix {

// The folder named by "VivixSav", or $XDG_DATA_HOME/vivix/Saved Displays when the value is
// missing or empty; makes and stores nothing (for readers that must leave the store alone).
std::string storedDisplaysFolder(Store& store);

// The folder named by "VivixSav". When the value is missing or empty the folder
// $XDG_DATA_HOME/vivix/Saved Displays is made and stored there. Any thread.
std::string savedDisplaysFolder(Store& store);

// The folder and the name, made safe as the writer makes it, joined as "<folder>/<name>.VVX".
std::string displayFilePath(Store& store, std::string_view name);

// Loads the saved display `name` into the running display (its module lists, palette settings,
// clearFirst, sequence, name; an old binary file is converted on the way). 1 when the display was
// found and loaded, 0 otherwise. The palette hold is released on every exit. The caller has run
// DoClose on the old instances. Drawing thread (saver) or dialog thread.
int32_t loadDisplay(Store& store, std::string_view name);

// Writes the running display to displayFilePath(name); "Active" becomes the (safe) name. The old
// file is replaced whole only once the new one is complete. A failure says what failed and why.
Result saveDisplay(Store& store, std::string_view name);

// saveDisplay, then "Active" written back as it was (captures, the interactive preview).
Result saveDisplayKeepingActive(Store& store, std::string_view name);

// Deletes the display's file; when that fails, clears its attributes and tries once more.
bool deleteDisplay(Store& store, std::string_view name);

// Number of "*.VVX" files in the saved-displays folder.
uint32_t countDisplays(Store& store);

// Names of the saved displays (file names without ".VVX"), sorted without case.
std::vector<std::string> listDisplayNames(Store& store);

// Frees every instance, adds one instance of `kind` with its default controls, resets the
// palette controls (effects and custom palette stay) and saves the display under `name`, which
// becomes the running display's name. False, with nothing changed, when the kind cannot be
// created in this build.
bool createDefaultDisplay(Store& store, int32_t kind, std::string_view name);

// The start-up of the saver, the configuration program and the command-line modes: process start
// defaults; then, when the settings key existed at start (or prepareFirstStart has prepared it),
// the default displays in an empty folder, the active display (falling back to
// "[R] Saved Sound Settings"), the saver settings, and a Random display when nothing is active.
void startDisplays(Store& store);

// What the saver and the configuration program call at start instead of startDisplays: when the
// settings key did not exist, first does setup's per-user part ("VivixSav" stored and its folder
// made, HomingRate 10), then runs startDisplays as if the key had existed, so a first start
// without setup already shows a display.
void prepareFirstStart(Store& store);

// "Capture #n" for the first n from 0 whose display file does not exist.
std::string nextCaptureName(Store& store);

// Saves the running display under nextCaptureName without changing "Active". `shownColors` (236
// entries, may be null) are written as the custom palette instead of the custom palette's own.
// Returns the name, or "" when the save failed. Drawing thread.
std::string saveCaptureDisplay(Store& store, const CustomColor* shownColors);

// Writes the display name into the running display and the shared sound block.
void setDisplayName(Store& store, std::string_view name);

}  // namespace vivix
