// Test helpers: a saver record on a virtual clock with its own sound block, a registry in a
// temporary folder, a scripted module kind standing in for a real one, and a window frame
// without a window into which tests post synthetic messages.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/framework.h"
#include "framework/module_instance.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "platform/registry.h"
#include "platform/window/saver_window.h"
#include "runtime/display_link.h"
#include "runtime/saver_proc.h"
#include "runtime/saver_runtime.h"
#include "sequencing/sequencing_kinds.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix::test {

// What the scripted kind does, shared by all its instances of one test.
struct ScriptedKind {
    std::atomic<int> drawCalls{0};  // atomics: the drawing thread counts, the test reads
    std::atomic<int> closeCalls{0};
    int32_t drawResult = 42;
    void (*onDraw)() = nullptr;  // e.g. a fault
};

// The one scripted kind of the running test (set by RuntimeFixture), and the beeps heard.
inline ScriptedKind* gScripted = nullptr;
inline int gBeeps = 0;

inline int32_t scriptedControls(ModuleInstance* m) {
    declareControl(*m, kDurationSlot, 8, "Duration", 1, 1000, 1, 1000, 30, 0, 10, false);
    declareControl(*m, kStrengthSlot, 9, "Strength", -10, 10, -10, 10, 1, 0, 10, false);
    return 0;
}
inline int32_t scriptedDraw(ModuleInstance*) {
    ++gScripted->drawCalls;
    if (gScripted->onDraw != nullptr)
        gScripted->onDraw();
    return gScripted->drawResult;
}
inline int32_t scriptedClose(ModuleInstance*) {
    ++gScripted->closeCalls;
    return 0;
}
inline int32_t scriptedNothing(ModuleInstance*) {
    return 0;
}
inline const ModuleEntries kScriptedEntries = {
    .DoPreInitializeControls = scriptedControls,
    .DoDrawFrame = scriptedDraw,
    .DoPreInitialize = scriptedNothing,
    .DoInitialize = scriptedNothing,
    .DoClose = scriptedClose,
};

inline constexpr const char* kSettingsKeyPath = "Control Panel\\Screen Saver.Vivix";

// A temporary home (HOME and XDG_* point into it while the test runs) holding a registry
// database; removed with the fixture.
struct TempRegistry {
    std::string folder;
    Registry reg;
    std::vector<std::pair<std::string, std::string>> savedEnv;
    TempRegistry() {
        char pattern[] = "/tmp/vivix-runtime-XXXXXX";
        folder = mkdtemp(pattern);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            savedEnv.emplace_back(name, v != nullptr ? v : "");
        }
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        openRegistry(reg, folder + "/registry.sqlite");
    }
    ~TempRegistry() {
        closeRegistry(reg);
        std::filesystem::remove_all(folder);
        for (const auto& [name, value] : savedEnv)
            setenv(name.c_str(), value.c_str(), 1);
    }
    void setString(const char* name, const char* text) {
        RegKey key;
        regCreateKey(reg, RegRoot::CurrentUser, kSettingsKeyPath, &key);
        regSetString(reg, key, name, text);
    }
    // A 4-byte raw value under the settings key.
    void setSetting(const char* name, int32_t v) {
        RegKey key;
        regCreateKey(reg, RegRoot::CurrentUser, kSettingsKeyPath, &key);
        regSetValue(reg, key, name, kRegBinary, &v, 4);
    }
    std::string setting(const char* name) {
        RegKey key;
        std::string out;
        if (regOpenKey(reg, RegRoot::CurrentUser, kSettingsKeyPath, &key) == kRegOk)
            regGetString(reg, key, name, out);
        return out;
    }
};

// The options of a saver run by a test: the given registry, its own sound block, the palette in
// lock-step and the process priorities left alone.
inline SaverOptions testSaverOptions(Registry* registry) {
    SaverOptions o;
    o.registry = registry;
    o.sharedBlock = false;
    o.paletteThread = false;
    o.adjustPriorities = false;
    return o;
}

// A store over a registry with the built-in and sequencing kinds, for preparing saved displays;
// it frees its instances at the end.
struct DisplayMaker {
    Framework fw;
    Store store;
    explicit DisplayMaker(Registry& registry) {
        registerBuiltinKinds(fw);
        store.registry = &registry;
        store.framework = &fw;
        registerSequencingKinds(fw, &store);
        initSettingsKey(store);
    }
    ~DisplayMaker() { freeAllModuleLists(fw); }
    DisplayMaker(const DisplayMaker&) = delete;
    DisplayMaker& operator=(const DisplayMaker&) = delete;
};

struct RuntimeFixture : ::testing::Test {
    TempRegistry registry;
    ScriptedKind scripted;
    std::unique_ptr<SaverRuntime> rt = std::make_unique<SaverRuntime>();
    SaverFrame frame;

    // A saver on a virtual clock at 100000 ms, lock-step palette, its own block, the scripted
    // kind standing in for Cyclic, whose default display "[D] Cyclic" is the active one (the
    // first start makes it) and the fallback.
    void SetUp() override {
        gScripted = &scripted;
        SaverOptions o = testSaverOptions(&registry.reg);
        o.fallbackKind = kModuleCyclic;
        initSaverRuntime(*rt, o, true, 100000);
        registerBuiltinKind(rt->fw, kModuleCyclic, kScriptedEntries);
        registry.setString("Active", "[D] Cyclic");
        gBeeps = 0;
        rt->beepHook = [](SaverRuntime&) { ++gBeeps; };
        initSurface(rt->surface, 160, 120);
        frame.options.mode = FrameMode::Headless;
        frame.width = 160;
        frame.height = 120;
        frame.proc = saverWindowProc;
        frame.procContext = rt.get();
        frame.alive = true;
    }
    void TearDown() override {
        finishSaverRuntime(*rt);
        gScripted = nullptr;
    }

    // Sends a message through the frame as the loop would; returns it (with its result).
    Message send(MessageKind kind, int32_t vk = 0, int32_t sideVk = 0) {
        Message m = makeMessage(kind);
        m.vk = vk;
        m.sideVk = sideVk != 0 ? sideVk : vk;
        dispatchFrameMessage(frame, m);
        return m;
    }
    // True when a Close waits in the frame's queue (the default procedure ends the saver);
    // empties the queue.
    bool closePosted() {
        bool found = false;
        std::lock_guard<std::mutex> g(frame.postLock);
        for (const Message& m : frame.posted)
            found = found || m.kind == MessageKind::Close;
        frame.posted.clear();
        return found;
    }
    // The window's creation as the frame does it (without starting a drawing thread).
    void create() {
        Message m = send(MessageKind::Create);
        ASSERT_EQ(m.result, 0) << rt->startError;
    }
};

}  // namespace vivix::test
