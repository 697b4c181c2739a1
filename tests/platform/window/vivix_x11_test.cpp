// The vivix executable under a real X server: full screen, inside a foreign window, and its ends.
// gtest first: Xlib defines macros (None, Bool) that clash with its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/shell_command.h"
#include "tests/platform/temp_folder.h"
#include "tests/platform/x11_windows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string vivixPath() {
    return std::string(VIVIX_BINARY_DIR) + "/vivix";
}

pid_t startVivix(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {vivixPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e)
        envText.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The exit status, or -1 when the process is still running at the deadline (it is then killed).
int waitExit(pid_t pid, milliseconds within) {
    auto deadline = Clock::now() + within;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// The saver's word that its first drawn frame is up: a pipe whose write end the saver gets
// through VIVIX_PRESENTED_FD.
struct PresentedNotice {
    int readFd = -1;
    int writeFd = -1;
    PresentedNotice() {
        int fds[2];
        if (pipe(fds) == 0) {
            readFd = fds[0];
            writeFd = fds[1];
            fcntl(readFd, F_SETFD, FD_CLOEXEC);
        }
    }
    ~PresentedNotice() {
        closeWriteEnd();
        if (readFd >= 0)
            close(readFd);
    }
    std::string variable() const { return "VIVIX_PRESENTED_FD=" + std::to_string(writeFd); }
    // After the spawn: only the saver holds the write end.
    void closeWriteEnd() {
        if (writeFd >= 0)
            close(writeFd);
        writeFd = -1;
    }
    // True once the saver said "presented"; false when it ended (or `within` passed) first.
    bool wait(milliseconds within) {
        pollfd p{readFd, POLLIN, 0};
        if (poll(&p, 1, int(within.count())) != 1)
            return false;
        char line[16] = {};
        return read(readFd, line, sizeof line - 1) > 0 && std::string(line) == "presented\n";
    }
};

int runToEnd(const std::vector<std::string>& args) {
    std::string cmd = vivixPath();
    for (const auto& a : args)
        cmd += " '" + a + "'";
    int status = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls `test` every 10 ms until it holds or `within` passed.
template <typename F>
bool waitFor(F test, milliseconds within) {
    auto deadline = Clock::now() + within;
    while (!test()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

// The server may refuse a connection for a moment (EAGAIN) while it is busy with the clients a
// test has just ended; a few tries over a second ride that out.
Display* openDisplayPatiently(const char* name) {
    Display* d = XOpenDisplay(name);
    for (int i = 0; i < 20 && d == nullptr; ++i) {
        std::this_thread::sleep_for(milliseconds(50));
        d = XOpenDisplay(name);
    }
    return d;
}

struct XConnection {
    Display* d = openDisplayPatiently(nullptr);
    ~XConnection() {
        if (d)
            XCloseDisplay(d);
    }
};

Window firstChild(Display* d, Window w) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n) && n > 0)
        found = children[0];
    if (children)
        XFree(children);
    return found;
}

// Distinct colours in a sample of the window's pixels: more than one means something was drawn.
int distinctColours(Display* d, Window w, int width, int height) {
    XImage* img = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img)
        return 0;
    std::vector<unsigned long> seen;
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7) {
            unsigned long px = XGetPixel(img, x, y);
            if (std::find(seen.begin(), seen.end(), px) == seen.end())
                seen.push_back(px);
        }
    XDestroyImage(img);
    return int(seen.size());
}

// Windows of other tests on the same display come and go while we look at the tree.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// A started vivix that is killed if the test leaves before it ended.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int waitExitWithin(milliseconds within) {
        int code = waitExit(pid, within);
        pid = -1;
        return code;
    }
};

// The distinct colours of a region of window `w`.
int distinctColoursIn(Display* d, Window w, int x0, int y0, int width, int height) {
    XImage* img = XGetImage(d, w, x0, y0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img)
        return 0;
    std::vector<unsigned long> seen;
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3) {
            unsigned long px = XGetPixel(img, x, y) & 0xFFFFFF;
            if (std::find(seen.begin(), seen.end(), px) == seen.end())
                seen.push_back(px);
        }
    XDestroyImage(img);
    return int(seen.size());
}

