// XScreenSaver plays the installed hack: with "vivix -root" selected in a fresh settings file it
// starts the installed program inside its own window, and the screen shows its drawing. The
// daemon runs on an X server of its own: what it leaves behind must not reach other tests.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "install_fixture.h"

namespace vivix::test {
namespace {

// An Xvfb of the test's own, ended with it.
struct PrivateXvfb {
    std::string name;
    int pid = -1;
    bool start() {
        for (int n = 150 + getpid() % 50; n < 260; ++n) {
            const std::string candidate = ":" + std::to_string(n);
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            const CommandResult started =
                runCommand("Xvfb " + candidate +
                           " -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 & echo $!");
            pid = std::atoi(started.output.c_str());
            for (int i = 0; i < 50 && pid > 0; ++i) {
                if (runCommand("xdpyinfo -display " + candidate + " >/dev/null").status == 0) {
                    name = candidate;
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid > 0)
            runCommand("kill " + std::to_string(pid));
        pid = -1;
    }
    ~PrivateXvfb() { stop(); }
};

// The number of distinct colours of the root window, -1 when it cannot be read.
int rootColours(const std::string& env, const std::string& png) {
    const CommandResult shot = runCommand(env + " import -window root " + shellQuote(png) +
                                          " && convert " + shellQuote(png) + " -format %k info:");
    return shot.status == 0 ? std::atoi(shot.output.c_str()) : -1;
}

TEST(XScreenSaverX11, PlaysTheInstalledHack) {
    for (const char* tool :
         {"Xvfb", "xdpyinfo", "xscreensaver", "xscreensaver-command", "import", "setpriv"})
        if (!haveCommand(tool))
            GTEST_SKIP() << "needs " << tool;
    PrivateXvfb server;
    ASSERT_TRUE(server.start()) << "no X server of our own";
    const char* display = server.name.c_str();
    TempFolder temp;
    std::filesystem::permissions(
        temp.path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);
    const std::string prefix = temp.path + "/usr";
    ASSERT_EQ(installInto(prefix), "");
    const std::string home = temp.path + "/home";
    ASSERT_TRUE(makeFolders(home));
    ASSERT_TRUE(writeFileAtomic(home + "/.xscreensaver",
                                "mode:\t\tone\nselected:\t0\nsplash:\t\tFalse\nlock:\t\tFalse\n"
                                "fade:\t\tFalse\nunfade:\t\tFalse\n"
                                "programs:\t\\\n\tvivix -root \\n\\\n\n"));
    // XScreenSaver launches no hacks for root: run it as nobody then.
    std::string as;
    if (getuid() == 0) {
        ASSERT_EQ(runCommand("chown -R 65534:65534 " + shellQuote(home)).status, 0);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    const std::string env = "env -i DISPLAY=" + shellQuote(display) + " HOME=" + shellQuote(home) +
                            " PATH=" + shellQuote(prefix + "/bin:/usr/bin:/bin") + " " + as;
    const CommandResult started =
        runCommand(env + "xscreensaver -no-splash >" + shellQuote(temp.path + "/xscreensaver.log") +
                   " 2>&1 & echo $!");
    const int pid = std::atoi(started.output.c_str());
    ASSERT_GT(pid, 0) << started.output;
    // The daemon answers once it is up.
    bool activated = false;
    for (int i = 0; i < 50 && !activated; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        activated = runCommand(env + "xscreensaver-command -activate").status == 0;
    }
    EXPECT_TRUE(activated);
    // The installed program draws: more than a few colours on the screen.
    int colours = -1;
    for (int i = 0; i < 40 && colours <= 16; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        colours = rootColours("DISPLAY=" + server.name, temp.path + "/screen.png");
    }
    const CommandResult running = runCommand("pgrep -f " + shellQuote(prefix + "/bin/vivix -root"));
    runCommand(env + "xscreensaver-command -exit");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    runCommand("kill " + std::to_string(pid));
    std::string log;
    readFile(temp.path + "/xscreensaver.log", log);
    EXPECT_EQ(running.status, 0) << "the hack is not running\n" << log;
    EXPECT_GT(colours, 16) << log;
}

}  // namespace
}  // namespace vivix::test
