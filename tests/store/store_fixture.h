// Test helpers for the settings store: a temporary HOME and XDG folders, a registry database of
// its own, a framework record with a palette engine on a virtual clock, and two fake module
// kinds registered as Bezier and Cyclic.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../platform/temp_folder.h"
#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/sound_sync_block.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "store/settings_key.h"
#include "store/store.h"

namespace vivix::test {

// Slot layout of the fake kinds. "Count" has a minimum (1) below its declared rangeLo (5), so
// the legacy fallback (minimum) and the file fallback (defaultRangeLo) differ.
inline int32_t fakeStoreControls(ModuleInstance* m) {
    declareControl(*m, 0, 0, "Speed", 1, 100, 1, 100, 20, 0, 5, true);
    declareControl(*m, 1, 1, "Count", 1, 50, 5, 30, 10, 1, 5, true);
    declareControl(*m, kDurationSlot, 8, "Duration", 1, 1000, 8, 30, 20, 0, 5, true);
    declareControl(*m, kDrawStartSlot, -1, "Draw Start", 0, 100, 0, 100, 0, 0, 5, true);
    return 0;
}
inline int32_t fakeStoreNothing(ModuleInstance*) {
    return 0;
}
inline const ModuleEntries kFakeStoreEntries = {
    .DoPreInitializeControls = fakeStoreControls,
    .DoDrawFrame = fakeStoreNothing,
    .DoPreInitialize = fakeStoreNothing,
    .DoInitialize = fakeStoreNothing,
    .DoClose = fakeStoreNothing,
};

// A temporary HOME and XDG folders, a registry database of its own, a framework record with a
// sound block and a palette engine on a virtual clock, and a store wired to both; no module kinds.
struct StoreHome {
    TempFolder temp;
    ScopedEnv home{"HOME", temp.path.c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp.path + "/config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (temp.path + "/data").c_str()};
    Registry registry;
    Clock clock;
    Framework fw;
    SoundSyncBlock block{};
    PaletteEngine* engine = nullptr;
    Store store;

    StoreHome() {
        openRegistry(registry, temp.path + "/registry.sqlite");
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        fw.soundBlock = &block;
        engine = createPaletteEngine(fw, clock, nullptr);
        store.registry = &registry;
        store.framework = &fw;
        initSettingsKey(store);
    }
    ~StoreHome() {
        freeAllModuleLists(fw);
        destroyPaletteEngine(engine);
    }
    StoreHome(const StoreHome&) = delete;
    StoreHome& operator=(const StoreHome&) = delete;

    // A saved-displays folder inside the temporary folder, stored as "VivixSav".
    std::string useFolder(const std::string& name = "saved") {
        const std::string folder = temp.path + "/" + name;
        makeFolders(folder);
        writeSettingsString(store, "VivixSav", folder);
        return folder;
    }
    std::string active() {
        std::string a;
        readSettingsString(store, "Active", a);
        return a;
    }
    int count(int32_t kind) const {
        int n = 0;
        for (const ModuleInstance* m = fw.moduleLists[size_t(kind)]; m != nullptr; m = m->next) {
            ++n;
        }
        return n;
    }
    PaletteSettings& palette() { return engine->settings; }
};

// The store as the configuration program has it, with the two fake kinds as Bezier and Cyclic.
struct StoreEnv : StoreHome {
    StoreEnv() {
        fw.isConfigProgram = true;  // keep sound sources as loaded
        registerBuiltinKind(fw, kModuleBezier, kFakeStoreEntries);
        registerBuiltinKind(fw, kModuleCyclic, kFakeStoreEntries);
    }
};

struct StoreFixture : ::testing::Test, StoreEnv {};

inline std::string readText(const std::string& path) {
    std::string text;
    readFile(path, text);
    return text;
}

}  // namespace vivix::test
