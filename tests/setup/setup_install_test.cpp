// The installation in a temporary home from a fake source folder: every file, desktop entry and
// registry value it makes, and the uninstaller taking all of it away again while the user's own
// files, keys and XScreenSaver choice stay.
#include <sys/stat.h>

#include "framework/program_version.h"
#include "platform/profile.h"
#include "platform/xscreensaver_config.h"
#include "runtime/settings_library.h"
#include "setup_fixture.h"
#include "store/video_modes.h"
#include "uninstall/uninstaller.h"

namespace vivix::test {
namespace {

// A user's configuration with two programs, so a saver added at the end gets index 2. Within the
// list an entry ends with a literal \n and a backslash that continues the line.
constexpr const char* kUserXScreenSaver =
    "mode:\t\trandom\nselected:\t0\nprograms:\t\\\n\tmaze -root \\n\\\n\txflame -root \\n\\\n\n";

// The result of the read is dropped, so a failed read shows up as a mismatch in the comparison
// that uses the text.
std::string text(const std::string& path) {
    std::string t;
    readFile(path, t);
    return t;
}

std::string keyString(Registry& reg, RegRoot root, const char* path, const char* name) {
    std::string out;
    readKeyString(reg, root, path, name, out);
    return out;
}

// Checks the owner's execute bit. stat follows links, and a path that cannot be examined counts as
// not executable.
bool isExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR) != 0;
}

// A fixed display source with one device, two modes and 1280 x 800 as the current one, so the
// stored mode does not depend on the real screen.
VideoModeSource oneDisplay() {
    VideoModeSource s;
    s.devices = [] { return std::vector<VideoDevice>{{"", "Default Display"}}; };
    s.modes = [](const std::string&) {
        return std::vector<VideoMode>{{8, 1280, 800, 60}, {8, 640, 480, 60}};
    };
    s.current = [](const std::string&, VideoMode& out) {
        out = {8, 1280, 800, 60};
        return true;
    };
    return s;
}

// GoogleTest builds a new fixture object for each test, so the tests share no home folder,
// registry or recorded messages.
struct SetupInstall : ::testing::Test, SetupHome {};

