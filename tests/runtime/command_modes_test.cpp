// The command modes on top of the platform frame's: which command lines ask for the preview, and
// a test run of a display file in the older binary format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "runtime/command_line_test.h"
#include "runtime/draw_thread.h"
#include "runtime_fixture.h"
#include "store/legacy_display.h"

namespace vivix::test {
namespace {

TEST(CommandModes, OnlyThePreviewSwitchMeansPreviewMode) {
    struct Case {
        std::vector<std::string> args;
        bool preview;
    } cases[] = {
        {{"/P", "4711"}, true},
        {{"/p4711"}, true},
        {{"/P:4711"}, true},
        {{"/l", "12"}, true},
        {{"-P", "12"}, true},
        {{}, false},
        {{"/S"}, false},
        {{"/C"}, false},
        {{"-window-id", "12"}, false},
        {{"--list-kinds"}, false},
        // Paths hold '/': a file after the run switch never makes a preview.
        {{"/S", "/home/paul/Plasma.VVX"}, false},
        {{"/S", "/lib/x.vvx", "/P"}, false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        EXPECT_EQ(isPreviewMode(c.args), c.preview) << line;
    }
}

// A binary display file: the magic, then records of key path, value name, type and data.
std::string binaryDisplay(const std::string& keyPath, const std::string& name, uint32_t value) {
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    std::string bytes("\x00\x42\x00\x42", 4);
    bytes += u32(uint32_t(keyPath.size() + 1)) + keyPath + '\0';
    bytes += u32(uint32_t(name.size() + 1)) + name + '\0';
    bytes += u32(kRegDword) + u32(4) + u32(value);
    return bytes;
}

using CommandLineTest = RuntimeFixture;

TEST_F(CommandLineTest, ABinaryDisplayFileIsConvertedAndPlayedAsATestRun) {
    const std::string file = registry.folder + "/Old Show.VVX";
    ASSERT_TRUE(writeFileAtomic(file, binaryDisplay("Modules\\Cyclic", "Control8", 77)));
    registry.setString("Active", "[D] Cyclic");
    rt->options.displayFile = file;
    create();
    EXPECT_TRUE(rt->testRun);
    EXPECT_EQ(registry.setting("Active"), "Testing Current Settings");
    EXPECT_EQ(rt->fw.moduleLists[kModuleCyclic], nullptr) << "drawing start loads it again";

    startDrawing(*rt);
    EXPECT_EQ(rt->store.display.name, "Testing Current Settings");
    ASSERT_NE(rt->fw.moduleLists[kModuleCyclic], nullptr);
    EXPECT_EQ(rt->fw.moduleLists[kModuleCyclic]->value[kDurationSlot], 77);
    endDrawing(*rt);
    // The conversion went through the legacy tree, which is gone again; the file is untouched.
    EXPECT_FALSE(userKeyExists(registry.reg, legacyDisplayPath(rt->store, kTestingDisplayName)));
    std::string bytes;
    ASSERT_TRUE(readFile(file, bytes));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x42\x00\x42", 4));

    destroySaverWindow(frame);
    EXPECT_EQ(registry.setting("Active"), "[D] Cyclic");
    EXPECT_FALSE(std::filesystem::exists(displayFilePath(rt->store, kTestingDisplayName)));
}

}  // namespace
}  // namespace vivix::test
