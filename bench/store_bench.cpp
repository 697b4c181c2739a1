// Cost of loading and saving a display file: four Bezier instances with changed controls and a
// custom palette (the largest file a display normally makes).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/framework.h"
#include "framework/module_lists.h"
#include "modules/builtin_kinds.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

// Times the loading and saving of one display in a throwaway store. Each benchmark builds its own
// BenchStore, whose constructor opens a registry in a fresh temporary directory, fills a framework
// with module instances and a palette engine, and saves the lot as "Bench". Both loops therefore
// start with that display already stored, and the destructor releases the framework's modules and
// the engine before it deletes the directory.
struct BenchStore {
    std::string root;
    Registry registry;
    Clock clock;
    Framework fw;
    PaletteEngine* engine = nullptr;
    Store store;

    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vivix-bench-XXXXXX");
        // mkdtemp writes the directory's final name over the X's in the buffer itself, so the path
        // has to be a modifiable string.
        root = mkdtemp(pattern.data());
        openRegistry(registry, root + "/registry.sqlite");
        initVirtualClock(clock, 1000);
        fw.clock = &clock;
        registerBuiltinKinds(fw);
        engine = createPaletteEngine(fw, clock, nullptr);
        store.registry = &registry;
        store.framework = &fw;
        initSettingsKey(store);
        writeSettingsString(store, "VivixSav", root);
        for (int i = 0; i < 4; ++i) {
            if (ModuleInstance* m = addModuleInstance(fw, kModuleBezier)) {
                for (int s = 0; s < kControlSlotCount; ++s) {
                    // One past the default, so that no slot is left with the source it started
                    // with.
                    m->source[s] = m->defaultSource[s] + 1;
                }
            }
        }
        engine->settings.effect = {kEffectCustom, kEffectFade, kEffectRamp};
        saveDisplay(store, "Bench");
    }
    ~BenchStore() {
        freeAllModuleLists(fw);
        destroyPaletteEngine(engine);
        std::error_code ignored;
        // The error_code form reports a failed removal without throwing a filesystem error out of
        // the destructor.
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_LoadDisplay(benchmark::State& state) {
    BenchStore b;
    // An untimed trial load, so that a display that cannot be read is reported instead of timing
    // failed loads.
    if (loadDisplay(b.store, "Bench") != 1) {
        state.SkipWithError("the display did not load");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadDisplay(b.store, "Bench"));
    }
}
BENCHMARK(BM_LoadDisplay)->Unit(benchmark::kMillisecond);

void BM_SaveDisplay(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(saveDisplay(b.store, "Bench"));
    }
}
BENCHMARK(BM_SaveDisplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vivix
