#include "uninstall/uninstaller.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/xscreensaver_config.h"

namespace vivix {

namespace {

constexpr const char* kSettingsKey = "Control Panel\\Screen Saver.Vivix";
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vivix";
constexpr const char* kPlugInKey = "Software\\Quorvane\\Plugins\\WinAMP";
constexpr const char* kPlugInValue = "WinAMP Plugin Location";
constexpr const char* kPlugInFile = "vis_quorv.dll";
constexpr const char* kPlugInHelper = "instregloc.exe";
constexpr const char* kProgramsGroup = "The Vivixian Screen Saver";

// The single-module savers of older releases, in the order they are deleted.
constexpr const char* kOldSavers[] = {
    "CYC_32.SCR", "PAT_32.SCR", "POL_32.SCR", "STN_32.SCR", "PLA_32.SCR", "STR_32.SCR",
    "VOR_32.SCR", "BEZ_32.SCR", "CYC_16.SCR", "PAT_16.SCR", "POL_16.SCR", "STN_16.SCR",
    "PLA_16.SCR", "STR_16.SCR", "VOR_16.SCR", "BEZ_16.SCR",
};
constexpr const char* kInstallFiles[] = {
    "File_ID.DIZ", "Starter.EXE", "UnInstall.EXE", "License.TXT", "ReadMe.TXT",
    "FAQ.TXT",     "Setup.EXE",   "Random.SCR",    "Vivix.EXE",
};
constexpr const char* kSettingsLibrary = "libvivix-settings.so";
constexpr const char* kSiblingSavers[] = {"tarsk.scr", "moriv.scr"};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// A file of `folder` named `name` in any case (the platform matched names without case).
std::string findNamed(const std::string& folder, const std::string& name) {
    const std::vector<std::string> found = findFiles(folder, name, FindKind::files);
    return found.empty() ? std::string() : joinPath(folder, found.front());
}

// A plain delete of a file named without case; failures are ignored.
void deleteNamed(const std::string& folder, const std::string& name) {
    const std::string path = findNamed(folder, name);
    if (!path.empty())
        deleteFile(path);
}

// Every file of folder matching pattern; a failed delete is tried once more after making the
// file writable.
void deleteMatching(const std::string& folder, const std::string& pattern) {
    if (folder.empty())
        return;
    for (const std::string& name : findFiles(folder, pattern, FindKind::files))
        deleteFileClearingAttributes(joinPath(folder, name));
}

std::string readSetting(Registry& reg, const char* name) {
    RegKey key;
    std::string out;
    if (regOpenKey(reg, RegRoot::CurrentUser, kSettingsKey, &key) != kRegOk ||
        regGetString(reg, key, name, out) != kRegOk)
        return "";
    // The platform read at most 260 bytes.
    if (out.size() > 259)
        out.resize(259);
    return out;
}

bool copySelf(const std::string& from, const std::string& to) {
    makeFolders(std::filesystem::path(to).parent_path().string());
    if (!copyFile(from, to, false)) {
        deleteFileClearingAttributes(to);
        if (!copyFile(from, to, false))
            return false;
    }
    std::error_code ignored;
    std::filesystem::permissions(to,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ignored);
    return true;
}

void removeStarter(const UninstallHooks& hooks, const std::string& installDir) {
    const std::string startup = specialFolderPath(SpecialFolder::startup);
    const bool present = !findNamed(startup, "Starter.EXE").empty() ||
                         fileExists(joinPath(startup, shortcutFileName("Starter.LNK"))) ||
                         (!installDir.empty() && !findNamed(installDir, "Starter.EXE").empty());
    // There is no launcher on this system unless an older installation left its files; only
    // then is there anything to ask about (see docs/DEVIATIONS.md, "Uninstaller and the
    // launcher").
    if (!present || !hooks.ask("Do you wish to uninstall the taskbar screen saver launcher?",
                               "UnInstall Starter"))
        return;
    deleteNamed(startup, "Starter.EXE");
    if (!installDir.empty())
        deleteNamed(installDir, "Starter.EXE");
    removeShortcut(startup, "Starter.LNK");
}

// The media player's shared visualisation plug-in, unless a sibling saver still uses it. Only
// the plug-in's own file and its helper are deleted, whatever else the value names.
void removeSharedPlugIn(Registry& reg) {
    const std::string system = specialFolderPath(SpecialFolder::system);
    for (const char* sibling : kSiblingSavers)
        if (!findNamed(system, sibling).empty())
            return;
    RegKey key;
    std::string location;
    if (regOpenKey(reg, RegRoot::CurrentUser, kPlugInKey, &key) != kRegOk ||
        regGetString(reg, key, kPlugInValue, location) != kRegOk || location.empty())
        return;
    const std::filesystem::path path(location);
    if (lower(path.filename().string()) != kPlugInFile)
        return;  // see docs/DEVIATIONS.md, "Uninstaller and the shared plug-in"
    deleteFile(location);
    deleteFile((path.parent_path() / kPlugInHelper).string());
}

// "SCRNSAVE.EXE" of the desktop's key goes when it names the saver file that was just deleted.
void clearDesktopSaver(Registry& reg, const std::string& system) {
    RegKey key;
    std::string saver;
    if (regOpenKey(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", &key) != kRegOk ||
        regGetString(reg, key, "SCRNSAVE.EXE", saver) != kRegOk)
        return;
    if (lower(saver) == lower(joinPath(system, "VIVIX.SCR")))
        regDeleteValue(reg, key, "SCRNSAVE.EXE");
}

void removeFolderIfEmpty(const std::string& folder) {
    if (!folder.empty())
        removeFolder(folder);
}

}  // namespace

UninstallResult runUninstall(Registry& reg, const std::string& selfPath,
                             const UninstallHooks& hooks) {
    const std::string windows = specialFolderPath(SpecialFolder::windows);
    // 1. Out of the program folder first, so that the folder can go.
    if (lower(selfPath).find(kRelaunchName) == std::string::npos) {
        const std::string copy = joinPath(windows, kRelaunchName);
        if (!copySelf(selfPath, copy) || !hooks.start(copy))
            return UninstallResult::failed;
        return UninstallResult::relaunched;
    }
    // 2. Confirm.
    if (!hooks.ask("Are you sure you want to remove the Vivixian Screen Saver from your system?",
                   "UnInstall"))
        return UninstallResult::declined;

    const std::string system = specialFolderPath(SpecialFolder::system);
    const std::string desktop = specialFolderPath(SpecialFolder::desktop);
    const std::string plugInDir = readSetting(reg, "PlugInDir");
    const std::string savedDir = readSetting(reg, "VivixSav");
    const std::string installDir = readSetting(reg, "VivixDir");
    // The XScreenSaver entry setup added, and the choice it replaced.
    const XScreenSaverChoice xscreensaver =
        decodeXScreenSaverChoice(readSetting(reg, "XScreenSaver"));
    const std::string xscreensaverEntry = readSetting(reg, "XScreenSaverEntry");

    // 4. The saver files in the system folder, then the Windows folder.
    for (const std::string& folder : {system, windows}) {
        deleteNamed(folder, "Starter.EXE");
        for (const char* name : kOldSavers)
            deleteNamed(folder, name);
        deleteNamed(folder, "Vivix.SCR");
        // The settings library setup put beside the saver.
        deleteNamed(folder, kSettingsLibrary);
    }
    // 5. The launcher.
    removeStarter(hooks, installDir);
    // 6. and 7. The desktop's entries and saved settings.
    deleteNamed(desktop, "VVSC.EXE");
    removeShortcut(desktop, "Vivix SS - Configure.LNK");
    deleteMatching(joinPath(desktop, "VVSC - Saved Settings"), "*.VVX");
    removeShortcut(desktop, "Vivix SS - Saved Displays.LNK");
    // 8. The folders named in the settings.
    deleteMatching(plugInDir, "*.DLL");
    deleteMatching(plugInDir, "*.so");
    removeFolderIfEmpty(plugInDir);
    deleteMatching(savedDir, "*.VVX");
    removeFolderIfEmpty(savedDir);
    if (!installDir.empty()) {
        deleteMatching(installDir, "*.VVX");
        for (const char* name : kInstallFiles)
            deleteNamed(installDir, name);
        deleteNamed(installDir, kSettingsLibrary);
        removeFolderIfEmpty(installDir);
    }
    // 9. The Programs menu group.
    const std::string group =
        joinPath(specialFolderPath(SpecialFolder::programsMenu), kProgramsGroup);
    deleteMatching(group, "*.desktop");
    removeFolderIfEmpty(group);
    // 10. The registry, and the file type the desktop knows.
    regDeleteTree(reg, RegRoot::ClassesRoot, ".VVX");
    regDeleteTree(reg, RegRoot::ClassesRoot, "Vivix");
    regDeleteTree(reg, RegRoot::LocalMachine, kUninstallKey);
    regDeleteTree(reg, RegRoot::CurrentUser, kSettingsKey);
    // The program's version records go with it (see docs/DEVIATIONS.md, "Uninstaller's
    // removals").
    regDeleteTree(reg, RegRoot::CurrentUser, "Software\\Vivix");
    const std::string data = dataHome();
    deleteFile(joinPath(data, "mime/packages/vivix.xml"));
    deleteFile(joinPath(data, "applications/vivix.desktop"));
    if (hooks.refreshDesktop)
        hooks.refreshDesktop();
    // The help pages setup put into the Windows folder.
    std::error_code ignored;
    std::filesystem::remove_all(joinPath(windows, "help"), ignored);
    // 11. The media player's plug-in.
    removeSharedPlugIn(reg);
    // 12. No screen saver: the Windows settings file (when setup wrote one), the desktop's value
    // when it still names our saver, and the XScreenSaver selection.
    const std::string systemIni = findNamed(windows, "SYSTEM.INI");
    if (!systemIni.empty()) {
        writeProfileString("boot", "SCRNSAVE.EXE", "(None)", systemIni);
        // A file that holds nothing else is the one setup made: it goes too.
        const std::vector<std::string> sections = getProfileSectionNames(systemIni);
        if (sections.size() == 1 && getProfileSection("boot", systemIni).size() == 1)
            deleteFile(systemIni);
    }
    clearDesktopSaver(reg, system);
    if (!xscreensaverEntry.empty())
        removeXScreenSaverProgram(xscreensaverFilePath(), xscreensaverEntry, xscreensaver);
    // The relaunch copy can go while it runs here (see docs/DEVIATIONS.md, "Uninstaller's
    // copy"); then the folders, when nothing else is left in them.
    deleteFile(selfPath);
    removeFolderIfEmpty(system);
    removeFolderIfEmpty(windows);
    removeFolderIfEmpty(joinPath(dataHome(), "vivix"));
    // 13.
    hooks.inform("The Vivixian Screen Saver has been removed.", "UnInstall Complete");
    return UninstallResult::removed;
}

}  // namespace vivix
