// What the saver executable and the settings library agree on: the library's file name and its
// one entry. The entry's name carries a number that changes with its signature, so an older
// library left in place is refused instead of called wrongly.
#pragma once

#include <cstdint>

#define VIVIX_SETTINGS_ENTRY vivix_run_settings_1
#define VIVIX_SETTINGS_ENTRY_NAME "vivix_run_settings_1"
#define VIVIX_SETTINGS_LIBRARY "libvivix-settings.so"

// runConfiguration behind the library's border. Main thread.
using SettingsEntry = int (*)(int argc, char** argv, uint64_t parentWindow);

// The installer's entry in the same library (runSetup). Main thread.
#define VIVIX_SETUP_ENTRY vivix_run_setup_1
#define VIVIX_SETUP_ENTRY_NAME "vivix_run_setup_1"
using SetupEntry = int (*)(int argc, char** argv);