// An X server of our own, for tests that look at what other clients may do (a grab is
// server-wide: another test's saver on the shared display would hold it too).
struct PrivateXServer {
    pid_t pid = -1;
    std::string name;
    Display* d = nullptr;
    bool start() {
        for (int n = 230; n < 290 && d == nullptr; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(socket.c_str(), F_OK) == 0 ||
                access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            name = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb",       name,        "-screen", "0",
                                             "800x600x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            const bool started =
                posix_spawnp(&pid, "Xvfb", &quiet, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy(&quiet);
            if (!started)
                return false;
            // Another test may have taken the number at the same moment: the server then ends.
            waitFor(
                [&] {
                    d = XOpenDisplay(name.c_str());
                    return d != nullptr || waitpid(pid, nullptr, WNOHANG) == pid;
                },
                milliseconds(5000));
            if (d == nullptr) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                pid = -1;
            }
        }
        return d != nullptr;
    }
    ~PrivateXServer() {
        if (d)
            XCloseDisplay(d);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

class VivixX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
        ASSERT_NE(x.d, nullptr) << "cannot open $DISPLAY";
        XSetErrorHandler(ignoreXError);
    }
    XConnection x;
};

}  // namespace

TEST(VivixCommandLine, ModesWithoutAWindowExitAsDocumented) {
    // No arguments and /C open the configuration program's window (tests/config).
    EXPECT_EQ(runToEnd({"--help"}), 0);
    EXPECT_EQ(runToEnd({"/bogus"}), 2);
    EXPECT_EQ(runToEnd({"/P", "nothing"}), 2);
    EXPECT_EQ(runToEnd({"--render", "x"}), 2);
    EXPECT_EQ(runToEnd({"--registry"}), 2);
    EXPECT_EQ(runToEnd({"--version"}), 0);
    EXPECT_EQ(runToEnd({"--list-kinds"}), 0);
    EXPECT_EQ(runToEnd({"--list-controls", "bezier"}), 0);
    // Every unknown kind is a usage error, whether it names no kind or one this build lacks.
    EXPECT_EQ(runToEnd({"--list-controls", "nothing"}), 2);
    EXPECT_EQ(runToEnd({"--render", "--kind", "nothing", "--out", "/tmp/x.png"}), 2);
    EXPECT_EQ(runToEnd({"--render", "--kind", "Random", "--out", "/tmp/x.png"}), 2);
}

// The output of a shell command (stdout and stderr together) and its exit status.
static int runCapturing(const std::string& cmd, std::string& out) {
    return vivix::test::runShell(cmd, out, "&1");
}

// Without an X server the window modes say so and end, instead of drawing nowhere (SDL's
// offscreen driver) until killed.
TEST(VivixCommandLine, WithoutAnXServerWindowModesSaySoAndExit) {
    for (const char* mode : {"/S", "-root", "-window"}) {
        SCOPED_TRACE(mode);
        std::string out;
        const int status = runCapturing(
            "env -u DISPLAY -u WAYLAND_DISPLAY -u XSCREENSAVER_WINDOW -u "
            "SDL_VIDEODRIVER timeout 20 " +
                vivixPath() + " " + mode,
            out);
        EXPECT_EQ(status, 1) << out;
        EXPECT_NE(out.find("cannot open the X display"), std::string::npos) << out;
    }
}

TEST_F(VivixX11, RunCoversTheScreenAndEndsOnAKey) {
    Child c{startVivix({"/S"})};
    pid_t pid = c.pid;
    ASSERT_GT(pid, 0);
    // SDL may replace its first window when it sets up drawing, so look until a window of the
    // process shows the picture. It is raised first: covered parts would read as another window.
    Window w = 0;
    XWindowAttributes a, root;
    ASSERT_TRUE(waitFor(
        [&] {
            w = vivix::test::windowOfProcess(x.d, pid);
            if (!w || !XGetWindowAttributes(x.d, w, &a))
                return false;
            XRaiseWindow(x.d, w);
            return distinctColours(x.d, w, a.width, a.height) > 8;
        },
        milliseconds(10000)))
        << "no saver window with a picture";
    ASSERT_TRUE(XGetWindowAttributes(x.d, DefaultRootWindow(x.d), &root));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, root.width);
    EXPECT_EQ(a.height, root.height);

    // Sent to the window itself: other tests on the same display may hold the focus, and a key
    // faked through the server's input would reach whichever window has it.
    ASSERT_TRUE(vivix::test::sendKeyTo(x.d, w, XK_q));
    EXPECT_EQ(c.waitExitWithin(milliseconds(15000)), 0) << "still running long after the key";
}

