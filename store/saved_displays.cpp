#include "store/saved_displays.h"

#include "framework/module_lists.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "store/display_file.h"
#include "store/display_load.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

constexpr const char* kDisplaySearch = "*.VVX";

bool kindCreatable(const Store& store, int32_t kind) {
    return store.framework != nullptr &&
           (isBuiltinKindAvailable(*store.framework, kind) || kind == kModuleSequencer);
}

bool anyKindActive(const Store& store) {
    for (uint32_t active : store.framework->kindActive) {
        if (active != 0) {
            return true;
        }
    }
    return false;
}

std::string readActive(Store& store) {
    std::string active;
    readSettingsString(store, "Active", active);
    return active;
}

}  // namespace

std::string storedDisplaysFolder(Store& store) {
    std::string folder;
    if (readSettingsString(store, "VivixSav", folder) && !folder.empty()) {
        return folder;
    }
    // Setup stored the folder; without it the user's data folder holds the displays (see
    // docs/DEVIATIONS.md, "Saved-displays folder").
    return joinPath(dataHome(), "vivix/Saved Displays");
}

std::string savedDisplaysFolder(Store& store) {
    std::string folder;
    if (readSettingsString(store, "VivixSav", folder) && !folder.empty()) {
        return folder;
    }
    folder = storedDisplaysFolder(store);
    makeFolders(folder);
    writeSettingsString(store, "VivixSav", folder);
    return folder;
}

std::string displayFilePath(Store& store, std::string_view name) {
    // The name is made safe here as the writer makes it, so a name from outside (a sequence item,
    // "Active") always names a file inside the folder (see docs/DEVIATIONS.md, "Display names").
    return joinPath(savedDisplaysFolder(store), makeSafeDisplayName(name) + kDisplayFileExtension);
}

int32_t loadDisplay(Store& store, std::string_view name) {
    return readDisplayFile(store, name).ok() ? 1 : 0;
}

Result saveDisplay(Store& store, std::string_view name) {
    std::string safe(name);
    return writeDisplayFile(store, safe, savedDisplaysFolder(store));
}

Result saveDisplayKeepingActive(Store& store, std::string_view name) {
    const std::string active = readActive(store);
    Result saved = saveDisplay(store, name);
    writeSettingsString(store, "Active", active);
    return saved;
}

bool deleteDisplay(Store& store, std::string_view name) {
    return deleteFileClearingAttributes(displayFilePath(store, name));
}

uint32_t countDisplays(Store& store) {
    return uint32_t(findFiles(savedDisplaysFolder(store), kDisplaySearch, FindKind::files).size());
}

std::vector<std::string> listDisplayNames(Store& store) {
    std::vector<std::string> names;
    for (std::string& file :
         findFiles(savedDisplaysFolder(store), kDisplaySearch, FindKind::files)) {
        file.resize(file.size() - 4);
        names.push_back(std::move(file));
    }
    return names;
}

bool createDefaultDisplay(Store& store, int32_t kind, std::string_view name) {
    if (!kindCreatable(store, kind)) {
        return false;
    }
    Framework& fw = *store.framework;
    freeAllModuleLists(fw);
    if (addModuleInstance(fw, kind) == nullptr) {
        fw.kindActive[size_t(kind)] = 0;
        return false;
    }
    if (fw.palette != nullptr) {
        // The palette thread may be running (the configuration program's "Set to Random Play").
        beginDisplayLoad(store, name);
        resetStorePalette(store);
        endDisplayLoad(store, false);
    } else {
        resetStorePalette(store);
        setDisplayName(store, name);
    }
    // The old file is replaced whole by the save; deleting it first would only open a window in
    // which neither exists.
    return saveDisplay(store, name).ok();
}

void startDisplays(Store& store) {
    setProcessStartDefaults(store.settings);
    if ((!store.settingsKeyExisted && !store.firstStartPrepared) || store.framework == nullptr) {
        return;
    }
    const std::string folder = savedDisplaysFolder(store);
    // Half-written saves of writers that were killed.
    removeStaleTemporaries(folder);

    if (countDisplays(store) == 0) {
        // Creating the defaults saves each of them; "Active" stays as it was.
        const std::string active = readActive(store);
        for (int32_t k = kModuleBezier; k <= kModuleCube; ++k) {
            // Only kinds whose module is in this build get their default display.
            if (kindCreatable(store, k)) {
                createDefaultDisplay(store, k, std::string("[D] ") + moduleKindName(k));
            }
        }
        if (kindCreatable(store, kModuleRandom)) {
            createDefaultDisplay(store, kModuleRandom, kRandomDisplayName);
        }
        writeSettingsString(store, "Active", active);
    }

    std::string active = readActive(store);
    if (active.size() > 127) {
        active.resize(127);  // read with 128 bytes
    }
    if (loadDisplay(store, active) == 0) {
        const bool loaded = loadDisplay(store, kRandomDisplayName) != 0;
        writeSettingsString(store, "Active", kRandomDisplayName);
        if (!loaded && !kindCreatable(store, kModuleRandom)) {
            // Without the Random module there is no random fallback display yet: play the first
            // saved display that loads instead (see docs/DEVIATIONS.md, "First start").
            for (const std::string& name : listDisplayNames(store)) {
                if (loadDisplay(store, name) != 0) {
                    writeSettingsString(store, "Active", name);
                    break;
                }
            }
        }
    }

    readSaverSettings(store);

    if (!anyKindActive(store) && kindCreatable(store, kModuleRandom)) {
        if (addModuleInstance(*store.framework, kModuleRandom) != nullptr) {
            saveDisplay(store, kRandomDisplayName);
        }
    }
}

void prepareFirstStart(Store& store) {
    if (!store.settingsKeyExisted && !store.firstStartPrepared) {
        // Setup's per-user part that concerns the store, for an installation by a package, where
        // setup never ran for this user (see docs/DEVIATIONS.md, "First start").
        std::string folder;
        if (!readSettingsString(store, "VivixSav", folder) || folder.empty() ||
            !makeFolders(folder)) {
            folder = joinPath(dataHome(), "vivix/Saved Displays");
            makeFolders(folder);
            writeSettingsString(store, "VivixSav", folder);
        }
        writeSettingsNumber(store, "HomingRate", 10, kRegDword);
        store.firstStartPrepared = true;
    }
    startDisplays(store);
}

std::string nextCaptureName(Store& store) {
    for (int32_t n = 0; n < INT32_MAX; ++n) {
        std::string name = "Capture #" + std::to_string(n);
        if (!fileExists(displayFilePath(store, name))) {
            return name;
        }
    }
    return {};
}

std::string saveCaptureDisplay(Store& store, const CustomColor* shownColors) {
    std::string name = nextCaptureName(store);
    if (name.empty()) {
        return name;
    }
    store.captureColors = shownColors;
    const bool saved = saveDisplayKeepingActive(store, name).ok();
    store.captureColors = nullptr;
    return saved ? name : std::string();
}

}  // namespace vivix
