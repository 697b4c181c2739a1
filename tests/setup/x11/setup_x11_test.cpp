// The real executable started as "vivix-setup.exe" on an X server shows the installer's first
// page, not the configuration program; a screenshot of it is kept for a look.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/install/install_fixture.h"

namespace vivix::test {
namespace {

// Launches the built program in the background, waits for its window, checks the title, takes a
// picture and ends the process. Without a display or the tools it is skipped, not failed.
TEST(SetupX11, TheProgramNamedSetupExeShowsTheWizard) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr)
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    for (const char* tool : {"xdotool", "import"})
        if (!haveCommand(tool))
            GTEST_SKIP() << "needs " << tool;
    TempFolder temp;
    const std::string release = temp.path + "/vivix-release";
    ASSERT_TRUE(makeFolders(release));
    // The link's name makes the program act as the installer, while its target is the ordinary
    // binary. The mixed case shows that the name is matched regardless of case.
    std::filesystem::create_symlink(std::string(VIVIX_BINARY_DIR) + "/vivix",
                                    release + "/Vivix-Setup.EXE");
    const std::string env = "env HOME=" + shellQuote(temp.path) +
                            " XDG_CONFIG_HOME=" + shellQuote(temp.path + "/.config") +
                            " XDG_DATA_HOME=" + shellQuote(temp.path + "/.local/share") +
                            " QT_QPA_PLATFORM=xcb ";
    // The shell puts the program in the background and prints its process id, which is the output
    // read below. The program's own output goes to a log file so that it cannot mix with that
    // number. env replaces itself with the program, so the id is the program's.
    const CommandResult started =
        runCommand(env + shellQuote(release + "/Vivix-Setup.EXE") + " >" +
                   shellQuote(temp.path + "/setup.log") + " 2>&1 & echo $!");
    const int pid = std::atoi(started.output.c_str());
    ASSERT_GT(pid, 0);
    std::string window;
    // Tries up to 50 times with 200 ms between, about ten seconds, and stops as soon as a window
    // is found.
    for (int i = 0; i < 50 && window.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const CommandResult found = runCommand("xdotool search --onlyvisible --pid " +
                                               std::to_string(pid) + " --name 'Setup for Vivix'");
        // If the search prints several window ids, the first line is taken.
        if (found.status == 0)
            window = found.output.substr(0, found.output.find('\n'));
    }
    ASSERT_FALSE(window.empty()) << "no wizard window appeared";
    const CommandResult title = runCommand("xdotool getwindowname " + window);
    // rfind with position 0 can match at the start only, so this tests for a prefix and leaves the
    // version number open.
    EXPECT_EQ(title.output.rfind("Setup for Vivix v", 0), 0u) << title.output;
    const char* keep = std::getenv("VIVIX_SCREENSHOT_DIR");
    const std::string png = std::string(keep ? keep : temp.path.c_str()) + "/setup-wizard.png";
    // A window can be found before its contents are drawn, so the picture waits a little longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The format %k prints the number of different colours in the picture. A blank page would have
    // very few.
    const CommandResult shot = runCommand("import -window " + window + " " + shellQuote(png) +
                                          " && convert " + shellQuote(png) + " -format %k info:");
    // Ends the program before the picture is judged, so that a failed check below does not leave
    // it running.
    runCommand("kill " + std::to_string(pid));
    ASSERT_EQ(shot.status, 0) << shot.output;
    EXPECT_GT(std::atoi(shot.output.c_str()), 4) << "the page shows text and controls";
}

}  // namespace
}  // namespace vivix::test
