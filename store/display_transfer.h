// Export and import of display files, behind a small interface to the configuration program's
// dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace vivix {

// A file filter: the text shown and the pattern.
using FileFilter = std::pair<std::string, std::string>;

struct SaveFileRequest {
    std::string folder;    // where the dialog starts
    std::string fileName;  // the file name it proposes
    std::vector<FileFilter> filters;
    std::string defaultExtension;  // added when the user types none
    // exportDisplay asks before it replaces a file ("Confirm Save As"), about the file it really
    // writes (the safe name's); the dialog itself must not ask.
    bool confirmOverwrite = true;
};

struct OpenFilesRequest {
    std::string initialPath;  // "<folder>/*.VVX"
    std::vector<FileFilter> filters;
    bool multiple = true;
    bool mustExist = true;
};

// The dialogs, supplied by the configuration program; `context` is passed back to each. Null
// entries act as "cancelled", "No", "not listed" or do nothing.
struct DisplayDialogs {
    void* context = nullptr;
    bool (*chooseSaveFile)(void* context, const SaveFileRequest& request,
                           std::string& chosenPath) = nullptr;
    bool (*chooseOpenFiles)(void* context, const OpenFilesRequest& request,
                            std::vector<std::string>& chosenPaths) = nullptr;
    bool (*askYesNo)(void* context, const std::string& text, const std::string& caption) = nullptr;
    bool (*isInDisplayList)(void* context, const std::string& name) = nullptr;
    void (*addToDisplayLists)(void* context, const std::string& name) = nullptr;
    void (*refreshDisplayLists)(void* context) = nullptr;
    void (*setWaitCursor)(void* context, bool on) = nullptr;
};

// Offers the save-file dialog in the saved-displays folder with "<name>.VVX"; the chosen file's
// name without extension, made safe, becomes the display name and the display is written into the
// chosen folder, after a Yes to "Confirm Save As" when that file exists. Into the saved-displays
// folder the display becomes active and is added to the lists. False when cancelled or not written.
// Dialog thread.
bool exportDisplay(Store& store, const DisplayDialogs& dialogs, const std::string& name);

// Imports one file: its base name (made safe) is the display name, received in `name`. An
// existing display of that name is overwritten only after a Yes. A text file is copied into the
// saved-displays folder and loaded; a binary file is converted. The imported display is the
// running display afterwards. 1 or 0. Dialog thread.
int32_t importDisplayFile(Store& store, const DisplayDialogs& dialogs, const std::string& path,
                          std::string& name);

// The "&Import *.VVX File(s)..." command: the open-file dialog, then each chosen file in order.
// `imported` receives the names imported. 1 when at least one file was imported.
int32_t importDisplayFiles(Store& store, const DisplayDialogs& dialogs,
                           std::vector<std::string>* imported = nullptr);

// The test-run protocol: begin saves the display as "Testing Current Settings" (keeping "Active"
// aside) and starts a saver on it; end deletes it again, restores "Active" and refreshes the
// display lists. Dialog thread.
void beginTestRun(Store& store);
void endTestRun(Store& store, const DisplayDialogs* dialogs = nullptr);

}  // namespace vivix
