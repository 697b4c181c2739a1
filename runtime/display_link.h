// Where the saver meets the settings store: reading the saver settings, loading the active
// display at drawing start, switching to a named display and saving a snapshot.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vivix {

struct SaverRuntime;

// A control set by name on a --render run: "Control Name=value".
using ControlSetting = std::pair<std::string, int32_t>;

// Window creation: the root word, whether the settings key existed, and the key itself. Window
// thread.
void noteSettingsKey(SaverRuntime& rt);

// Reads the saver settings from the settings key into rt.settings; missing or damaged values
// keep what stands. Nothing without a registry or a settings key. Window or drawing thread.
void readRuntimeSettings(SaverRuntime& rt);

// Drawing start, step 5: the block's and the settings' no-key values, then the active display
// (or its fallbacks). When no kind ends up active, one default instance of the fallback kind is
// played. True when a display with at least one instance runs. Drawing thread.
bool loadActiveDisplay(SaverRuntime& rt);

// The display switch: loads the saved display `name`. False when it could not be loaded.
// Drawing thread.
bool loadNamedDisplay(SaverRuntime& rt, const std::string& name);

// The display of a --render run: one instance of `kind` with its default controls and the
// given values. False with `error` set for an unknown kind or control. Drawing thread.
bool loadKindDisplay(SaverRuntime& rt, int32_t kind, const std::vector<ControlSetting>& sets,
                     std::string& error);

// Saves the running lists (already replaced by the snapshot's copies) as the first free
// "Capture #%d" without changing "Active", with the colours shown now as its custom palette when
// `withShownColours` (F3). The name saved, or "" when nothing could be saved. Drawing thread.
std::string saveCaptureDisplay(SaverRuntime& rt, bool withShownColours);

// The running display's name, kept in the record and in the block. Drawing thread.
void setRunningDisplayName(SaverRuntime& rt, const std::string& name);

}  // namespace vivix
