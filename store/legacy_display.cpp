/*
 * Rebuilds the running display from the registry values below one legacy key. loadLegacyDisplay
 * brackets the work with beginDisplayLoad and endDisplayLoad: readModules fills the module lists,
 * readPalette the palette, and ClearFirst comes last. The readers rely on one rule: a field holds
 * its fallback before readNumber runs, and readNumber overwrites it only when the value exists, so
 * a key with values missing still loads. A plug-in library that cannot be bound ends the load
 * before the palette is touched.
 */
#include "store/legacy_display.h"

#include <array>
#include <cstring>

#include "framework/controls.h"
#include "framework/module_lists.h"
#include "framework/random.h"
#include "platform/fixed_text.h"
#include "store/display_load.h"
#include "store/sequence_store.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

// A 4-byte value of any type into `field`; a missing value leaves it.
void readNumber(Registry& reg, const RegKey& key, const std::string& name, int32_t& field) {
    uint32_t v = 0;
    if (regGetDword(reg, key, name, v) == kRegOk) {
        // The 32 bits are taken as signed, so a stored 0xFFFFFFFF becomes -1.
        field = int32_t(v);
    }
}

// A string value of at most 260 bytes into a 260-byte field; missing: empty.
void readPathValue(Registry& reg, const RegKey& key, const char* name, char* field) {
    // One byte larger than the query may fill, so a value of the full 260 bytes without a
    // terminator still ends in zero.
    char text[kModulePathSize + 1] = {};
    uint32_t size = kModulePathSize;
    if (regQueryValue(reg, key, name, nullptr, text, &size) != kRegOk) {
        text[0] = 0;
    }
    setFixedText(field, kModulePathSize, text);
}

// One instance's slots from its kind key; a missing value takes the slot's fallback.
void readSlots(Registry& reg, const RegKey& key, ModuleInstance& m) {
    for (int s = 0; s < kControlSlotCount; ++s) {
        if (m.declared[s] == 0) {
            continue;
        }
        // The defaults go in before the registry is asked, because readNumber leaves a field alone
        // when its value is missing.
        m.value[s] = m.defaultValue[s];
        m.rangeLo[s] = m.minimum[s];
        m.rangeHi[s] = m.maximum[s];
        m.source[s] = m.defaultSource[s];
        m.sense[s] = m.defaultSense[s];
        // A negative store index means the slot has no stored values, so it keeps the defaults
        // just set.
        if (m.storeIndex[s] < 0) {
            continue;
        }
        const std::string n = std::to_string(m.storeIndex[s]);
        readNumber(reg, key, "Control" + n, m.value[s]);
        readNumber(reg, key, "RangeLo" + n, m.rangeLo[s]);
        readNumber(reg, key, "RangeHi" + n, m.rangeHi[s]);
        readNumber(reg, key, "Check" + n, m.source[s]);
        readNumber(reg, key, "Sense" + n, m.sense[s]);
    }
}

// The module kind keys. False when a PlugIn library could not be bound.
bool readModules(Store& store, const RegKey& display, bool& found) {
    Framework& fw = *store.framework;
    Registry& reg = *store.registry;
    const RegKey modules = regSubKey(display, "Modules");
    bool opened = false;
    for (int32_t k = 0; k < kModuleKindCount; ++k) {
        RegKey key;
        if (regOpenKey(reg, modules, moduleKindName(k), &key) != kRegOk) {
            fw.kindActive[k] = 0;
            continue;
        }
        // The old instances are freed only when the first kind key opens, and only once, so that
        // later kinds do not free the instances added before them.
        if (!opened) {
            freeAllModuleLists(fw);
            opened = true;
        }
        ModuleInstance* m = addModuleInstance(fw, k);
        if (m == nullptr) {
            fw.kindActive[k] = fw.moduleLists[k] != nullptr ? 1 : 0;
            continue;  // a kind this build cannot create does not count as found
        }
        found = true;
        if (k == kModuleSequencer) {
            readSequenceLegacy(store, key);
            freeOtherKinds(store, k);
            break;  // a Sequencer display holds the Sequencer alone
        }
        readPathValue(reg, key, "Path", m->path);
        readPathValue(reg, key, "PluginPath", m->pluginPath);
        // Both paths are already in the instance when the library is bound. A failure leaves the
        // loop at once, and the kinds after this one are not read.
        if (k == kModulePlugIn && !bindPluginLibrary(store, *m)) {
            return false;
        }
        readSlots(reg, key, *m);
        // Runs after readSlots, which takes the stored numbers unchecked.
        clampControlRanges(*m);
    }
    return true;
}

// The five values of one palette control: no suffix, "RangeLo", "RangeHi", "Sense", "Source".
void readPaletteControl(Registry& reg, const RegKey& key, const std::string& base,
                        PaletteControl& pc) {
    readNumber(reg, key, base, pc.value);
    readNumber(reg, key, base + "RangeLo", pc.rangeLo);
    readNumber(reg, key, base + "RangeHi", pc.rangeHi);
    readNumber(reg, key, base + "Sense", pc.sense);
    readNumber(reg, key, base + "Source", pc.source);
}