TEST_F(VivixX11, ForeignWindowHostsTheSaverUntilItIsDestroyed) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "ID" is replaced by the parent's id
        bool viaEnvironment;
    };
    const Case cases[] = {
        {"/P id", {"/P", "ID"}, false},
        {"/P<id>", {"/pID"}, false},
        {"-window-id", {"-window-id", "ID"}, false},
        {"-root with XSCREENSAVER_WINDOW", {"-root"}, true},
    };
    // A home of the test's own whose saver plays one display that shows many colours at once in
    // a small window: a pick of Random play (a block of cubes wider than the window, a cloud not
    // formed yet, a palette in a dark stretch) can show too few for the whole wait.
    vivix::test::TempFolder home;
    const std::vector<std::string> homeEnv = {"HOME=" + home.path,
                                              "XDG_CONFIG_HOME=" + home.path + "/.config",
                                              "XDG_DATA_HOME=" + home.path + "/.local/share"};
    std::string setCommand;
    for (const std::string& e : homeEnv)
        setCommand += "'" + e + "' ";
    setCommand = "env " + setCommand + "'" + vivixPath() +
                 "' --registry set 'HKCU\\Control Panel\\Screen Saver.Vivix' Active '[D] Ray'";
    ASSERT_EQ(std::system((setCommand + " >/dev/null 2>&1").c_str()), 0) << setCommand;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window parent = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 10, 10, 200, 150, 0, 0,
                                            WhitePixel(x.d, DefaultScreen(x.d)));
        XMapWindow(x.d, parent);
        XSync(x.d, False);
        char id[32];
        std::snprintf(id, sizeof id, c.viaEnvironment || c.args.size() == 1 ? "%lu" : "0x%lx",
                      parent);
        std::vector<std::string> args;
        for (std::string a : c.args) {
            if (auto at = a.find("ID"); at != std::string::npos)
                a.replace(at, 2, id);
            args.push_back(a);
        }
        PresentedNotice presented;
        std::vector<std::string> env = homeEnv;
        env.push_back(presented.variable());
        if (c.viaEnvironment)
            env.push_back(std::string("XSCREENSAVER_WINDOW=") + id);
        Child vivix{startVivix(args, env)};
        pid_t pid = vivix.pid;
        ASSERT_GT(pid, 0);
        presented.closeWriteEnd();

        // However long a loaded machine takes to start it, the saver says when it shows a frame;
        // then the picture has only to fade in with the palette.
        ASSERT_TRUE(presented.wait(milliseconds(120000))) << "no frame shown";
        const Window child = firstChild(x.d, parent);
        XWindowAttributes a;
        ASSERT_TRUE(child && XGetWindowAttributes(x.d, child, &a) && a.map_state == IsViewable);
        EXPECT_TRUE(
            waitFor([&] { return distinctColours(x.d, child, 200, 150) > 8; }, milliseconds(30000)))
            << "nothing drawn inside the parent";

        // The child follows its parent's size, and the picture fills the new size once the
        // drawing starts again there.
        XResizeWindow(x.d, parent, 300, 100);
        XSync(x.d, False);
        EXPECT_TRUE(waitFor(
            [&] {
                XWindowAttributes a;
                return XGetWindowAttributes(x.d, child, &a) && a.width == 300 && a.height == 100;
            },
            milliseconds(10000)));
        EXPECT_TRUE(waitFor([&] { return distinctColoursIn(x.d, child, 200, 0, 100, 100) > 2; },
                            milliseconds(10000)))
            << "the picture kept its old size";

        XDestroyWindow(x.d, parent);
        XSync(x.d, False);
        EXPECT_EQ(vivix.waitExitWithin(milliseconds(15000)), 0) << "did not end with its parent";
    }
}

