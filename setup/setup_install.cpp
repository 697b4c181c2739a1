/*
 * Installs the saver: opens the settings, works out default folders, copies programs, displays and
 * documents, and records them in the registry, shortcuts and desktop files. SetupEnv carries the
 * registry, store, framework and caller's hooks through the steps, while SetupState holds the
 * choices. initSetupEnv must succeed first, then fillSetupDefaults completes the folders, and
 * runInstallation calls mainCopy and goes on to the extras only when that succeeds. The saver file
 * alone decides success; other failed copies and writes are passed over. Each hook is tested
 * before its call, so a caller may leave any of them unset.
 */
#include "setup/setup_install.h"

#include <QDir>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "config/help.h"
#include "config/settings_library.h"
#include "framework/module_lists.h"
#include "framework/program_version.h"
#include "framework/sound_sync.h"
#include "framework/version_records.h"
#include "modules/builtin_kinds.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/xscreensaver_config.h"
#include "sequencing/sequencing_kinds.h"
#include "store/file_association.h"
#include "store/legacy_display.h"
#include "store/old_display_file.h"
#include "store/saved_displays.h"
#include "store/saver_settings.h"
#include "store/settings_key.h"
#include "store/video_modes.h"

// The help pages are resources of the configuration program's library; a static library's
// resources are registered by hand, outside every namespace.
static void initHelpResources() {
    // The argument must match the name the resource file was built under, or the link fails.
    Q_INIT_RESOURCE(config);
}

