/*
 * Moves displays between the saved-displays folder and files the user picks, and runs a trial of
 * the running display. Questions and list updates go through the callbacks in DisplayDialogs; a
 * missing one counts as cancelled, as "no" or as nothing to do. An import makes the name safe,
 * asks before replacing, copies or converts the file, loads it and lists it, so the imported
 * display is also the running one afterwards. beginTestRun and endTestRun form a pair that share
 * the kept "Active" name in the store.
 */
#include "store/display_transfer.h"

#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/process.h"
#include "store/display_file.h"
#include "store/display_load.h"
#include "store/legacy_display.h"
#include "store/old_display_file.h"
#include "store/saved_displays.h"
#include "store/settings_key.h"

namespace vivix {
namespace {

// "a.VVX" gives ".", "/a.VVX" gives "/" and "/x/a.VVX" gives "/x".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without its extension (the part from the last '.' on).
std::string baseNameOf(const std::string& path) {
    std::string name = fileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "My.Show.VVX" gives "My.Show". A dot in first place is kept,
    // so ".VVX" does not become an empty name.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// Compares the texts after dropping one trailing slash each, without looking at the disk: a
// relative and an absolute path to one folder count as different.
bool sameFolder(std::string a, std::string b) {
    if (a.size() > 1 && a.back() == '/') {
        a.pop_back();
    }
    if (b.size() > 1 && b.back() == '/') {
        b.pop_back();
    }
    return sameAsciiNoCase(a, b);
}

// Without the callback a name counts as not listed, so addListed still tries to add it.
bool listed(const DisplayDialogs& d, const std::string& name) {
    return d.isInDisplayList != nullptr && d.isInDisplayList(d.context, name);
}

void addListed(const DisplayDialogs& d, const std::string& name) {
    if (!listed(d, name) && d.addToDisplayLists != nullptr) {
        d.addToDisplayLists(d.context, name);
    }
}

bool startTestSaver(Store& store) {
    // The hook, when set, replaces the start of a second process altogether, and its answer is the
    // result.
    if (store.hooks.startTestSaver != nullptr) {
        return store.hooks.startTestSaver(store);
    }
    if (!startSelf({"/S"}, store.testRunProcess)) {
        return false;
    }
    waitForIdle(store.testRunProcess, 1000, [] { return false; });
    return true;
}

}  // namespace

bool exportDisplay(Store& store, const DisplayDialogs& dialogs, const std::string& name) {
    if (dialogs.chooseSaveFile == nullptr) {
        return false;
    }
    const std::string savedFolder = savedDisplaysFolder(store);
    SaveFileRequest request;
    request.folder = savedFolder;
    request.fileName = name + kDisplayFileExtension;
    request.filters = {{"*.VVX", "*.VVX"}, {"All files (*.*)", "*.*"}};
    request.defaultExtension = "VVX";
    request.confirmOverwrite = true;
    std::string chosen;
    if (!dialogs.chooseSaveFile(dialogs.context, request, chosen) || chosen.empty()) {
        return false;
    }
    // The chosen extension is dropped and ".VVX" put in its place, so "demo.txt" is written as
    // "demo.VVX".
    std::string exported = baseNameOf(chosen);
    const std::string folder = folderOf(chosen);
    // The file written is the one the safe name gives, which need not be the file the dialog
    // showed (a name with characters made safe, another case of the extension); the question
    // about replacing a file is asked here, about that file (see docs/DEVIATIONS.md, "Save As").
    const std::string target =
        joinPath(folder, makeSafeDisplayName(exported) + kDisplayFileExtension);
    if (request.confirmOverwrite && fileExists(target)) {
        const std::string text =
            fileNameOf(target) + " already exists.\nDo you want to replace it?";
        if (dialogs.askYesNo == nullptr ||
            !dialogs.askYesNo(dialogs.context, text, "Confirm Save As")) {
            return false;
        }
    }
    if (!writeDisplayFile(store, exported, folder)) {
        return false;
    }
    // writeDisplayFile has made exported safe by now, so the list gets the name the file really
    // has. A display saved elsewhere is not listed.
    if (sameFolder(folder, savedFolder)) {
        addListed(dialogs, exported);
    }
    return true;
}

int32_t importDisplayFile(Store& store, const DisplayDialogs& dialogs, const std::string& path,
                          std::string& name) {
    // The caller gets the safe name even when the import is then refused or fails.
    name = makeSafeDisplayName(baseNameOf(path));
    const std::string target = displayFilePath(store, name);
    if (fileExists(target)) {
        const std::string text = "This will overwrite your existing settings for \"" + name +
                                 "\"\n\nDo you wish to proceed?";
        if (dialogs.askYesNo == nullptr ||
            !dialogs.askYesNo(dialogs.context, text, "Settings by this name already exist!")) {
            return 0;
        }
    }
    // Zero means the file is not in the old binary format, and it is copied as it stands.
    if (isOldDisplayFile(path) == 0) {
        const bool copied = copyFile(path, target, false);
        loadDisplay(store, name);
        if (!copied) {
            return 0;
        }
    } else {
        if (importOldDisplayFile(store, name, path) == 0) {
            return 0;
        }
        // saveDisplay writes the running display, so the converted one must be loaded before it.
        // The legacy entry is only a stop on the way and goes once it has been loaded.
        loadLegacyDisplay(store, name);
        deleteLegacyDisplay(store, name);
        saveDisplay(store, name);
    }
    addListed(dialogs, name);
    return 1;
}

int32_t importDisplayFiles(Store& store, const DisplayDialogs& dialogs,
                           std::vector<std::string>* imported) {
    if (dialogs.chooseOpenFiles == nullptr) {
        return 0;
    }
    OpenFilesRequest request;
    request.initialPath = joinPath(savedDisplaysFolder(store), "*.VVX");
    request.filters = {{"*.VVX", "*.VVX"}};
    std::vector<std::string> paths;
    // Leaves before the wait cursor is set; past this point nothing returns until it has been put
    // back.
    if (!dialogs.chooseOpenFiles(dialogs.context, request, paths) || paths.empty()) {
        return 0;
    }
    if (dialogs.setWaitCursor != nullptr) {
        dialogs.setWaitCursor(dialogs.context, true);
    }
    int32_t any = 0;
    for (const std::string& path : paths) {
        // A path that is gone or is a folder is passed over, and the rest still get their turn.
        // The result is 1 as soon as one file was imported.
        if (!fileExists(path) || isFolder(path)) {
            continue;
        }
        std::string name;
        if (importDisplayFile(store, dialogs, path, name) != 0) {
            any = 1;
            if (imported != nullptr) {
                imported->push_back(name);
            }
        }
    }
    if (dialogs.setWaitCursor != nullptr) {
        dialogs.setWaitCursor(dialogs.context, false);
    }
    return any;
}

void beginTestRun(Store& store) {
    // Set before the saver is started, so endTestRun tidies up even when the start fails.
    store.testRunActive = true;
    // Read before the save, which may itself change "Active".
    readSettingsString(store, "Active", store.testRunKeptActive);
    saveDisplay(store, kTestingDisplayName);
    startTestSaver(store);
}

void endTestRun(Store& store, const DisplayDialogs* dialogs) {
    // Makes a second call harmless: without a run in progress the kept name is old and must not be
    // written over "Active".
    if (!store.testRunActive) {
        return;
    }
    store.testRunActive = false;
    deleteDisplay(store, kTestingDisplayName);
    // Comes after the deletion, so the kept name stands whatever the deletion did to "Active".
    writeSettingsString(store, "Active", store.testRunKeptActive);
    if (dialogs != nullptr && dialogs->refreshDisplayLists != nullptr) {
        dialogs->refreshDisplayLists(dialogs->context);
    }
}

}  // namespace vivix