TEST_F(VivixX11, AWindowIdGivenInHexIsReportedInHex) {
    std::string out;
    EXPECT_EQ(runCapturing(vivixPath() + " -window-id 0x7ffffff1", out), 1);
    EXPECT_NE(out.find("no window 0x7ffffff1"), std::string::npos) << out;
    EXPECT_EQ(runCapturing(vivixPath() + " -window-id 2147483633", out), 1);
    EXPECT_NE(out.find("no window 2147483633"), std::string::npos) << out;
}

TEST_F(VivixX11, TerminationSignalEndsWithStatusZero) {
    Child c{startVivix({"-window"})};
    pid_t pid = c.pid;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(
        waitFor([&] { return vivix::test::windowOfProcess(x.d, pid) != 0; }, milliseconds(10000)));
    kill(pid, SIGTERM);
    EXPECT_EQ(c.waitExitWithin(milliseconds(15000)), 0);
}

// Starts vivix into `c` and waits for its word that its first frame is up: false when none came.
bool startShown(Child& c, const std::vector<std::string>& args, std::vector<std::string> env) {
    PresentedNotice presented;
    env.push_back(presented.variable());
    c.pid = startVivix(args, env);
    presented.closeWriteEnd();
    return c.pid > 0 && presented.wait(milliseconds(120000));
}

// Full screen, the saver holds the keyboard and pointer, so that nothing typed reaches the
// windows it covers; inside a host's window it never takes them from the host.
TEST(VivixInput, FullScreenHoldsTheKeyboardAndPointerAPreviewNever) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb";
    PrivateXServer server;
    ASSERT_TRUE(server.start()) << "no X server of our own";
    XSetErrorHandler(ignoreXError);
    Display* d = server.d;
    const Window root = DefaultRootWindow(d);
    const std::vector<std::string> env = {"DISPLAY=" + server.name};
    auto keyboardFree = [&] {
        const bool free =
            XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        XUngrabKeyboard(d, CurrentTime);
        XSync(d, False);
        return free;
    };
    auto pointerFree = [&] {
        const bool free = XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return free;
    };

    {
        Child saver;
        ASSERT_TRUE(startShown(saver, {"/S"}, env)) << "no frame shown";
        Window w = 0;
        ASSERT_TRUE(waitFor(
            [&] {
                XWindowAttributes a;
                w = vivix::test::windowOfProcess(d, saver.pid);
                return w && XGetWindowAttributes(d, w, &a) &&
                       distinctColours(d, w, a.width, a.height) > 8;
            },
            milliseconds(30000)))
            << "no saver window with a picture";
        EXPECT_FALSE(keyboardFree()) << "the full-screen saver leaves the keyboard to others";
        EXPECT_FALSE(pointerFree()) << "the full-screen saver leaves the pointer to others";
        ASSERT_TRUE(vivix::test::sendKeyTo(d, w, XK_q));
        EXPECT_EQ(saver.waitExitWithin(milliseconds(15000)), 0);
        EXPECT_TRUE(keyboardFree());
    }

    Window parent = XCreateSimpleWindow(d, root, 10, 10, 200, 150, 0, 0, 0);
    XMapWindow(d, parent);
    XSync(d, False);
    Child preview;
    ASSERT_TRUE(startShown(preview, {"/P", std::to_string(parent)}, env)) << "no frame shown";
    Window child = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            child = firstChild(d, parent);
            return child && distinctColours(d, child, 200, 150) > 8;
        },
        milliseconds(30000)))
        << "nothing drawn inside the parent";
    EXPECT_TRUE(keyboardFree()) << "the preview took the keyboard from its host";
    EXPECT_TRUE(pointerFree()) << "the preview took the pointer from its host";
    XDestroyWindow(d, parent);
    XSync(d, False);
    EXPECT_EQ(preview.waitExitWithin(milliseconds(15000)), 0);
}
