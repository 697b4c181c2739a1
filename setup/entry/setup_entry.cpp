// The installer's entry in the settings library: the wizard's Qt is mapped only when the program
// runs as "setup.exe".
#include "config/settings_library.h"
#include "setup/setup_wizard.h"

extern "C" __attribute__((visibility("default"))) int VIVIX_SETUP_ENTRY(int argc, char** argv) {
    return vivix::runSetup(argc, argv);
}
