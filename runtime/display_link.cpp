#include "runtime/display_link.h"

#include <cstring>

#include "framework/module_lists.h"
#include "framework/sound_sync.h"
#include "runtime/saver_runtime.h"

namespace vivix {

namespace {

// The display played when nothing stored can be played: the default single-module display of
// the fallback kind (see docs/DEVIATIONS.md, "Saver with nothing stored").
bool playFallbackDisplay(SaverRuntime& rt) {
    const int32_t kind = rt.options.fallbackKind;
    if (!isBuiltinKindAvailable(rt.fw, kind))
        return false;
    freeAllModuleLists(rt.fw);
    if (addModuleInstance(rt.fw, kind) == nullptr)
        return false;
    setRunningDisplayName(rt, std::string("[D] ") + moduleKindName(kind));
    rt.clearFirst = true;
    return true;
}

bool anyKindActive(const SaverRuntime& rt) {
    for (int k = 0; k < kModuleKindCount; ++k)
        if (rt.fw.kindActive[size_t(k)] != 0 && rt.fw.moduleLists[size_t(k)] != nullptr)
            return true;
    return false;
}

// One 4-byte value under the settings key into `field`; a missing value, or one of another
// length, leaves the field as it was.
void readNumber(Registry& reg, const RegKey& key, const char* name, int32_t& field) {
    uint32_t v = 0;
    if (regGetDword(reg, key, name, v) == kRegOk)
        field = int32_t(v);
}

}  // namespace

void noteSettingsKey(SaverRuntime& rt) {
    rt.settingsKeyExisted =
        rt.options.registry != nullptr &&
        regKeyExists(*rt.options.registry, RegRoot::CurrentUser, kSettingsKeyPath);
}

void readRuntimeSettings(SaverRuntime& rt) {
    if (rt.options.registry == nullptr)
        return;
    Registry& reg = *rt.options.registry;
    RegKey key;
    if (regOpenKey(reg, RegRoot::CurrentUser, kSettingsKeyPath, &key) != kRegOk)
        return;
    RuntimeSettings& s = rt.settings;
    s.showTrackInfo = 0;
    s.autoRunSoundPeer = 0;
    s.titleSeconds = 0;
    s.homingRate = 10;
    s.lowerResolution = 1;
    s.autoGain = 1;
    readNumber(reg, key, "Priority", s.priorityClass);
    readNumber(reg, key, "SlowCPU", s.lowerResolution);
    readNumber(reg, key, "ShowInfo", s.showTrackInfo);
    readNumber(reg, key, "ShowName", s.titleSeconds);
    readNumber(reg, key, "AutoRun", s.autoRunSoundPeer);
    readNumber(reg, key, "AutoGain", s.autoGain);
    readNumber(reg, key, "BlankTimeout", s.blankTimeout);
    readNumber(reg, key, "CaptureScale", s.captureScale);
    readNumber(reg, key, "CaptureTile", s.captureTile);
    readNumber(reg, key, "HomingRate", s.homingRate);
    readNumber(reg, key, "DurationMod", s.durationMod);
    readNumber(reg, key, "DisableMouse", s.disableMouse);
    uint32_t speed = 0;
    s.speedStored = regGetDword(reg, key, "Speed", speed) == kRegOk;
    // Without a stored speed the processor speed class applies; 0 until setup measures one.
    s.speed = s.speedStored ? int32_t(speed) : 0;
}

bool loadActiveDisplay(SaverRuntime& rt) {
    SoundSyncBlock& b = *rt.block;
    b.slowCpu = 1;
    b.paletteSoundEnabled = 1;
    b.moduleSoundEnabled = 1;
    b.autoGain = 1;
    rt.settings.showTrackInfo = 0;
    rt.settings.titleSeconds = 0;
    rt.settings.autoRunSoundPeer = 0;
    rt.settings.homingRate = 1000;
    if (rt.settingsKeyExisted) {
        // Saved displays come with the display store; the settings are read again as after a
        // load.
        readRuntimeSettings(rt);
    }
    if (anyKindActive(rt))
        return true;
    return playFallbackDisplay(rt);
}

bool loadNamedDisplay(SaverRuntime&, const std::string&) {
    // Saved displays come with the display store: no name can be loaded yet.
    return false;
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
    setRunningDisplayName(rt, moduleKindName(kind));
    rt.clearFirst = true;
    return true;
}

std::string saveCaptureDisplay(SaverRuntime&) {
    // Saved displays come with the display store: the snapshot cannot be saved yet.
    return "";
}

void setRunningDisplayName(SaverRuntime& rt, const std::string& name) {
    std::snprintf(rt.displayName, sizeof rt.displayName, "%s", name.c_str());
    setBlockText(rt.block->displayName, sizeof rt.block->displayName, name);
}

}  // namespace vivix