namespace vivix {

namespace {

constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vivix";
constexpr const char* kDesktopKey = "Control Panel\\Desktop";
// Relative to the store's settings key, unlike the two full paths above.
constexpr const char* kSavedSubkeyPath = "Saved";
// Bounds the walk over the old displays, so it ends even if the enumeration keeps succeeding.
constexpr uint32_t kMaxLegacyDisplays = 1000;
constexpr const char* kDisplayMimeType = "application/x-vivix-display";

// The percentages passed in rise through the run: samples stay below 80, mainCopy ends with 85 to
// 89, and runInstallation goes from 91 to 100. A new step needs a value between its neighbours, or
// the display runs backwards.
void progress(SetupEnv& env, const std::string& text, int percent) {
    if (env.hooks.progress)
        env.hooks.progress(text, percent);
}

// A file of the source folder named `name` in any case; "" when there is none.
std::string sourceFile(const SetupEnv& env, const std::string& name) {
    const std::vector<std::string> found = findFiles(env.sourceFolder, name, FindKind::files);
    // Only the first match counts. The empty result makes copyReplacing and copyProgram return
    // false, so a caller may pass it straight on.
    return found.empty() ? std::string() : joinPath(env.sourceFolder, found.front());
}

// A copy that replaces the target; a failed first copy clears the target's read-only attribute
// and tries once more.
bool copyReplacing(const std::string& from, const std::string& to) {
    if (from.empty())
        return false;
    if (copyFile(from, to, false))
        return true;
    setReadOnly(to, false);
    return copyFile(from, to, false);
}

bool copyProgram(const std::string& from, const std::string& to) {
    if (!copyReplacing(from, to))
        return false;
    std::error_code ignored;
    // Adds the execute bits and leaves the other permissions as they are. An error lands in
    // ignored instead of being thrown, and the copy still counts as done.
    std::filesystem::permissions(to,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ignored);
    return true;
}

// The settings library the program opens for its configuration and for this wizard, beside
// the running executable (a build or an unpacked release) or where an installed one keeps it.
std::string settingsLibraryOf(const std::string& programPath) {
    // Where the program looks for it: beside itself, then in ../lib/vivix from it.
    const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    // The order matters: a library beside the program wins over an installed one. For
    // /opt/v/bin/vivix the folders tried are /opt/v/bin and then /opt/v/bin/../lib/vivix.
    for (const std::filesystem::path& path :
         {folder / VIVIX_SETTINGS_LIBRARY, folder / "../lib/vivix" / VIVIX_SETTINGS_LIBRARY})
        if (fileExists(path.string()))
            return path.string();
    return "";
}

// A copy of the program with the settings library beside it, so the copy opens its settings.
bool copyProgramWithSettings(const std::string& programPath, const std::string& to) {
    if (!copyProgram(programPath, to))
        return false;
    // The library is an extra: when it is not found or cannot be copied, the result is still true,
    // because the program file is already in place. The copy goes beside the new program, wherever
    // the original was found, which is the first place searched.
    const std::string library = settingsLibraryOf(programPath);
    if (!library.empty())
        copyReplacing(library, joinPath(std::filesystem::path(to).parent_path().string(),
                                        kSettingsLibraryName));
    return true;
}

// A created subfolder of installDir, or installDir itself when it cannot be made.
std::string subFolder(const std::string& installDir, const char* name) {
    // The folder itself is tested afterwards, so one that existed before counts as made. When
    // installDir comes back instead, mainCopy sees that both paths are equal and skips moving the
    // displays.
    const std::string folder = joinPath(installDir, name);
    makeFolders(folder);
    return isFolder(folder) ? folder : installDir;
}

// The one source of the installed saver's path. The copy, the file association, the uninstall
// icon, the desktop settings and the XScreenSaver entry all take it from here, so they keep
// pointing at the same file.
std::string systemSaverPath() {
    return joinPath(specialFolderPath(SpecialFolder::system), kSaverFileName);
}

// The shared-mime-info type and the desktop entry that open display files with the installed
// saver, for this user.
void writeDesktopFileType(const std::string& saverPath) {
    // Both files go under the user's data folder, and both take the type's name from
    // kDisplayMimeType. The first gives *.vvx files that type and the second names the program for
    // it, so a different name in either would break the link between them.
    const std::string data = dataHome();
    const std::string mime = std::string(
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<mime-info xmlns=\"http://www.freedesktop.org/standards/"
                                 "shared-mime-info\">\n"
                                 "  <mime-type type=\"") +
                             kDisplayMimeType +
                             "\">\n"
                             "    <comment>Vivix display</comment>\n"
                             "    <icon name=\"vivix\"/>\n"
                             "    <glob pattern=\"*.vvx\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n";
    makeFolders(joinPath(data, "mime/packages"));
    writeFileAtomic(joinPath(data, "mime/packages/vivix.xml"), mime);
    // The path is quoted because it may hold blanks. %f stands for the single file being opened,
    // and NoDisplay keeps the entry out of the menus while it still handles the type.
    const std::string entry = std::string(
                                  "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vivix\n"
                                  "Comment=Play Vivix displays\n"
                                  "Exec=") +
                              quoteExecArgument(saverPath) +
                              " /S %f\n"
                              "Icon=vivix\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"
                              "MimeType=" +
                              kDisplayMimeType + ";\n";
    makeFolders(joinPath(data, "applications"));
    writeFileAtomic(joinPath(data, "applications/vivix.desktop"), entry);
}

// Step 4 of the main copy: the saver file, with the prompt to close old versions before the
// last attempt.
bool copySaverFile(SetupEnv& env) {
    const std::string target = systemSaverPath();
    makeFolders(specialFolderPath(SpecialFolder::system));
    // copyReplacing already tries twice, so with the second round below the saver file gets up to
    // four tries.
    if (copyProgramWithSettings(env.programPath, target))
        return true;
    if (env.hooks.message)
        env.hooks.message(
            "Please close any old versions of the Vivixian Screen Saver that might be "
            "running and then press OK to continue",
            "Close old versions");
    // The pause follows the message, so that a program the user has just closed has time to let go
    // of the file.
    if (env.hooks.sleep)
        env.hooks.sleep(1000);
    return copyProgramWithSettings(env.programPath, target);
}

void writeUninstallEntry(SetupEnv& env, const std::string& installDir) {
    Registry& reg = env.registry;
    const ProgramVersion v = releaseProgramVersion();
    char version[32];
    // The numbers are padded to four digits: major 3 and minor 7 give "Vivix v0003.0007". Two ints
    // of the greatest length still fit the 32 bytes.
    std::snprintf(version, sizeof version, "Vivix v%04d.%04d", int(v.major), int(v.minor));
    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {"DisplayName", kProductName},
        {"UninstallString", joinPath(installDir, "UnInstall.EXE")},
        {"DisplayIcon", systemSaverPath() + ",1"},
        {"DisplayVersion", version},
        {"HelpTelephone", "E-Mail support only"},
        {"Publisher", "Quorvane Software"},
        {"Contact", "support@quorvane.example"},
        {"HelpLink", "http://www.quorvane.example/support"},
        {"UrlInfoAbout", "http://www.quorvane.example/"},
        {"Readme", joinPath(installDir, "ReadMe.TXT")},
        {"UrlUpdateInfo", "http://www.quorvane.example/vivix"},
    };
    // These go under the machine's root, not the user's. mainCopy calls this only after the
    // uninstaller has been copied, so UninstallString names a file that was put there.
    for (const auto& value : values)
        writeKeyString(reg, RegRoot::LocalMachine, kUninstallKey, value.name, value.value);
}

// Step 5: displays of older versions become display files.
void convertOldDisplays(SetupEnv& env, const std::string& savedDir) {
    Store& store = env.store;
    std::string active;
    // Converting displays may change which one is active, so the value is kept here and written
    // back once the old records are gone.
    const bool hadActive = readSettingsString(store, "Active", active);
    const RegKey saved = regSubKey(settingsKey(store), kSavedSubkeyPath);
    std::vector<std::string> names;
    // The names are collected before anything is converted, so the walk by index does not depend
    // on what loading and saving do to the key. It ends at the first index that yields no name.
    for (uint32_t i = 0; i < kMaxLegacyDisplays; ++i) {
        std::string name;
        if (regEnumKey(env.registry, saved, i, name) != kRegOk)
            break;
        names.push_back(name);
    }
    for (const std::string& name : names) {
        progress(env, "Updating: " + name, 85);
        // The framework's module lists are the go-between: the old record is loaded into them and
        // saveDisplay writes them out. A load that returns 0 leaves nothing to save.
        if (loadLegacyDisplay(store, name) != 0)
            saveDisplay(store, name);
    }
    // The second test also removes a key that exists but holds no displays.
    if (!names.empty() || regKeyExists(env.registry, saved)) {
        deleteKeyTree(env.registry, settingsKey(store), kSavedSubkeyPath);
        if (hadActive)
            writeSettingsString(store, "Active", active);
    }
    // Binary display files in the folder become text files of the same name.
    for (const std::string& file : findFiles(savedDir, "*.VVX", FindKind::files)) {
        const std::string path = joinPath(savedDir, file);
        // Text files already have the current form and are left alone, so running the installation
        // again does not convert them twice.
        if (isOldDisplayFile(path) != 1)
            continue;
        const std::string name = std::filesystem::path(file).stem().string();
        progress(env, "Updating: " + name, 85);
        std::string before;
        // Read again for each file, because the import and load below work through the same
        // settings.
        readSettingsString(store, "Active", before);
        // The import goes through a temporary old-style record: the binary file becomes a record
        // under its own name, the record is loaded, and the loaded display is saved as text. For
        // "Swirl.VVX" the record and the new display are both called "Swirl".
        if (importOldDisplayFile(store, name, path) == 1 && loadLegacyDisplay(store, name) != 0) {
            deleteFile(path);
            saveDisplay(store, name);
        }
        // Runs whether or not the conversion worked, so the temporary record does not stay behind
        // after a failed import or load.
        deleteLegacyDisplay(store, name);
        writeSettingsString(store, "Active", before);
    }
}

std::string shortcutIn(const std::string& folder, const char* link, const std::string& target,
                       const std::string& args, const std::string& description) {
    writeShortcut(folder, link, target, args, "", description, "vivix");
    return joinPath(folder, shortcutFileName(link));
}

// A shortcut to a folder or document opens it with the desktop's handler.
void openerShortcut(const std::string& folder, const char* link, const std::string& what,
                    const std::string& description) {
    // Quoting keeps a path with blanks, such as "Saved Displays", a single argument for xdg-open.
    writeShortcut(folder, link, "xdg-open", quoteExecArgument(what), "", description, "vivix");
}

// Sets the choice in three places that different hosts read: the user's desktop key, the boot
// section of SYSTEM.INI, and XScreenSaver's own file.
void makeDefaultSaver(SetupEnv& env) {
    const std::string saver = systemSaverPath();
    writeKeyString(env.registry, RegRoot::CurrentUser, kDesktopKey, "SCRNSAVE.EXE", saver);
    writeKeyString(env.registry, RegRoot::CurrentUser, kDesktopKey, "ScreenSaveActive", "1");
    const std::string windows = specialFolderPath(SpecialFolder::windows);
    makeFolders(windows);
    writeProfileString("boot", "SCRNSAVE.EXE", saver, joinPath(windows, "SYSTEM.INI"));
    // The desktop's own screen saver host: XScreenSaver's list of programs, where the user's
    // other entries and the choice it replaced are kept for the uninstaller.
    XScreenSaverChoice before;
    const std::string entry = xscreensaverEntry();
    // The previous choice and the exact entry are stored only when the program list was really
    // changed, so the stored values always belong to a change made here.
    if (addXScreenSaverProgram(xscreensaverFilePath(), entry, &before)) {
        writeSettingsString(env.store, "XScreenSaver", encodeXScreenSaverChoice(before));
        writeSettingsString(env.store, "XScreenSaverEntry", entry);
    }
}

}  // namespace

