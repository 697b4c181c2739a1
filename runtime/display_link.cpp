#include "runtime/display_link.h"

#include <algorithm>

#include "framework/module_lists.h"
#include "palette/palette_engine.h"
#include "runtime/saver_runtime.h"
#include "store/display_file.h"
#include "store/saved_displays.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"

namespace vivix {

namespace {

bool anyKindActive(const SaverRuntime& rt) {
    for (int k = 0; k < kModuleKindCount; ++k)
        if (rt.fw.kindActive[size_t(k)] != 0 && rt.fw.moduleLists[size_t(k)] != nullptr)
            return true;
    return false;
}

// The last resort when nothing stored can be played (no registry, or no saved display loads):
// the default single-module display of the fallback kind, not saved anywhere (see
// docs/DEVIATIONS.md, "Saver with nothing to play").
bool playFallbackDisplay(SaverRuntime& rt) {
    const int32_t kind = rt.options.fallbackKind;
    if (!isBuiltinKindAvailable(rt.fw, kind))
        return false;
    freeAllModuleLists(rt.fw);
    if (addModuleInstance(rt.fw, kind) == nullptr)
        return false;
    setRunningDisplayName(rt, std::string("[D] ") + moduleKindName(kind));
    rt.store.display.clearFirst = 1;
    return true;
}

// The saver settings the peer and the control sources read from the block. With a settings key
// the saved SlowCPU and AutoGain reach the block; without one the 1s stand (see
// docs/DEVIATIONS.md, "SlowCPU and AutoGain").
void publishSoundSettings(SaverRuntime& rt) {
    SoundSyncBlock& b = *rt.block;
    b.paletteSoundEnabled = 1;
    b.moduleSoundEnabled = 1;
    const bool haveKey = rt.store.registry != nullptr &&
                         (rt.store.settingsKeyExisted || rt.store.firstStartPrepared);
    b.slowCpu = haveKey ? uint32_t(rt.settings.lowerResolution != 0) : 1u;
    b.autoGain = haveKey ? uint32_t(rt.settings.autoGain != 0) : 1u;
}

}  // namespace

void noteSettingsKey(SaverRuntime& rt) {
    if (rt.store.registry != nullptr)
        initSettingsKey(rt.store);
}

void readRuntimeSettings(SaverRuntime& rt) {
    if (rt.store.registry != nullptr)
        readSaverSettings(rt.store);
    publishSoundSettings(rt);
}

bool loadActiveDisplay(SaverRuntime& rt) {
    SoundSyncBlock& b = *rt.block;
    b.slowCpu = 1;
    b.paletteSoundEnabled = 1;
    b.moduleSoundEnabled = 1;
    b.autoGain = 1;
    if (!rt.options.renderDisplay.empty()) {
        // A --render run of a saved display plays that display alone.
        const Result loaded = readDisplayFile(rt.store, rt.options.renderDisplay);
        if (loaded && anyKindActive(rt))
            return true;
        rt.startError = "the display \"" + rt.options.renderDisplay + "\" cannot be played" +
                        (loaded ? std::string() : ": " + loaded.reason);
        return false;
    }
    if (rt.store.registry != nullptr) {
        // The process start defaults, then (with a settings key, which a first start without
        // setup prepares) the default displays, the active display or its fallbacks, and the
        // settings read again.
        prepareFirstStart(rt.store);
    } else {
        setProcessStartDefaults(rt.store.settings);
    }
    publishSoundSettings(rt);
    if (anyKindActive(rt))
        return true;
    return playFallbackDisplay(rt);
}

bool loadNamedDisplay(SaverRuntime& rt, const std::string& name) {
    return rt.store.registry != nullptr && loadDisplay(rt.store, name) != 0;
}

bool loadKindDisplay(SaverRuntime& rt, int32_t kind, const std::vector<ControlSetting>& sets,
                     std::string& error) {
    if (!isBuiltinKindAvailable(rt.fw, kind)) {
        error = std::string("no built-in kind \"") + moduleKindName(kind) + "\"";
        return false;
    }
    freeAllModuleLists(rt.fw);
    ModuleInstance* m = addModuleInstance(rt.fw, kind);
    if (m == nullptr) {
        error = "cannot create the instance";
        return false;
    }
    for (const ControlSetting& set : sets) {
        int slot = -1;
        for (int i = 0; i < kControlSlotCount && slot < 0; ++i)
            if (m->declared[i] != 0 && set.first == m->controlName[i])
                slot = i;
        if (slot < 0) {
            error = std::string(moduleKindName(kind)) + " has no control \"" + set.first + "\"";
            return false;
        }
        // A value given by hand is fixed: it is not re-rolled or driven.
        m->value[slot] = set.second;
        m->source[slot] = 0;
    }
    const std::string& path = rt.options.renderPath;
    path.copy(m->path, sizeof m->path - 1);
    m->path[std::min(path.size(), sizeof m->path - 1)] = '\0';
    setRunningDisplayName(rt, moduleKindName(kind));
    rt.store.display.clearFirst = 1;
    return true;
}

std::string saveCaptureDisplay(SaverRuntime& rt, bool withShownColours) {
    if (rt.store.registry == nullptr)
        return "";
    CustomColor shown[kPaletteEntryCount];
    PaletteEngine* engine = rt.fw.palette;
    if (withShownColours && engine != nullptr) {
        holdPalette(*engine);
        for (int i = 0; i < kPaletteEntryCount; ++i) {
            const PaletteEntry& e = engine->outputPalette.entries[size_t(i)];
            shown[i] = CustomColor{e.red, e.green, e.blue, 1};
        }
        releasePalette(*engine);
    }
    return saveCaptureDisplay(rt.store, withShownColours && engine != nullptr ? shown : nullptr);
}

void setRunningDisplayName(SaverRuntime& rt, const std::string& name) {
    setDisplayName(rt.store, name);
}

}  // namespace vivix
