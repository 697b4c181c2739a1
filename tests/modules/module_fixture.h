// Test helpers: a running framework record on a virtual clock with the built-in kinds registered,
// and one instance of a kind drawing on a surface of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "modules/builtin_kinds.h"
#include "platform/clock.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"

namespace vivix::test {

struct ModuleEnv {
    int32_t kind;
    Clock clock;
    Surface surface;
    DrawContext dc;
    Framework fw;
    ModuleInstance* m = nullptr;
    std::vector<std::string> problems;  // "from: text" of every problem reported

    // The clock at 1000 ms, the framework running with its randoms seeded by `seed`, the built-in
    // kinds registered; no instance yet (make() adds it).
    ModuleEnv(int32_t instanceKind, uint32_t seed) : kind(instanceKind) {
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        fw.running = true;
        fw.problemHook = {[](void* context, const char* from, const char* text) {
                              static_cast<ModuleEnv*>(context)->problems.push_back(
                                  std::string(from) + ": " + text);
                          },
                          this};
        seedRandom(fw, seed);
        registerBuiltinKinds(fw);
    }
    ~ModuleEnv() { close(); }
    ModuleEnv(const ModuleEnv&) = delete;
    ModuleEnv& operator=(const ModuleEnv&) = delete;

    // Closes the instance when it was started and frees every list.
    void close() {
        if (m && m->state)
            m->entries.DoClose(m);
        freeAllModuleLists(fw);
        m = nullptr;
    }
    // Closes any instance, then one new instance of `kind` on a fresh w x h surface.
    void make(int32_t w, int32_t h) {
        close();
        initSurface(surface, w, h);
        initDrawContext(dc, surface);
        fw.surfaceDc = &dc;
        fw.surfaceWidth = w;
        fw.surfaceHeight = h;
        m = addModuleInstance(fw, kind);
        ASSERT_NE(m, nullptr);
    }
    // DoPreInitialize and DoInitialize, as the saver's drawing start calls them.
    void start() {
        ASSERT_EQ(m->entries.DoPreInitialize(m), 0);
        ASSERT_EQ(m->entries.DoInitialize(m), 0);
    }
};

}  // namespace vivix::test