// The module lists are freed while the engine still exists. The engine is made late in
// initSetupEnv, so an environment whose registry did not open has none to destroy.
SetupEnv::~SetupEnv() {
    freeAllModuleLists(fw);
    if (engine != nullptr)
        destroyPaletteEngine(engine);
}

bool initSetupEnv(SetupEnv& env, const std::string& registryPath) {
    // Must come before installHelpPages, which mainCopy calls to write the pages out.
    initHelpResources();
    // Only a path given by the caller needs its folder made here; an empty path means the default
    // registry.
    if (!registryPath.empty())
        makeFolders(std::filesystem::path(registryPath).parent_path().string());
    env.haveRegistry = (registryPath.empty() ? openDefaultRegistry(env.registry)
                                             : openRegistry(env.registry, registryPath))
                           .ok();
    if (!env.haveRegistry)
        return false;
    initRealClock(env.clock);
    // From here on the framework and the store hold addresses of other members of env, so env must
    // stay where it is in memory for as long as it is used.
    env.fw.clock = &env.clock;
    env.fw.soundBlock = &env.block;
    registerBuiltinKinds(env.fw);
    // Takes only the store's address, so it may run before the store's fields are set below. It
    // has to follow registerBuiltinKinds.
    registerSequencingKinds(env.fw, &env.store);
    env.engine = createPaletteEngine(env.fw, env.clock, nullptr);
    env.store.registry = &env.registry;
    env.store.framework = &env.fw;
    // Comes after the store has been given its registry and framework.
    initSettingsKey(env.store);
    return true;
}

