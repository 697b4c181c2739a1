// Binary-format importer: any file converts into the legacy tree or fails with 0, never crashes,
// and the converted tree loads (palette hold released) and deletes without a trace.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_store_env.h"
#include "store/legacy_display.h"
#include "store/old_display_file.h"

// The environment is made before the first input, so that it never counts as a leak of one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vivix::fuzz::fuzzStore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vivix;
    fuzz::FuzzStore& env = fuzz::fuzzStore();
    const std::string path = env.root + "/input.bin";
    writeFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));

    const int32_t converted = importOldDisplayFile(env.store, "Fuzz", path);
    fuzz::trap(converted == 0 || converted == 1);
    const int32_t loaded = loadLegacyDisplay(env.store, "Fuzz");
    fuzz::trap(loaded == 0 || loaded == 1);
    fuzz::trap(env.engine->paletteHold.load() == 0);
    deleteLegacyDisplay(env.store, "Fuzz");
    fuzz::trap(
        !regKeyExists(env.registry, RegRoot::CurrentUser, legacyDisplayPath(env.store, "Fuzz")));
    freeAllModuleLists(env.fw);
    return 0;
}
