// The uninstaller in a temporary home over a hand-made installation: the relaunch, the first
// question, what goes and what stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/xscreensaver_config.h"
#include "tests/platform/temp_folder.h"
#include "uninstall/uninstaller.h"

namespace vivix::test {
namespace {

constexpr const char* kSettingsKey = "Control Panel\\Screen Saver.Vivix";

// A home of its own with an installation laid out by SetUp. temp must stay the first member, since
// the environment variables and the registry path are built from it. The hooks record what
// runUninstall asks, tells and starts instead of showing or running anything.
struct Uninstall : ::testing::Test {
    TempFolder temp;
    ScopedEnv home{"HOME", temp.path.c_str()};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp.path + "/config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (temp.path + "/data").c_str()};
    Registry reg;
    std::vector<std::string> asked;
    // Read when the question is asked, so a test can change it after SetUp.
    bool answer = true;
    std::string started;
    bool informed = false;
    UninstallHooks hooks;
    std::string installDir, savedDir, plugInDir, windows, system, self;

    // Also run again inside a test, for a second installation in the same home.
    void SetUp() override {
        // A second SetUp opens the same database file again, so the earlier connection is closed
        // first.
        closeRegistry(reg);
        openRegistry(reg, temp.path + "/registry.sqlite");
        hooks.ask = [this](const std::string&, const std::string& title) {
            asked.push_back(title);
            return answer;
        };
        hooks.inform = [this](const std::string&, const std::string&) { informed = true; };
        hooks.start = [this](const std::string& path) {
            started = path;
            return true;
        };
        installDir = temp.path + "/.local/opt/Vivix";
        savedDir = installDir + "/Settings";
        plugInDir = installDir + "/PlugIns";
        windows = specialFolderPath(SpecialFolder::windows);
        system = specialFolderPath(SpecialFolder::system);
        // runUninstall looks for kRelaunchName in the path it is given. A run from self therefore
        // skips the relaunch and goes straight to the first question.
        self = joinPath(windows, kRelaunchName);
        for (const std::string& f : {savedDir, plugInDir, windows, system})
            makeFolders(f);
        RegKey key;
        regCreateKey(reg, RegRoot::CurrentUser, kSettingsKey, &key);
        // The uninstaller finds these three folders only through the settings; a missing value
        // reads as empty and its folder is left alone.
        regSetString(reg, key, "VivixDir", installDir);
        regSetString(reg, key, "VivixSav", savedDir);
        regSetString(reg, key, "PlugInDir", plugInDir);
        // The first three are deleted by name from a fixed list, Old.VVX by the *.VVX pattern.
        for (const char* name : {"Vivix.EXE", "UnInstall.EXE", "ReadMe.TXT", "Old.VVX"})
            put(joinPath(installDir, name));
        put(joinPath(savedDir, "Mine.VVX"));
        put(joinPath(plugInDir, "Extra.so"));
        // Spelled in other case than the "Vivix.SCR" the uninstaller asks for, so the lookup
        // without case is needed to find it.
        put(joinPath(system, "VIVIX.SCR"));
        put(self);
    }
    // Returns void because ASSERT_TRUE needs it; a failed write ends only this helper, and the
    // test goes on with the failure recorded.
    void put(const std::string& path, const std::string& text = "x") {
        makeFolders(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(writeFileAtomic(path, text));
    }
    UninstallResult run(const std::string& from) { return runUninstall(reg, from, hooks); }
};

TEST_F(Uninstall, FromTheProgramFolderItOnlyStartsACopyOfItself) {
    put(joinPath(installDir, "UnInstall.EXE"), "the uninstaller");
    // SetUp already put a file there; without it, a copy found after the run can only come from
    // the run.
    deleteFile(self);
    EXPECT_EQ(run(joinPath(installDir, "UnInstall.EXE")), UninstallResult::relaunched);
    EXPECT_EQ(started, self);
    std::string copy;
    ASSERT_TRUE(readFile(self, copy));
    EXPECT_EQ(copy, "the uninstaller");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(fileExists(joinPath(installDir, "Vivix.EXE")));
}

TEST_F(Uninstall, NoAtTheFirstQuestionChangesNothing) {
    answer = false;
    // The question comes before the settings are read or anything is deleted, so a refusal leaves
    // files and registry whole.
    EXPECT_EQ(run(self), UninstallResult::declined);
    EXPECT_EQ(asked, (std::vector<std::string>{"UnInstall"}));
    EXPECT_TRUE(fileExists(joinPath(installDir, "Vivix.EXE")));
    EXPECT_TRUE(fileExists(joinPath(system, "VIVIX.SCR")));
    EXPECT_TRUE(regKeyExists(reg, RegRoot::CurrentUser, kSettingsKey));
    EXPECT_FALSE(informed);
}

TEST_F(Uninstall, RemovesTheInstallationButNotWhatItDidNotMake) {
    put(joinPath(installDir, "notes.txt"));  // the user's own file keeps the folder
    put(joinPath(temp.path, "Desktop/Unrelated.desktop"));
    setReadOnly(joinPath(savedDir, "Mine.VVX"), true);
    // Saved displays are deleted with a second try after clearing the read-only mark, but files on
    // the fixed list get one plain delete, so this one survives.
    setReadOnly(joinPath(installDir, "ReadMe.TXT"), true);
    RegKey other;
    regCreateKey(reg, RegRoot::CurrentUser, "Control Panel\\Other", &other);
    EXPECT_EQ(run(self), UninstallResult::removed);
    EXPECT_TRUE(informed);
    // No launcher was ever installed, so there is nothing to ask about it.
    EXPECT_EQ(asked, (std::vector<std::string>{"UnInstall"}));
    EXPECT_FALSE(fileExists(joinPath(system, "VIVIX.SCR")));
    EXPECT_FALSE(fileExists(savedDir)) << "a read-only display is made writable and deleted";
    EXPECT_FALSE(fileExists(plugInDir));
    EXPECT_FALSE(fileExists(joinPath(installDir, "Vivix.EXE")));
    EXPECT_FALSE(fileExists(joinPath(installDir, "Old.VVX")));
    EXPECT_TRUE(fileExists(joinPath(installDir, "ReadMe.TXT"))) << "a read-only listed file stays";
    EXPECT_TRUE(fileExists(joinPath(installDir, "notes.txt")));
    EXPECT_TRUE(fileExists(joinPath(temp.path, "Desktop/Unrelated.desktop")));
    EXPECT_FALSE(regKeyExists(reg, RegRoot::CurrentUser, kSettingsKey));
    // A neighbour under the same parent key shows that only the saver's own subtree is deleted.
    EXPECT_TRUE(regKeyExists(reg, RegRoot::CurrentUser, "Control Panel\\Other"));
    EXPECT_FALSE(fileExists(self)) << "the copy removes itself at the end";
}

TEST_F(Uninstall, TheSharedPlugInStaysWhileASiblingSaverIsInstalled) {
    const std::string plugIn = temp.path + "/player/Plugins/vis_quorv.dll";
    const std::string helper = temp.path + "/player/Plugins/instregloc.exe";
    const std::string foreign = temp.path + "/player/Plugins/other.dll";
    // Both passes share one home. The first run deletes the folders, the settings key and self, so
    // SetUp builds them again, and the second pass has to delete the sibling's file left by the
    // first.
    for (bool sibling : {true, false}) {
        SCOPED_TRACE(sibling ? "with a sibling" : "alone");
        SetUp();
        put(plugIn);
        put(helper);
        put(foreign);
        if (sibling)
            put(joinPath(system, "Moriv.SCR"));
        else
            deleteFile(joinPath(system, "Moriv.SCR"));
        RegKey key;
        regCreateKey(reg, RegRoot::CurrentUser, "Software\\Quorvane\\Plugins\\WinAMP", &key);
        regSetString(reg, key, "WinAMP Plugin Location", plugIn);
        EXPECT_EQ(run(self), UninstallResult::removed);
        EXPECT_EQ(fileExists(plugIn), sibling);
        // The helper is not named in the registry; it is looked for beside the plug-in and shares
        // its fate.
        EXPECT_EQ(fileExists(helper), sibling);
        // A value naming any other file never deletes it.
        regSetString(reg, key, "WinAMP Plugin Location", foreign);
        // The first run deleted its own copy and the settings key. This run finds every setting
        // empty but still reaches the plug-in step, as that reads a key of its own. With the
        // sibling gone, only the check of the file name keeps the foreign file.
        put(self);
        run(self);
        EXPECT_TRUE(fileExists(foreign));
    }
}

TEST_F(Uninstall, AnOlderLauncherIsRemovedOnlyWhenTheAnswerIsYes) {
    const std::string startup = specialFolderPath(SpecialFolder::startup);
    for (bool yes : {false, true}) {
        SetUp();
        put(joinPath(startup, "Starter.desktop"));
        // This file alone would be enough to bring up the launcher question. It is also on the
        // list of installed files and goes even after a no, so only the startup entry is checked
        // below.
        put(joinPath(installDir, "Starter.EXE"));
        // SetUp does not empty the list, and the second pass would otherwise still hold the titles
        // of the first.
        asked.clear();
        // Set after SetUp, which puts its own hook back on each pass. The first question is always
        // answered yes, so that the run gets as far as the launcher.
        hooks.ask = [&](const std::string&, const std::string& title) {
            asked.push_back(title);
            return title == "UnInstall" || yes;
        };
        EXPECT_EQ(run(self), UninstallResult::removed);
        EXPECT_EQ(asked, (std::vector<std::string>{"UnInstall", "UnInstall Starter"}));
        EXPECT_EQ(fileExists(joinPath(startup, "Starter.desktop")), !yes);
    }
}

}  // namespace
}  // namespace vivix::test