// Fills in only the folders that are still empty, so a choice already made is kept. An earlier
// installation's VivixDir comes before the standard folder, which makes a second installation land
// in the same place.
void fillSetupDefaults(SetupEnv& env, SetupState& state) {
    const std::string programFiles = specialFolderPath(SpecialFolder::programFiles);
    if (state.installDir.empty()) {
        std::string dir;
        if (!readSettingsString(env.store, "VivixDir", dir) || dir.empty())
            dir = joinPath(programFiles, "Vivix");
        state.installDir = dir;
    }
    if (state.peerDir.empty()) {
        std::string program;
        readKeyString(env.registry, RegRoot::LocalMachine, "Software\\SonoDeck", "", program);
        // The key's default value is a command line, so the program path is cut out of it and its
        // folder taken. Without a value, the folder under the programs folder is proposed.
        program = commandProgramPath(program);
        state.peerDir = program.empty() ? joinPath(programFiles, "SonoDeck")
                                        : std::filesystem::path(program).parent_path().string();
    }
}

// Takes the leading run of characters from blank (32) to 'z' (122), at most 256 of them.
// "Hello\r\nWorld" gives "Hello", because the carriage return (13) ends the run; '{' (123) and
// bytes above 127 end it too.
std::string sloganFromText(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < 256; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 32 || c > 122)
            break;
        out += char(c);
    }
    return out;
}

std::string xscreensaverEntry() {
    // A quoted word first is the entry's label; the command's own blanks and quotes are escaped
    // for the shell XScreenSaver runs such a command with.
    std::string command;
    for (char c : systemSaverPath()) {
        if (c == ' ' || c == '"' || c == '\\' || c == '\'' || c == '$' || c == '`')
            command += '\\';
        command += c;
    }
    return "\"Vivix\"  " + command + " -root";
}

