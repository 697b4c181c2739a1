// The settings live in a library of their own: the saver maps no Qt, and settings that cannot be
// loaded say so instead of failing silently.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/settings_library.h"
#include "tests/platform/shell_command.h"
#include "tests/platform/temp_folder.h"

namespace vivix {
namespace {

// Calls the path builder directly with three kinds of executable path, and checks the other two
// properties by running the built saver through a shell and searching its output. A bare "vivix"
// has no folder, so both candidates start from "."; "/vivix" must give "/libvivix-settings.so"
// with a single slash.
TEST(SettingsLibrary, IsLookedForBesideTheExecutableThenInItsLibraryFolder) {
    struct Case {
        const char* exe;
        const char* beside;
        const char* installed;
    } cases[] = {
        {"/usr/bin/vivix", "/usr/bin/libvivix-settings.so",
         "/usr/bin/../lib/vivix/libvivix-settings.so"},
        {"/vivix", "/libvivix-settings.so", "/../lib/vivix/libvivix-settings.so"},
        {"vivix", "./libvivix-settings.so", "./../lib/vivix/libvivix-settings.so"},
    };
    for (const Case& c : cases) {
        auto got = settingsLibraryCandidates(c.exe);
        ASSERT_EQ(got.size(), 2u) << c.exe;
        EXPECT_EQ(got[0], c.beside) << c.exe;
        EXPECT_EQ(got[1], c.installed) << c.exe;
    }
}

TEST(SettingsLibrary, TheSaverExecutableNeedsNoQt) {
    std::string out;
    const std::string exe = std::string(VIVIX_BINARY_DIR) + "/vivix";
    // With this variable set, the dynamic loader lists the libraries it would map, indirect ones
    // included, and exits before main, so no saver starts.
    ASSERT_EQ(test::runShell("LD_TRACE_LOADED_OBJECTS=1 '" + exe + "'", out), 0);
    // Shows that a listing was really printed; on empty output the Qt check below would pass
    // without proving anything.
    EXPECT_NE(out.find("libc.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("libQt6"), std::string::npos) << out;
}

TEST(SettingsLibrary, MissingLibraryIsReportedWithWhereItWasLookedFor) {
    test::TempFolder dir;
    const std::string exe = dir.path + "/vivix";
    // The copy goes into a folder without the library, so the lookup beside the executable fails.
    std::filesystem::copy_file(std::string(VIVIX_BINARY_DIR) + "/vivix", exe);
    std::string out;
    EXPECT_EQ(test::runShell("'" + exe + "' /C", out, "&1"), 1);
    EXPECT_NE(out.find("the settings cannot be opened"), std::string::npos) << out;
    EXPECT_NE(out.find(dir.path + "/libvivix-settings.so"), std::string::npos) << out;
}

}  // namespace
}  // namespace vivix