// Conversion of an older palette layout, marked by the value "Shifted".
void convertShifted(Store& store, const RegKey& key, int32_t shifted, PaletteSettings& p) {
    Registry& reg = *store.registry;
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        auto& controls = p.controls[c];
        const std::string prefix = kPaletteChannelPrefix[c];
        if (shifted != 0) {
            // With draws of 5 and 4 the magnitude is 1 + 5 % 3 = 3 and the sign is 1, so rangeLo
            // becomes 3. The magnitude starts at 1 so that non-negative draws cannot give a
            // direction of 0.
            const int32_t magnitude = 1 + nextRandom(*store.framework) % 3;
            const int32_t sign = nextRandom(*store.framework) % 2 != 0 ? -1 : 1;
            controls[kPaletteDirection].rangeLo = sign * magnitude;
        }
        PaletteControl& density = controls[kPaletteDensity];
        // In the older layout the density's source field held the density itself. It must be
        // copied into the range before source is overwritten: a stored 7 gives the range 7 to 11
        // and source 1.
        density.rangeLo = density.source;
        density.rangeHi = wrappingAdd(density.source, 4);
        density.source = 1;
        int32_t oldSource = 0;
        readNumber(reg, key, prefix + "Source", oldSource);
        // Below 2, or with the value missing, the scale control stays as readPalette filled it.
        if (oldSource >= 2) {
            PaletteControl& scale = controls[kPaletteScale];
            readNumber(reg, key, prefix + "Source", scale.source);
            readNumber(reg, key, prefix + "Scale", scale.value);
            readNumber(reg, key, prefix + "ScaleLo", scale.rangeLo);
            readNumber(reg, key, prefix + "ScaleHi", scale.rangeHi);
            readNumber(reg, key, prefix + "Sense", scale.sense);
        }
        // The factor applies to the value already read, so this may run only once per load: a
        // stored 5 becomes 15.
        controls[kPaletteRampDecay].rangeLo = wrappingMul(controls[kPaletteRampDecay].rangeLo, 3);
        int32_t together = 0;
        readNumber(reg, key, "Together", together);
        // A nonzero "Together" gives every channel the shared effect, replacing the channel's own
        // "Effect" that readPalette read earlier.
        if (together != 0) {
            readNumber(reg, key, "AllEffect", p.effect[c]);
        }
    }
}

// Resets the palette first, so a display without a "Palette" key ends with the reset controls and
// not those of the display shown before. The order of the reads matters: the shared effect, then
// each channel's own values, then the conversion.
void readPalette(Store& store, const RegKey& display) {
    Registry& reg = *store.registry;
    resetStorePalette(store);
    RegKey key;
    if (regOpenKey(reg, display, "Palette", &key) != kRegOk) {
        return;
    }
    PaletteSettings& p = storePalette(store);
    int32_t all = p.allEffect;
    uint32_t v = 0;
    if (regGetDword(reg, key, "AllEffect", v) == kRegOk) {
        all = int32_t(v);
        p.allEffect = all;
        // Sets all three channels; a channel with its own "Effect" value overrides this in the
        // loop below.
        p.effect = {all, all, all};
    }
    // A shorter value covers only its first entries; the others keep their colours.
    std::array<uint8_t, kPaletteEntryCount * 3> custom{};
    // Goes in as the buffer's capacity and comes back as the number of bytes read, which bounds
    // the loop: 10 bytes give three colours and the last byte is ignored.
    uint32_t size = uint32_t(custom.size());
    if (regQueryValue(reg, key, "Custom", nullptr, custom.data(), &size) == kRegOk) {
        for (uint32_t i = 0; i < size / 3; ++i) {
            p.custom[i] = CustomColor{custom[3 * i], custom[3 * i + 1], custom[3 * i + 2], 1};
        }
    }
    for (int c = 0; c < kPaletteChannelCount; ++c) {
        for (int k = 0; k < kPaletteControlCount; ++k) {
            const std::string stored = kPaletteControlSpecs[k].storedName;
            // All three channels read CycleRate without a channel prefix.
            const std::string base =
                k == kPaletteCycleRate ? stored : kPaletteChannelPrefix[c] + stored;
            readPaletteControl(reg, key, base, p.controls[c][k]);
        }
        readNumber(reg, key, std::string(kPaletteChannelPrefix[c]) + "Effect", p.effect[c]);
    }
    uint32_t shifted = 0;
    // The presence of the value selects the conversion, even when it is 0; a nonzero value also
    // draws new directions. It has to come last because it rewrites controls read above.
    if (regGetDword(reg, key, "Shifted", shifted) == kRegOk) {
        convertShifted(store, key, int32_t(shifted), p);
    }
}

}  // namespace

std::string legacyDisplayPath(const Store& store, std::string_view name) {
    return settingsKeyPath(store) + "\\" + kLegacySavedSubkey + "\\" + std::string(name);
}

int32_t loadLegacyDisplay(Store& store, std::string_view name) {
    if (store.framework == nullptr || store.registry == nullptr || name.empty()) {
        return 0;
    }
    Registry& reg = *store.registry;
    beginDisplayLoad(store, name);
    const RegKey display = regSubKey(RegKey(RegRoot::CurrentUser), legacyDisplayPath(store, name));
    bool found = false;
    if (!readModules(store, display, found)) {
        // Every path after beginDisplayLoad must reach endDisplayLoad, this failure included.
        endDisplayLoad(store, false);
        return 0;
    }
    readPalette(store, display);
    // The fallback for a display that has no "ClearFirst" value.
    store.display.clearFirst = 1;
    if (regKeyExists(reg, display)) {
        readNumber(reg, display, "ClearFirst", store.display.clearFirst);
    }
    endDisplayLoad(store, true);
    // Tells whether a module instance was created; a palette alone still gives 0.
    return found ? 1 : 0;
}

void deleteLegacyDisplay(Store& store, std::string_view name) {
    // An empty name would give a path ending in "Saved\", which names no single display, so
    // nothing is deleted.
    if (store.registry != nullptr && !name.empty()) {
        deleteKeyTree(*store.registry, RegRoot::CurrentUser, legacyDisplayPath(store, name));
    }
}

}  // namespace vivix
