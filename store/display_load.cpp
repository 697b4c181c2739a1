/*
 * Holds the common frame of a display load: the palette is held and the name set at the start, and
 * at the end the sound sources are checked and the palette released. In between, the helpers reset
 * the palette, bind plug-ins and free other kinds. The palette functions work on the engine's
 * settings when there is an engine and on the store's spare settings otherwise, so a store without
 * one can still load and save a display.
 */
#include "store/display_load.h"

#include <cstring>
#include <string>
#include <thread>

#include "framework/control_source.h"
#include "framework/module_lists.h"
#include "framework/sound_sync.h"
#include "palette/palette_engine.h"
#include "platform/fixed_text.h"
#include "store/saved_displays.h"

namespace vivix {

PaletteSettings& storePalette(Store& store) {
    if (store.framework != nullptr && store.framework->palette != nullptr) {
        return store.framework->palette->settings;
    }
    return store.sparePalette;
}

void setDisplayName(Store& store, std::string_view name) {
    // The name is cut to 255 bytes, and the sound block gets this cut name, so the two agree.
    store.display.name = std::string(name.substr(0, 255));
    if (store.framework != nullptr && store.framework->soundBlock != nullptr) {
        setBlockText(store.framework->soundBlock->displayName,
                     sizeof store.framework->soundBlock->displayName, store.display.name);
    }
}

void beginDisplayLoad(Store& store, std::string_view name) {
    if (store.framework != nullptr && store.framework->palette != nullptr) {
        holdPalette(*store.framework->palette);
    }
    std::this_thread::yield();
    setDisplayName(store, name);
}

void endDisplayLoad(Store& store, bool complete) {
    // The source check runs before the release, while the palette is still held.
    if (complete && store.framework != nullptr) {
        fallBackSoundSources(*store.framework, paletteSources(storePalette(store)));
    }
    if (store.framework != nullptr && store.framework->palette != nullptr) {
        releasePalette(*store.framework->palette);
    }
}

void resetStorePalette(Store& store) {
    if (store.framework != nullptr && store.framework->palette != nullptr) {
        resetPaletteSettings(*store.framework->palette);
    } else {
        resetPaletteControls(store.sparePalette);
    }
}

bool bindPluginLibrary(Store& store, ModuleInstance& instance) {
    Framework& fw = *store.framework;
    // A missing hook and a hook that fails take the same way out.
    if (store.hooks.loadPluginLibrary != nullptr && store.hooks.loadPluginLibrary(store, instance)) {
        return true;
    }
    // The original left the unbound instance in the list, where the frame loop would call its
    // missing entry functions (see docs/DEVIATIONS.md, "Plug-ins that fail to bind").
    const std::string name = fixedText(instance.name, sizeof instance.name);
    // The removal goes by the copied name; after it the caller's reference must not be used. The
    // active flag is then set again, as this may have been the last plug-in.
    removeModuleInstance(fw, name.c_str());
    fw.kindActive[kModulePlugIn] = fw.moduleLists[kModulePlugIn] != nullptr ? 1 : 0;
    return false;
}

void freeOtherKinds(Store& store, int32_t keep) {
    for (int32_t k = 0; k < kModuleKindCount; ++k) {
        if (k != keep) {
            freeModuleList(*store.framework, k);
        }
    }
}

int32_t wrappingMul(int32_t a, int32_t b) {
    // 65536 * 65536 gives 0.
    return int32_t(uint32_t(a) * uint32_t(b));
}

int32_t wrappingAdd(int32_t a, int32_t b) {
    // 2147483647 + 1 gives -2147483648.
    return int32_t(uint32_t(a) + uint32_t(b));
}

}  // namespace vivix
