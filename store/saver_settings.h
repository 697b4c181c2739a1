// The global saver options: reading them from the settings key, writing them back, the process
// start defaults, the password grace period and the speed classes.
#pragma once

#include <cstdint>
#include <string>

#include "store/store.h"

namespace vivix {

// Winlogon key under the local machine holding "ScreenSaverGracePeriod": the NT family's
// "SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon", else the 9x family's.
const char* winlogonKeyPath(bool ntFamily);

// The speed class of a processor speed in MHz: below 201 -> 0; 201..233 -> 3; 234..300 -> 5;
// above 300 -> 6.
int32_t speedClassForMhz(uint32_t mhz);

// The values that stand before the settings are read: the built-in values, with showTrackInfo,
// titleSeconds and autoRunSoundPeer 0, homingRate 1000, lowerResolution and autoGain 1,
// gracePeriod 7 and speed 0.
void setProcessStartDefaults(SaverSettings& settings);

// Reads the options from the settings key (missing values keep the field; when the key opens,
// showTrackInfo, autoRunSoundPeer, titleSeconds are first set to 0, homingRate to 10,
// lowerResolution and autoGain to 1), the grace period from the Winlogon key (default 6 on the NT
// family, 0 on 9x) and "Speed" (missing: the speed class of hooks.processorMhz).
void readSaverSettings(Store& store);

// Writes the options to the settings key (13 raw values and "Speed" as a 32-bit number) and the
// grace period as decimal text to the Winlogon key (a failure there is ignored).
void writeSaverSettings(Store& store);

}  // namespace vivix
