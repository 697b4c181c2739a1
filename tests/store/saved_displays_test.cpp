/*
 * Covers the life of the saved-displays folder: finding or making it, loading from it, filling it
 * with default displays at start-up, test runs and deletion. The tests work on real files in a
 * temporary folder and check the module lists, the Active value and the palette hold afterwards.
 * Start-up depends on whether the settings key existed before, so tests set that flag themselves.
 * Hooks on the store stand in for the plug-in loader and the saver that a test run launches.
 */
#include "store/saved_displays.h"

#include <gtest/gtest.h>

#include "modules/builtin_kinds.h"
#include "store/display_file.h"
#include "store/display_transfer.h"
#include "store/saver_settings.h"
#include "store_fixture.h"

namespace vivix::test {
namespace {

using SavedDisplaysTest = StoreFixture;

// useFolder is not called here, so no folder is stored yet and the first request has to choose,
// create and record one.
TEST_F(SavedDisplaysTest, AMissingFolderValueGetsTheDataFolderMadeAndStored) {
    const std::string expected = temp.path + "/data/vivix/Saved Displays";
    EXPECT_EQ(expected, savedDisplaysFolder(store));
    EXPECT_TRUE(isFolder(expected));
    std::string stored;
    ASSERT_TRUE(readSettingsString(store, "VivixSav", stored));
    EXPECT_EQ(expected, stored);
    EXPECT_EQ(expected + "/Mine.VVX", displayFilePath(store, "Mine"));
}

TEST_F(SavedDisplaysTest, LoadsThatFailStillReleaseThePaletteHold) {
    const std::string folder = useFolder();
    // A folder that carries a display's file name must fail to load like any unreadable file.
    makeFolders(folder + "/Folder.VVX");
    writeFileAtomic(folder + "/Plug.VVX",
                    std::string("[Header]\nMagic=1\n[Bezier]\nUsed=1\n[PlugIn]\nUsed=1\n"
                                "PluginPath=missing.so\n"));
    // The length 12 covers the eleven bytes written out and the literal's terminating zero.
    writeFileAtomic(folder + "/Garbage.VVX", std::string("\x01\x02garbage\xff\xfe", 12));
    writeFileAtomic(folder + "/Empty.VVX", std::string());
    for (const char* name : {"Missing", "Folder", "Plug", "Garbage", "Empty"}) {
        EXPECT_EQ(0, loadDisplay(store, name)) << name;
        // Checked after every failure, because a hold left behind would carry over into the next
        // load.
        EXPECT_EQ(0, engine->paletteHold.load()) << name;
        if (std::string(name) == "Plug") {
            EXPECT_EQ(1, count(kModuleBezier));  // added before the PlugIn failed: stays
            EXPECT_EQ(0, count(kModulePlugIn));  // unbound, it has nothing to draw with
            EXPECT_EQ(0u, fw.kindActive[kModulePlugIn]);
        }
    }
    // The name of the last display tried is kept even though its load failed.
    EXPECT_EQ("Empty", store.display.name);
    // A file that cannot be understood must be left on disk, not deleted or replaced.
    EXPECT_TRUE(fileExists(folder + "/Garbage.VVX"));
}

TEST_F(SavedDisplaysTest, APlugInLoadsThroughTheBindingHook) {
    const std::string folder = useFolder();
    writeFileAtomic(folder + "/Plug.VVX",
                    std::string("[Header]\nMagic=1\n[PlugIn]\nUsed=1\nPluginPath=fine.so\n"));
    // Accepts just one path, so the load succeeds only if the PluginPath from the file has reached
    // the instance before the hook runs.
    store.hooks.loadPluginLibrary = [](Store&, ModuleInstance& m) {
        return std::string(m.pluginPath) == "fine.so";
    };
    EXPECT_EQ(1, loadDisplay(store, "Plug"));
    EXPECT_EQ(1u, fw.kindActive[kModulePlugIn]);
}

TEST_F(SavedDisplaysTest, StartUpInAnEmptyFolderMakesTheDefaultsOfTheCreatableKinds) {
    const std::string folder = useFolder();
    // Start-up does nothing for a store whose settings key is new, so the test declares it as
    // already existing.
    store.settingsKeyExisted = true;
    // Active names a display that does not exist, which start-up has to replace with one it has
    // made.
    writeSettingsString(store, "Active", "Nowhere");
    startDisplays(store);
    // Bezier and Cyclic are the kinds of this fixture; without the Random module there is no
    // "[R] Saved Sound Settings" yet, so the first default display plays.
    EXPECT_EQ((std::vector<std::string>{"[D] Bezier", "[D] Cyclic"}), listDisplayNames(store));
    EXPECT_EQ("[D] Bezier", active());
    EXPECT_EQ(1, count(kModuleBezier));
    EXPECT_EQ(10, store.settings.homingRate);  // the settings were read

    // A second start with files present creates nothing and plays "Active".
    writeSettingsString(store, "Active", "[D] Cyclic");
    // With one default display deleted, a count of 1 after the restart shows that a folder that
    // still holds a file is not filled up again.
    deleteDisplay(store, "[D] Bezier");
    startDisplays(store);
    EXPECT_EQ(1u, countDisplays(store));
    EXPECT_EQ(1, count(kModuleCyclic));
    EXPECT_EQ(0, count(kModuleBezier));
}

// Runs start-up against the real module kinds, so the expected number is computed from what is
// available and does not need changing when a kind is added.
TEST(StartUpTest, TheBuiltInKindsGetTheirDefaultDisplays) {
    StoreEnv env;
    Framework fw;  // the kinds present in this build, not the fixture's fakes
    fw.clock = &env.clock;
    registerBuiltinKinds(fw);
    // Replaces the framework that the environment set up; this has to happen before startDisplays,
    // which creates and plays displays through it.
    env.store.framework = &fw;
    env.store.settingsKeyExisted = true;
    env.useFolder();
    startDisplays(env.store);

    uint32_t expected = 0;
    // Both ends are included: one default display is expected for each available kind from Bezier
    // to Cube.
    for (int32_t k = kModuleBezier; k <= kModuleCube; ++k) {
        expected += isBuiltinKindAvailable(fw, k) ? 1 : 0;
    }
    // 17 "[D]" displays and "[R] Saved Sound Settings" once every kind exists.
    expected += isBuiltinKindAvailable(fw, kModuleRandom) ? 1 : 0;
    EXPECT_EQ(expected, countDisplays(env.store));
    if (isBuiltinKindAvailable(fw, kModuleRandom)) {
        EXPECT_TRUE(fileExists(displayFilePath(env.store, kRandomDisplayName)));
    }
    // The instances belong to the local framework, so they are freed here before it goes out of
    // scope.
    freeAllModuleLists(fw);
}

TEST_F(SavedDisplaysTest, AFirstStartWithoutSetupPreparesTheFolderAndPlays) {
    ASSERT_FALSE(store.settingsKeyExisted);
    startDisplays(store);  // the original: nothing when the key did not exist
    EXPECT_EQ(0, count(kModuleBezier));

    // Does the work that the plain start left undone: it stores the folder and the settings, makes
    // the two default displays and plays the first.
    prepareFirstStart(store);
    const std::string folder = temp.path + "/data/vivix/Saved Displays";
    std::string stored;
    ASSERT_TRUE(readSettingsString(store, "VivixSav", stored));
    EXPECT_EQ(folder, stored);
    // The size goes in as the room in the buffer; the value is read raw because its registry type
    // matters as well as its contents.
    uint32_t type = 0, size = 4;
    uint8_t bytes[4];
    ASSERT_EQ(kRegOk,
              regQueryValue(registry, settingsKey(store), "HomingRate", &type, bytes, &size));
    EXPECT_EQ(kRegDword, type);
    EXPECT_EQ(10, store.settings.homingRate);
    EXPECT_EQ(2u, countDisplays(store));
    EXPECT_EQ(1, count(kModuleBezier));
    EXPECT_EQ("[D] Bezier", active());
}

// Creating a default display works through the running state, so it also changes what is loaded:
// the controls go back to their defaults while the effects and custom colours stay.
TEST_F(SavedDisplaysTest, DefaultDisplaysResetThePaletteControlsButKeepEffectsAndCustom) {
    useFolder();
    palette().controls[0][kPaletteScale].value = 12;
    palette().effect = {kEffectCustom, kEffectFade, kEffectFade};
    palette().custom[3] = CustomColor{1, 2, 3, 1};
    ASSERT_TRUE(createDefaultDisplay(store, kModuleCyclic, "[D] Cyclic"));
    EXPECT_EQ(100, palette().controls[0][kPaletteScale].value);
    EXPECT_EQ(kEffectCustom, palette().effect[0]);
    EXPECT_EQ((CustomColor{1, 2, 3, 1}), palette().custom[3]);
    EXPECT_EQ(1, count(kModuleCyclic));
    EXPECT_EQ("[D] Cyclic", store.display.name);
    // The Random kind is not registered in this fixture. The creation must fail and leave the
    // Cyclic instance from the previous call running.
    EXPECT_FALSE(createDefaultDisplay(store, kModuleRandom, kRandomDisplayName));
    EXPECT_EQ(1, count(kModuleCyclic));
}

TEST_F(SavedDisplaysTest, ATestRunPlaysTheEditedDisplayAndPutsActiveBack) {
    const std::string folder = useFolder();
    writeSettingsString(store, "Active", "Chosen");
    addModuleInstance(fw, kModuleBezier);
    // Static, so that the lambda can count without a capture; it is set back to 0 below in case
    // the test runs more than once in a process.
    static int started = 0;
    started = 0;
    store.hooks.startTestSaver = [](Store& s) {
        std::string a;
        readSettingsString(s, "Active", a);
        // Adds 1 when Active already names the testing display and 100 when it does not, so the
        // total is 1 only for a single call made at the right time.
        started += a == kTestingDisplayName ? 1 : 100;
        return true;
    };
    beginTestRun(store);
    EXPECT_EQ(1, started);
    EXPECT_TRUE(store.testRunActive);
    EXPECT_TRUE(fileExists(folder + "/Testing Current Settings.VVX"));

    static int refreshed = 0;
    DisplayDialogs dialogs;
    dialogs.refreshDisplayLists = [](void*) { ++refreshed; };
    // Ending the run removes the temporary file, restores Active and refreshes the lists. The
    // second call finds no run in progress and must not refresh again.
    endTestRun(store, &dialogs);
    endTestRun(store, &dialogs);  // only once
    EXPECT_EQ(1, refreshed);
    EXPECT_FALSE(fileExists(folder + "/Testing Current Settings.VVX"));
    EXPECT_EQ("Chosen", active());
}

// The same read-only file is refused by a save but removed by a delete, so the attribute protects
// against overwriting and not against deletion.
TEST_F(SavedDisplaysTest, DeletingClearsTheReadOnlyAttributeAndSavingRefusesIt) {
    const std::string folder = useFolder();
    addModuleInstance(fw, kModuleBezier);
    ASSERT_TRUE(saveDisplay(store, "Locked"));
    setReadOnly(folder + "/Locked.VVX", true);
    EXPECT_FALSE(saveDisplay(store, "Locked"));
    EXPECT_TRUE(deleteDisplay(store, "Locked"));
    EXPECT_EQ(0u, countDisplays(store));
}

}  // namespace
}  // namespace vivix::test