// Returns false only when the saver file cannot be copied in step 4. The settings, moved displays
// and samples of steps 1 to 3 stay as they are then; nothing is rolled back.
bool mainCopy(SetupEnv& env, const SetupState& state) {
    Store& store = env.store;
    const std::string& installDir = state.installDir;
    // 1. The folders and their values.
    writeSettingsString(store, "VivixDir", installDir);
    const std::string plugInDir = subFolder(installDir, "PlugIns");
    writeSettingsString(store, "PlugInDir", plugInDir);
    const std::string savedDir = subFolder(installDir, "Settings");
    writeSettingsString(store, "VivixSav", savedDir);
    writeSettingsNumber(store, "HomingRate", 10);
    // 2. Displays left in the program folder move to the saved-display folder.
    if (savedDir != installDir) {
        for (const std::string& file : findFiles(installDir, "*.VVX", FindKind::files)) {
            const std::string from = joinPath(installDir, file);
            const std::string to = joinPath(savedDir, file);
            // A first failure may come from a read-only file of the same name at the target, so
            // that attribute is cleared before the second try.
            if (!moveFile(from, to, true)) {
                setReadOnly(to, false);
                moveFile(from, to, true);
            }
        }
    }
    // 3. The sample displays of the source folder.
    if (state.installSamples) {
        const std::vector<std::string> samples =
            findFiles(env.sourceFolder, "*.VVX", FindKind::files);
        for (size_t i = 0; i < samples.size(); ++i) {
            // With five samples the values are 0, 16, 32, 48 and 64. An empty list never enters
            // the loop, so there is no division by zero.
            progress(env, samples[i], int(80 * i / samples.size()));
            copyReplacing(joinPath(env.sourceFolder, samples[i]), joinPath(savedDir, samples[i]));
            // An old record of the same name has to go now, or step 5 would convert it and save it
            // over the sample just copied.
            deleteLegacyDisplay(store, std::filesystem::path(samples[i]).stem().string());
        }
    }
    // 4. The saver file decides success.
    if (!copySaverFile(env))
        return false;
    // The association and the desktop entry are written only once the saver they name is in place.
    writeFileAssociation(env.registry, systemSaverPath());
    writeDesktopFileType(systemSaverPath());
    writeStructVer(env.registry);
    // 5. Older displays.
    convertOldDisplays(env, savedDir);
    // 6. Help and the uninstaller.
    progress(env, "Updating uninstall info...", 86);
    installHelpPages(helpFolder());
    // The uninstaller may be present under either of two names, but it is installed under the
    // first, which the uninstall entry and the menu shortcut use.
    std::string uninstaller = sourceFile(env, "UnInstall.EXE");
    if (uninstaller.empty())
        uninstaller = sourceFile(env, "vivix-uninstall");
    if (copyProgram(uninstaller, joinPath(installDir, "UnInstall.EXE")))
        writeUninstallEntry(env, installDir);
    // 7. The program and its documents in the program folder.
    progress(env, "Copying files to home directory...", 87);
    // The folder's copy gets the settings library as well, since the menu and desktop shortcuts
    // start this program to configure the saver.
    copyProgramWithSettings(env.programPath, joinPath(installDir, "Vivix.EXE"));
    for (const char* name : {"ReadMe.TXT", "File_ID.DIZ", "License.TXT"}) {
        const std::string from = sourceFile(env, name);
        if (!from.empty())
            copyReplacing(from, joinPath(installDir, name));
    }
    // 8. Slogan, exception and speed.
    progress(env, "Clearing exception data...", 89);
    // Emptied first, so a slogan from an earlier installation does not survive when the source
    // folder has no readable Slogan.TXT.
    writeSettingsValue(store, "Slogan", kRegString, nullptr, 0);
    const std::string sloganFile = sourceFile(env, "Slogan.TXT");
    std::vector<uint8_t> bytes;
    if (!sloganFile.empty() && readRegularFile(sloganFile, 256, bytes))
        writeSettingsString(store, "Slogan",
                            sloganFromText(std::string(bytes.begin(), bytes.end())));
    writeSettingsString(store, "Exception", "None");
    // Without the hook the speed counts as 0 MHz, and speedClassForMhz still supplies a class to
    // store.
    const uint32_t mhz = env.hooks.processorMhz ? env.hooks.processorMhz() : 0;
    writeSettingsNumber(store, "Speed", speedClassForMhz(mhz), kRegDword);
    return true;
}

