// The settings store set up once per fuzzing process: a private folder under /dev/shm (or the
// temporary folder) as HOME and XDG folders, removed when the process exits, a registry database
// of its own, the built-in kinds and a palette engine without a surface.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/sound_sync_block.h"
#include "modules/builtin_kinds.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"
#include "store/store.h"

namespace vivix::fuzz {

// The folder goes when the fuzzer exits (libFuzzer ends its runs with exit()); a crash leaves it
// for the crash's inspection.
inline void removeAtExit(const std::string& folder) {
    static std::string toRemove;
    toRemove = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(toRemove, ignored);
    });
}

struct FuzzStore {
    std::string root;
    std::string folder;
    Registry registry;
    Clock clock;
    Framework fw;
    SoundSyncBlock block{};
    PaletteEngine* engine = nullptr;
    Store store;

    FuzzStore() {
        const std::string base = std::filesystem::exists("/dev/shm")
                                     ? "/dev/shm"
                                     : std::filesystem::temp_directory_path();
        std::string pattern = base + "/vivix-fuzz-XXXXXX";
        root = mkdtemp(pattern.data());
        removeAtExit(root);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        openRegistry(registry, root + "/registry.sqlite");
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        fw.soundBlock = &block;
        registerBuiltinKinds(fw);
        engine = createPaletteEngine(fw, clock, nullptr);
        store.registry = &registry;
        store.framework = &fw;
        initSettingsKey(store);
        folder = savedDisplaysFolder(store);
    }
};

inline FuzzStore& fuzzStore() {
    static FuzzStore* env = new FuzzStore();  // lives for the whole fuzzing process
    return *env;
}

inline void trap(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace vivix::fuzz
