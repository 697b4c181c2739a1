// Displays with a plug-in module in the saver: the active display binds its library from the
// plug-in folder and draws it, a snapshot leaves it drawing, a fault inside it while drawing
// leaves the breadcrumb and ends drawing cleanly, a library outside the folder is never loaded,
// and the real executable supplies the kit to the example plug-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "../framework/plugins/probe_record.h"
#include "framework/module_lists.h"
#include "platform/files.h"
#include "platform/loadable_library.h"
#include "runtime/draw_thread.h"
#include "runtime_fixture.h"
#include "store/saved_displays.h"

namespace vivix::test {
namespace {

const std::string kTestPlugIns = std::string(VIVIX_BINARY_DIR) + "/test-plugins";

struct PlugInDisplay : RuntimeFixture {
    // Saves the display `name` holding one PlugIn instance naming `library`, makes it active and
    // the test plug-ins' folder the plug-in folder.
    void savePlugInDisplay(const std::string& name, const std::string& library) {
        DisplayMaker maker(registry.reg);
        ModuleInstance* m = addModuleInstance(maker.fw, kModulePlugIn);
        ASSERT_NE(m, nullptr);
        std::snprintf(m->pluginPath, sizeof m->pluginPath, "%s", library.c_str());
        ASSERT_TRUE(saveDisplay(maker.store, name));
        registry.setString("Active", name.c_str());
        registry.setString("PlugInDir", kTestPlugIns.c_str());
    }
    static bool isLoaded(const std::string& file) {
        void* h = findOpenLibrary(kTestPlugIns + "/" + file);
        if (h != nullptr)
            closeLoadableLibrary(h);
        return h != nullptr;
    }
    ProbeRecord probe(const std::string& file) {
        ProbeRecord r{};
        void* h = findOpenLibrary(kTestPlugIns + "/" + file);
        EXPECT_NE(h, nullptr) << file << " is not loaded";
        if (h != nullptr) {
            std::memcpy(&r, findLoadableSymbol(h, "probe"), sizeof r);
            closeLoadableLibrary(h);
        }
        return r;
    }
};

TEST_F(PlugInDisplay, ActiveDisplayPlaysThePlugInAndASnapshotLeavesItDrawing) {
    savePlugInDisplay("Plug", "probe.so");
    startDrawing(*rt);
    EXPECT_EQ(rt->store.display.name, "Plug");
    ModuleInstance* m = rt->fw.moduleLists[kModulePlugIn];
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(rt->fw.kindActive[kModulePlugIn], 1u);
    EXPECT_EQ(probe("probe.so").initializeCalls, 1);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(probe("probe.so").drawCalls, 1);
    EXPECT_EQ(probe("probe.so").width, 160);

    // F1's snapshot: the copy is saved and released; the bound instance keeps its library.
    rt->block->snapshotRequest = 1;
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(rt->snapshotCount.load(), 1u);
    std::string saved;
    ASSERT_TRUE(readFile(displayFilePath(rt->store, "Capture #0"), saved));
    EXPECT_NE(saved.find("PluginPath=probe.so"), std::string::npos);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(probe("probe.so").drawCalls, 3) << "the plug-in goes on drawing";
    endDrawing(*rt);
    EXPECT_EQ(probe("probe.so").closeCalls, 1);
}

// A display file with two PlugIn sections: each instance binds the library it names.
TEST_F(PlugInDisplay, EachPlugInSectionBindsItsOwnLibrary) {
    savePlugInDisplay("Two", "probe.so");
    {
        // The fallback of a display that does not load.
        DisplayMaker maker(registry.reg);
        addModuleInstance(maker.fw, kModuleRandom);
        ASSERT_TRUE(saveDisplay(maker.store, kRandomDisplayName));
    }
    ASSERT_TRUE(writeFileAtomic(displayFilePath(rt->store, "Two"),
                                std::string("[Header]\nMagic=1\n[PlugIn]\nUsed=1\n"
                                            "PluginPath=probe.so\n[PlugIn1]\nUsed=1\n"
                                            "PluginPath=probe_no_close.so\n")));
    // The second names a library that does not bind: the display does not load at all.
    startDrawing(*rt);
    EXPECT_EQ(registry.setting("Active"), kRandomDisplayName);
    EXPECT_EQ(rt->fw.moduleLists[kModulePlugIn], nullptr);
    EXPECT_FALSE(isLoaded("probe_no_close.so"));
    endDrawing(*rt);
    EXPECT_FALSE(isLoaded("probe.so")) << "the first one's library went with the failed load";

    ASSERT_TRUE(writeFileAtomic(displayFilePath(rt->store, "Two"),
                                std::string("[Header]\nMagic=1\n[PlugIn]\nUsed=1\n"
                                            "PluginPath=probe.so\n[PlugIn1]\nUsed=1\n"
                                            "PluginPath=probe_fault_draw.so\n")));
    registry.setString("Active", "Two");  // the fallback took its place
    startDrawing(*rt);
    EXPECT_EQ(rt->store.display.name, "Two");
    ModuleInstance* first = rt->fw.moduleLists[kModulePlugIn];
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_NE(first->pluginLibrary, first->next->pluginLibrary);
    EXPECT_EQ(first->next->ownsPluginLibrary, 1u);
    ASSERT_EQ(runFrame(*rt), FrameOutcome::Drawn);
    EXPECT_EQ(probe("probe.so").lastInstance, first);
    EXPECT_EQ(probe("probe_fault_draw.so").lastInstance, first->next);
    endDrawing(*rt);
}

TEST_F(PlugInDisplay, FaultInsideThePlugInWhileDrawingEndsDrawingCleanly) {
    savePlugInDisplay("Faulty", "probe_fault_draw.so");
    registry.setString("Exception", "None");
    EXPECT_EQ(runDrawing(*rt, nullptr, 5), 1u) << "the second call faults";
    EXPECT_EQ(registry.setting("Exception"), "Faulty.PlugIn");
    EXPECT_FALSE(rt->fw.running.load());
    EXPECT_EQ(rt->fw.palette, nullptr);
    EXPECT_EQ(probe("probe_fault_draw.so").closeCalls, 1) << "closed after the fault";
}

TEST_F(PlugInDisplay, ALibraryOutsideThePlugInFolderIsNeverLoaded) {
    // The display names a real plug-in, but by a path out of the plug-in folder.
    const std::string outside = "../test-plugins/probe.so";
    savePlugInDisplay("Escape", outside);
    registry.setString("PlugInDir", (std::string(VIVIX_BINARY_DIR) + "/PlugIns").c_str());
    testing::internal::CaptureStderr();
    startDrawing(*rt);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rt->fw.moduleLists[kModulePlugIn], nullptr);
    EXPECT_NE(rt->fw.moduleLists[kModuleCyclic], nullptr) << "the fallback display plays";
    EXPECT_FALSE(isLoaded("probe.so"));
    EXPECT_NE(said.find("is not in the plug-in folder"), std::string::npos) << said;
    endDrawing(*rt);
}

// The real program: the example plug-in, in the default plug-in folder of a fresh home, finds
// the kit's functions in the executable and draws.
TEST(PlugInExecutable, RendersADisplayFileWithTheExamplePlugIn) {
    TempRegistry home;
    const std::string folder = home.folder + "/data/vivix/PlugIns";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(VIVIX_BINARY_DIR) + "/PlugIns/rings.so",
                               folder + "/rings.so");
    const std::string display = home.folder + "/Rings.VVX";
    ASSERT_TRUE(writeFileAtomic(display, std::string("[Header]\nMagic=1\nClearFirst=1\n"
                                                     "[PlugIn]\nUsed=1\nPluginPath=rings.so\n")));
    const std::string out = home.folder + "/rings.png";
    const std::string cmd = std::string(VIVIX_BINARY_DIR) + "/vivix --render '" + display +
                            "' --size 160x120 --frames 12 --out '" + out + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    const int status = pclose(p);
    ASSERT_TRUE(got);
    EXPECT_EQ(status, 0) << line;
    // Twelve rings of the example's default step: some of the picture is drawn.
    int frames = 0, slots = 0;
    double nonBlack = 0;
    ASSERT_EQ(std::sscanf(line, "frames %d, slots %d, non-black %lf%%", &frames, &slots, &nonBlack),
              3)
        << line;
    EXPECT_EQ(frames, 12);
    EXPECT_GT(slots, 2);
    EXPECT_GT(nonBlack, 0.0);
    EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace vivix::test
