// The real executable under an X server: the saver starts with its window up, a hot key leaves it
// running, an unassigned key ends it with status 0; a display file after "/S" plays as a test run
// that leaves "Active" as it was however the saver ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"

// Last: its macros (None, Bool, Status) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "tests/platform/x11_windows.h"

extern char** environ;

namespace {

using std::chrono::milliseconds;
using namespace vivix;

// The exit status, or -1 while it still runs after `within`.
int exitWithin(pid_t pid, milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
}

// Windows of other tests come and go while we look at the tree, and a key's release may find
// the saver's window gone when its press ended the saver.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// The saver started as `args` in a fresh home of its own.
struct SaverProcess {
    std::string home;
    pid_t pid = -1;

    SaverProcess() {
        char pattern[] = "/tmp/vivix-x11-XXXXXX";
        home = mkdtemp(pattern);
    }
    ~SaverProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(home);
    }
    // The exit status within `within`, or -1 while it still runs (then it is left running).
    int exitsWithin(milliseconds within) {
        const int code = exitWithin(pid, within);
        if (code != -1)
            pid = -1;
        return code;
    }
    bool start(std::vector<std::string> args) {
        std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                        "XDG_DATA_HOME=" + home + "/data"};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string v = *e;
            if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
                v.rfind("XDG_DATA_HOME=", 0) != 0)
                env.push_back(v);
        }
        std::vector<char*> envp;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        args.insert(args.begin(), std::string(VIVIX_BINARY_DIR) + "/vivix");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0;
    }
    // Sent to the window itself (another test's window may hold the focus). SDL may replace its
    // first window while it sets up drawing, so the window is looked up again until a key lands.
    bool sendKey(Display* d, KeySym key) const {
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(10000);
        while (std::chrono::steady_clock::now() < deadline) {
            const Window w = test::windowOfProcess(d, pid);
            if (w != 0 && test::sendKeyTo(d, w, key))
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    }
};

// A connection of the test's own for as long as it runs (the keys go through it): an X server
// resets when its last client leaves, and a saver started in that moment cannot connect.
struct HeldDisplay {
    Display* display = XOpenDisplay(nullptr);
    HeldDisplay() { XSetErrorHandler(ignoreXError); }
    ~HeldDisplay() {
        if (display != nullptr)
            XCloseDisplay(display);
    }
};

TEST(SaverX11, HotKeyKeepsItRunningAnUnassignedKeyEndsIt) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    const HeldDisplay held;
    ASSERT_NE(held.display, nullptr) << "cannot open $DISPLAY";
    SaverProcess saver;
    ASSERT_TRUE(saver.start({"/S"}));
    EXPECT_TRUE(saver.sendKey(held.display, XK_Escape)) << "no visible saver window";
    EXPECT_EQ(saver.exitsWithin(milliseconds(500)), -1) << "Esc is a hot key";
    EXPECT_TRUE(saver.sendKey(held.display, XK_x));
    EXPECT_EQ(saver.exitsWithin(milliseconds(15000)), 0);
}

// Every file named "Testing Current Settings.VVX" under `folder`.
int testDisplayFiles(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        n += it->path().filename() == "Testing Current Settings.VVX" ? 1 : 0;
    return n;
}

// A display file opened from the shell ("vivix /S FILE", its path holding a blank) plays as the
// test display while the saver runs; however it ends, by a key or by SIGTERM, "Active" is back
// and the test display is gone.
TEST(SaverX11, DisplayFileTestRunRestoresActiveWhenEndedByAKeyOrSigterm) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    const HeldDisplay held;
    ASSERT_NE(held.display, nullptr) << "cannot open $DISPLAY";
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "a key" : "SIGTERM");
        SaverProcess saver;
        const std::string keyPath = "Control Panel\\Screen Saver.Vivix";
        Registry reg;
        std::filesystem::create_directories(saver.home + "/config/vivix");
        ASSERT_TRUE(openRegistry(reg, saver.home + "/config/vivix/registry.sqlite"));
        RegKey key;
        ASSERT_EQ(regCreateKey(reg, RegRoot::CurrentUser, keyPath, &key), kRegOk);
        ASSERT_EQ(regSetString(reg, key, "Active", "Mine"), kRegOk);
        auto active = [&] {
            std::string out;
            regGetString(reg, key, "Active", out);
            return out;
        };
        const std::string file = saver.home + "/shared displays/Opened Show.VVX";
        std::filesystem::create_directories(saver.home + "/shared displays");
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[Header]\nMagic=1\nClearFirst=1\n[Bezier]\nUsed=1\n", f);
        std::fclose(f);

        ASSERT_TRUE(saver.start({"/S", file}));
        // Running: the test display is the active one.
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(10000);
        while (active() != "Testing Current Settings" &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(20));
        EXPECT_EQ(active(), "Testing Current Settings");
        EXPECT_EQ(testDisplayFiles(saver.home), 1);
        if (byKey) {
            EXPECT_TRUE(saver.sendKey(held.display, XK_x));
        } else {
            EXPECT_TRUE(saver.sendKey(held.display, XK_Escape)) << "no visible saver window";
            kill(saver.pid, SIGTERM);
        }
        EXPECT_EQ(saver.exitsWithin(milliseconds(15000)), 0);
        EXPECT_EQ(active(), "Mine");
        EXPECT_EQ(testDisplayFiles(saver.home), 0);
        EXPECT_TRUE(std::filesystem::exists(file)) << "the opened file stays";
        closeRegistry(reg);
    }
}

}  // namespace
