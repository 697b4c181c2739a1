// The uninstaller's run: it first moves out of the program folder, asks, and then removes the
// files, folders, menu and desktop entries, registry keys, file association and XScreenSaver
// entry that setup made, in a fixed order. It knows only the names setup uses.
#pragma once

#include <functional>
#include <string>

#include "platform/registry.h"

namespace vivix {

// Where the run meets the user and the system; tests answer instead of message boxes.
struct UninstallHooks {
    // A Yes/No question with the question icon; true on Yes.
    std::function<bool(const std::string& text, const std::string& title)> ask;
    // An information box.
    std::function<void(const std::string& text, const std::string& title)> inform;
    // Starts the program at path (the relaunch copy); false when it cannot.
    std::function<bool(const std::string& path)> start;
    // Tells the desktop that menus and file types changed (update-desktop-database and
    // update-mime-database where they are installed). Null: nothing is run.
    std::function<void()> refreshDesktop;
};

// The relaunch copy's file name in the Windows folder.
inline constexpr const char* kRelaunchName = "ssui.exe";

enum class UninstallResult {
    relaunched,  // copied itself out and started the copy, which does the work
    declined,    // the first question was answered No: nothing changed
    removed,     // every step ran ("The Vivixian Screen Saver has been removed." was shown)
    failed,      // the relaunch copy could not be made or started
};

// One run for the program at selfPath with the registry reg. Main thread.
UninstallResult runUninstall(Registry& reg, const std::string& selfPath,
                             const UninstallHooks& hooks);

}  // namespace vivix