// One long round trip: note what the user has, install with the options switched on, check the
// result, uninstall, and compare with the notes. The stages build on one another, so those that
// later ones need use ASSERT.
TEST_F(SetupInstall, InstallsEverythingAndTheUninstallerTakesItAllAway) {
    // What the user had before.
    put(temp.path + "/.xscreensaver", kUserXScreenSaver);
    put(temp.path + "/Desktop/notes.txt");
    put(temp.path + "/.local/share/applications/other.desktop");
    writeKeyString(env.registry, RegRoot::CurrentUser, "Software\\Other", "Kept", "yes");
    // Taken before the installation as the yardstick for the end. The XScreenSaver file is left
    // out of both sets because its contents are edited, and those are checked separately.
    std::set<std::string> before = files();
    before.erase(".xscreensaver");

    SetupState state;
    // The defaults come first, since the options below are switched on over them. The folders
    // expected next follow from the temporary HOME.
    fillSetupDefaults(env, state);
    const std::string dir = temp.path + "/.local/opt/Vivix";
    EXPECT_EQ(state.installDir, dir);
    EXPECT_EQ(state.peerDir, temp.path + "/.local/opt/SonoDeck");
    state.installSamples = state.makeDefaultSaver = state.desktopConfigLink = true;
    state.savedDisplaysLink = state.defaultVideoMode = true;
    // Replaced before runInstallation, so that the stored mode checked below comes from the fixed
    // display.
    env.hooks.videoModes = oneDisplay();
    ASSERT_TRUE(runInstallation(env, state));
    EXPECT_TRUE(messages.empty());
    // back() is the last text reported, so this also shows that no further step reported progress
    // after completion.
    EXPECT_EQ(progressTexts.back(), "Installation complete.");

    // Files.
    const std::string system = specialFolderPath(SpecialFolder::system);
    const std::string windows = specialFolderPath(SpecialFolder::windows);
    EXPECT_EQ(system, temp.path + "/.local/share/vivix/system");
    for (const std::string& program :
         {system + "/VIVIX.SCR", dir + "/Vivix.EXE", dir + "/UnInstall.EXE"}) {
        EXPECT_TRUE(isExecutable(program)) << program;
    }
    EXPECT_EQ(text(system + "/VIVIX.SCR"), "#!/bin/sh\necho the program\n");
    EXPECT_EQ(text(dir + "/UnInstall.EXE"), "#!/bin/sh\necho the uninstaller\n");
    // Each copy of the program opens its settings from the library beside it.
    EXPECT_EQ(text(system + "/libvivix-settings.so"), "the settings");
    EXPECT_EQ(text(dir + "/libvivix-settings.so"), "the settings");
    // The two samples have extensions in different case, .VVX and .vvx, and both must arrive with
    // their names unchanged.
    for (const char* name : {"ReadMe.TXT", "License.TXT", "File_ID.DIZ", "Settings/Sample One.VVX",
                             "Settings/Sample Two.vvx"})
        EXPECT_TRUE(fileExists(dir + "/" + name)) << name;
    EXPECT_TRUE(isFolder(dir + "/PlugIns"));
    EXPECT_TRUE(fileExists(windows + "/help/QuorvaneHelp.htm"));
    // The default passed is empty, so a missing file or entry fails the comparison instead of
    // matching by chance.
    EXPECT_EQ(getProfileString("boot", "SCRNSAVE.EXE", "", windows + "/SYSTEM.INI"),
              system + "/VIVIX.SCR");

    // Menu and desktop entries.
    const std::string group = temp.path + "/.local/share/applications/The Vivixian Screen Saver";
    for (const char* entry :
         {"Vivixian Screen Saver", "Help", "Saved Displays", "Release Notes", "UnInstall"})
        EXPECT_TRUE(fileExists(group + "/" + entry + ".desktop")) << entry;
    // Only a part of the entry is looked for, which leaves its other lines free to change.
    EXPECT_NE(text(group + "/Vivixian Screen Saver.desktop").find("Exec=" + dir + "/Vivix.EXE"),
              std::string::npos);
    EXPECT_NE(text(temp.path + "/Desktop/Vivix SS - Configure.desktop")
                  .find("Comment=Vivix SS - Configure"),
              std::string::npos);
    EXPECT_TRUE(fileExists(temp.path + "/Desktop/Vivix SS - Saved Displays.desktop"));
    EXPECT_NE(text(temp.path + "/.local/share/applications/vivix.desktop")
                  .find("Exec=" + system + "/VIVIX.SCR /S %f"),
              std::string::npos);
    EXPECT_NE(text(temp.path + "/.local/share/mime/packages/vivix.xml").find("*.vvx"),
              std::string::npos);

    // Registry values.
    EXPECT_EQ(setting("VivixDir"), dir);
    EXPECT_EQ(setting("PlugInDir"), dir + "/PlugIns");
    EXPECT_EQ(setting("VivixSav"), dir + "/Settings");
    // The source file holds "Palette dreams{and more}" and a line end. The brace and what follows
    // it are cut off before the slogan is stored.
    EXPECT_EQ(setting("Slogan"), "Palette dreams");
    EXPECT_EQ(setting("Exception"), "None");
    int32_t number = 0;
    EXPECT_TRUE(readSettingsNumber(env.store, "HomingRate", number));
    EXPECT_EQ(number, 10);
    // number still holds 10 from HomingRate at this point, so a read that left it untouched could
    // not pass as the expected 5.
    EXPECT_TRUE(readSettingsNumber(env.store, "Speed", number));
    EXPECT_EQ(number, 5) << "266 MHz";
    VideoMode mode;
    ASSERT_TRUE(readStoredMode(env.store, "", mode));
    // The display reports 60 in the last field, while the stored mode is expected to hold 0 there.
    EXPECT_EQ(mode, (VideoMode{8, 1280, 800, 0}));
    Registry& reg = env.registry;
    EXPECT_EQ(keyString(reg, RegRoot::ClassesRoot, ".VVX", ""), "Vivix");
    // The registry command carries the bare program name and %1, unlike the desktop entry above,
    // which has the full path and %f.
    EXPECT_EQ(keyString(reg, RegRoot::ClassesRoot, "Vivix\\shell\\open\\command", ""),
              "Vivix.SCR /S %1");
    uint32_t structVer = 0;
    EXPECT_TRUE(
        readKeyNumber(reg, RegRoot::CurrentUser, "Software\\Vivix", "StructVer", structVer));
    EXPECT_EQ(structVer, 13u);
    const char* uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vivix";
    EXPECT_EQ(keyString(reg, RegRoot::LocalMachine, uninstallKey, "DisplayName"),
              "The Vivixian Screen Saver");
    EXPECT_EQ(keyString(reg, RegRoot::LocalMachine, uninstallKey, "UninstallString"),
              dir + "/UnInstall.EXE");
    EXPECT_EQ(keyString(reg, RegRoot::LocalMachine, uninstallKey, "DisplayVersion"),
              "Vivix " + formatProgramVersion(releaseProgramVersion()));
    EXPECT_EQ(keyString(reg, RegRoot::LocalMachine, uninstallKey, "HelpTelephone"),
              "E-Mail support only");
    EXPECT_EQ(keyString(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", "SCRNSAVE.EXE"),
              system + "/VIVIX.SCR");

    // XScreenSaver plays the installed saver, after the user's own programs.
    const std::string xs = text(temp.path + "/.xscreensaver");
    // The user's programs keep their order and the saver is appended, with its name in quotes and
    // two spaces before the command.
    EXPECT_EQ(xscreensaverPrograms(xs),
              (std::vector<std::string>{"maze -root", "xflame -root",
                                        "\"Vivix\"  " + system + "/VIVIX.SCR -root"}));
    // The mode changes from random to one. The selection counts from zero, so 2 is the third
    // entry, the one just added.
    EXPECT_NE(xs.find("mode:\t\tone"), std::string::npos);
    EXPECT_NE(xs.find("selected:\t\t2"), std::string::npos);

    // The uninstaller, started from the program folder, hands over to its copy.
    UninstallHooks hooks;
    std::string copy;
    hooks.ask = [](const std::string&, const std::string&) { return true; };
    hooks.inform = [](const std::string&, const std::string&) {};
    // Nothing is launched here: the hook notes which copy would run and reports success, and the
    // test then plays that second process itself.
    hooks.start = [&copy](const std::string& path) {
        copy = path;
        return true;
    };
    // The order matters. Called with the path in the program folder, the uninstaller passes its
    // copy to hooks.start and returns relaunched. Only then does copy hold a path, and the second
    // call with it does the removal.
    ASSERT_EQ(runUninstall(reg, dir + "/UnInstall.EXE", hooks), UninstallResult::relaunched);
    ASSERT_EQ(runUninstall(reg, copy, hooks), UninstallResult::removed);

    // Equality works in both directions: a leftover of the installation fails it, and so does a
    // user's file that was removed, such as Desktop/notes.txt.
    std::set<std::string> after = files();
    after.erase(".xscreensaver");
    EXPECT_EQ(after, before);
    for (const std::string& folder : {dir, group, temp.path + "/.local/share/vivix"})
        EXPECT_FALSE(fileExists(folder)) << folder;
    const std::string xsAfter = text(temp.path + "/.xscreensaver");
    // The saver's entry has gone while the two programs from before remain in their order. The
    // mode and selection below are also back at the user's values, random and 0.
    EXPECT_EQ(xscreensaverPrograms(xsAfter),
              (std::vector<std::string>{"maze -root", "xflame -root"}));
    EXPECT_NE(xsAfter.find("mode:\t\trandom"), std::string::npos);
    EXPECT_NE(xsAfter.find("selected:\t\t0"), std::string::npos);
    // Covers the three registry roots the installation wrote to. The user's own key is checked
    // after the loop, to show that the removal keeps to these keys.
    for (const auto& [root, key] : std::vector<std::pair<RegRoot, std::string>>{
             {RegRoot::CurrentUser, "Control Panel\\Screen Saver.Vivix"},
             {RegRoot::CurrentUser, "Software\\Vivix"},
             {RegRoot::ClassesRoot, ".VVX"},
             {RegRoot::ClassesRoot, "Vivix"},
             {RegRoot::LocalMachine, uninstallKey}})
        EXPECT_FALSE(regKeyExists(reg, root, key)) << key;
    EXPECT_EQ(keyString(reg, RegRoot::CurrentUser, "Software\\Other", "Kept"), "yes");
    // This value sits in a key that is not the program's own, so the value itself is what must be
    // cleared.
    EXPECT_EQ(keyString(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", "SCRNSAVE.EXE"), "");
}

// Runs the installation twice against a saver path that cannot be overwritten. In the first round
// the obstacle goes away while the message is up, in the second it stays.
TEST_F(SetupInstall, ALockedSaverFileAsksOnceThenTriesOnceMore) {
    SetupState state;
    fillSetupDefaults(env, state);
    const std::string saver = specialFolderPath(SpecialFolder::system) + "/VIVIX.SCR";
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "old version closed" : "still running");
        // Both rounds share the recorded captions, so they are emptied first to let each round
        // compare a whole list.
        messages.clear();
        // A target that cannot be replaced: a folder of that name with something in it.
        put(saver + "/in use");
        // The handler captures the loop variable by reference, so it is set anew in each round
        // before the installation can call it.
        onMessage = [&](const std::string& caption) {
            if (caption == "Close old versions" && closed)
                std::filesystem::remove_all(saver);
        };
        // The outcome follows closed: the second try succeeds once the folder has gone, and the
        // installation fails if it is still there.
        EXPECT_EQ(runInstallation(env, state), closed);
        if (closed) {
            EXPECT_EQ(messages, (std::vector<std::string>{"Close old versions"}));
            EXPECT_EQ(text(saver), "#!/bin/sh\necho the program\n");
            // The saver is now a regular file. It has to go so that the next round can make a
            // folder of the same name.
            std::filesystem::remove(saver);
        } else {
            // The question appears once, and the second failure gives the problem message instead
            // of asking again.
            EXPECT_EQ(messages,
                      (std::vector<std::string>{"Close old versions", "Install Problem..."}));
        }
    }
}

TEST_F(SetupInstall, SpeedClassAndSloganAsStored) {
    // The pairs sit on both sides of the limits: 200 gives 0 but 201 gives 3, and 300 gives 5 but
    // 301 gives 6. A speed of 0 MHz falls into the lowest class.
    const struct {
        uint32_t mhz;
        int32_t speed;
    } speeds[] = {{0, 0}, {200, 0}, {201, 3}, {233, 3}, {266, 5}, {300, 5}, {301, 6}};
    SetupState state;
    fillSetupDefaults(env, state);
    for (const auto& s : speeds) {
        // The speed is copied into the lambda, so the hook does not depend on the loop variable
        // after the round ends.
        env.hooks.processorMhz = [mhz = s.mhz] { return mhz; };
        ASSERT_TRUE(mainCopy(env, state));
        // Starts at -1, which no row expects, so a value that was not read cannot pass as class 0.
        int32_t speed = -1;
        readSettingsNumber(env.store, "Speed", speed);
        EXPECT_EQ(speed, s.speed) << s.mhz << " MHz";
    }
    // Three ways a slogan ends: at an opening brace, at a tab, and at 256 characters, to which the
    // text of 300 is cut.
    EXPECT_EQ(sloganFromText("Palette dreams{and more}"), "Palette dreams");
    EXPECT_EQ(sloganFromText("Tab\tstops"), "Tab");
    EXPECT_EQ(sloganFromText(std::string(300, 'a')).size(), 256u);
    // Without a slogan file an older slogan goes.
    std::filesystem::remove(source + "/Slogan.TXT");
    // The runs in the loop stored a slogan from the file that has just been removed, so this run
    // must clear it and still succeed.
    ASSERT_TRUE(mainCopy(env, state));
    EXPECT_EQ(setting("Slogan"), "");
}

TEST_F(SetupInstall, DisplaysLeftInTheProgramFolderMoveToTheSavedDisplays) {
    SetupState state;
    fillSetupDefaults(env, state);
    // The same name exists in both folders with different contents, which shows which of them
    // survives: the one moved from the program folder replaces the older one in Settings.
    put(state.installDir + "/Left Behind.VVX", "[Display]\n");
    put(state.installDir + "/Settings/Left Behind.VVX", "older");
    ASSERT_TRUE(mainCopy(env, state));
    EXPECT_FALSE(fileExists(state.installDir + "/Left Behind.VVX"));
    EXPECT_EQ(text(state.installDir + "/Settings/Left Behind.VVX"), "[Display]\n");
    // Samples only when asked.
    EXPECT_FALSE(fileExists(state.installDir + "/Settings/Sample One.VVX"));
}

// The cases pin down the rule: upper or lower case does not matter and text may follow the name,
// but the dot before exe is required. A folder called setup is not enough.
TEST(SetupName, TheInstallerRunsUnderAnyNameHoldingSetupExe) {
    const struct {
        const char* path;
        bool setup;
    } cases[] = {
        {"/home/u/vivix-release/vivix-setup.exe", true},
        {"./SETUP.EXE", true},
        {"/tmp/My Setup.Exe.old", true},
        {"/usr/bin/vivix", false},
        {"/opt/setup/vivix", false},
        {"/tmp/setup_exe", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSetupProgramName(c.path), c.setup) << c.path;
}

}  // namespace
}  // namespace vivix::test