// Once mainCopy has succeeded the result is true, whatever becomes of the shortcuts, the other
// installers and the video modes below.
bool runInstallation(SetupEnv& env, const SetupState& state) {
    progress(env, "", 0);
    if (!mainCopy(env, state)) {
        if (env.hooks.message)
            env.hooks.message(
                "Unable to install. Please check to make sure that you have enough "
                "disk space (about 1MB).",
                "Install Problem...");
        return false;
    }
    const std::string& installDir = state.installDir;
    const std::string program = joinPath(installDir, "Vivix.EXE");
    std::string savedDir;
    // mainCopy chose this folder and may have fallen back to installDir, so the path is read back
    // from the settings instead of being built again.
    readSettingsString(env.store, "VivixSav", savedDir);
    // 3. The Programs menu group.
    const std::string group =
        joinPath(specialFolderPath(SpecialFolder::programsMenu), kProductName);
    shortcutIn(group, "Vivixian Screen Saver.LNK", program, "", "Vivixian Screen Saver");
    openerShortcut(group, "Help.LNK", joinPath(helpFolder(), "QuorvaneHelp.htm"), "Help");
    openerShortcut(group, "Saved Displays.LNK", savedDir, "Saved Displays");
    openerShortcut(group, "Release Notes.LNK", joinPath(installDir, "Readme.TXT"), "Release Notes");
    shortcutIn(group, "UnInstall.LNK", joinPath(installDir, "UnInstall.EXE"), "", "UnInstall");
    const std::string desktop = specialFolderPath(SpecialFolder::desktop);
    // 4. The launcher, where an older release's source folder still carries it.
    const std::string starter = sourceFile(env, "Starter.EXE");
    if (state.installStarter && !starter.empty()) {
        progress(env, "Installing SS Starter...", 91);
        const std::string startup = specialFolderPath(SpecialFolder::startup);
        // Older copies in the startup folder are deleted because a shortcut to the copy in
        // installDir takes their place; with both there, the starter would run twice at login.
        const std::vector<std::string> old = findFiles(startup, "Starter.EXE", FindKind::files);
        for (const std::string& name : old)
            deleteFileClearingAttributes(joinPath(startup, name));
        const std::string copy = joinPath(installDir, "Starter.EXE");
        if (copyProgram(starter, copy)) {
            shortcutIn(startup, "Starter.LNK", copy, "", "SS Starter v3.0");
            if (env.hooks.start)
                env.hooks.start(copy, {});
        }
    }
    // 5. The configuration program on the desktop.
    if (state.desktopConfigLink) {
        progress(env, "Adding config to desktop...", 93);
        shortcutIn(desktop, "Vivix SS - Configure.LNK", program, "", "Vivix SS - Configure");
    }
    // 6. and 7. The sound peer's installer and the media player's plug-in installer.
    if (state.installPeer) {
        progress(env, "Installing SonoDeck...", 95);
        std::string peer = sourceFile(env, "SonoDeck.EXE");
        if (peer.empty())
            peer = sourceFile(env, "sonodeck");
        // The switches turn defaults off, so they are added for choices that are false. With media
        // off and CD on, the arguments are /install, /nodefmed, /target and the folder.
        std::vector<std::string> args = {"/install"};
        if (!state.peerDefaultMedia)
            args.push_back("/nodefmed");
        if (!state.peerDefaultCd)
            args.push_back("/nodefcd");
        args.push_back("/target");
        args.push_back(state.peerDir);
        // A peer told to quit by an ending saver must not take the new one down with it.
        SoundSync sync;
        if (openSoundSync(sync)) {
            // Has to be cleared before the new peer is started below. The block is closed only if
            // it was opened.
            sync.block->peerQuitRequest = 0;
            closeSoundSync(sync);
        }
        if (!peer.empty() && env.hooks.start)
            env.hooks.start(peer, args);
    }
    if (state.installPlugIn) {
        const std::string plugIn = sourceFile(env, "QuorvAMP.exe");
        if (!plugIn.empty() && env.hooks.start)
            env.hooks.start(plugIn, {});
    }
    // 8. The system's screen saver.
    if (state.makeDefaultSaver) {
        progress(env, "Setting default screen saver...", 97);
        makeDefaultSaver(env);
    }
    // 9. The saved displays on the desktop.
    if (state.savedDisplaysLink) {
        progress(env, "Adding link to saved settings...", 98);
        openerShortcut(desktop, "Vivix SS - Saved Displays.LNK", savedDir,
                       "Vivix SS - Saved Displays");
    }
    // 10. and 11. Video modes.
    moveLegacyStoredMode(env.store);
    if (state.defaultVideoMode && env.hooks.videoModes.devices) {
        progress(env, "Setting default video mode...", 99);
        storeDefaultModes(env.store, env.hooks.videoModes, 8);
    }
    // Left until the end, when the shortcuts and the saver choice are already in place for the
    // desktop to pick up.
    if (env.hooks.refreshDesktop)
        env.hooks.refreshDesktop();
    progress(env, "Installation complete.", 100);
    return true;
}

}  // namespace vivix
