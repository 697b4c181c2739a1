// Benchmark helpers: a running framework record on a virtual clock with the built-in kinds
// registered, and one instance of a kind drawing on a surface of the asked size.
#pragma once

#include <cstdint>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "modules/builtin_kinds.h"
#include "platform/clock.h"
#include "platform/surface/draw_context.h"
#include "platform/surface/surface.h"

namespace vivix {

struct ModuleBench {
    Clock clock;
    Surface surface;
    DrawContext dc;
    Framework fw;
    ModuleInstance* m = nullptr;  // null when the kind is not built in

    // The clock at 1000 ms, a w x h surface, the randoms seeded by `seed`, one instance of `kind`.
    ModuleBench(int32_t kind, int32_t w, int32_t h, uint32_t seed) {
        initVirtualClock(clock, 1000);
        initSurface(surface, w, h);
        initDrawContext(dc, surface);
        fw.clock = &clock;
        fw.surfaceDc = &dc;
        fw.surfaceWidth = surface.width;
        fw.surfaceHeight = surface.height;
        fw.running = true;
        seedRandom(fw, seed);
        registerBuiltinKinds(fw);
        m = addModuleInstance(fw, kind);
    }
    // Closes the instance when it was started and frees every list.
    ~ModuleBench() {
        if (m != nullptr && m->state != nullptr)
            m->entries.DoClose(m);
        freeAllModuleLists(fw);
    }
    ModuleBench(const ModuleBench&) = delete;
    ModuleBench& operator=(const ModuleBench&) = delete;

    // DoPreInitialize and DoInitialize, as the saver's drawing start calls them.
    void start() {
        m->entries.DoPreInitialize(m);
        m->entries.DoInitialize(m);
    }
};

}  // namespace vivix
