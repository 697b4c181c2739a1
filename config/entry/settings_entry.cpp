// The one symbol the settings library exports: the saver executable maps Qt only when the
// settings are opened, so a running saver carries none of it.
#include <cstdint>

#include "config/config_program.h"
#include "config/settings_library.h"

extern "C" __attribute__((visibility("default"))) int VIVIX_SETTINGS_ENTRY(int argc, char** argv,
                                                                           uint64_t parentWindow) {
    return vivix::runConfiguration(argc, argv, parentWindow);
}
