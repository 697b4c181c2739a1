// The real executable under an X server: the saver starts with its window up, a hot key leaves it
// running, an unassigned key ends it with status 0.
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

extern char** environ;

namespace {

using std::chrono::milliseconds;

// The first line a shell command prints.
std::string firstLine(const std::string& cmd) {
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (p == nullptr)
        return "";
    char buf[128] = {};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    std::string s = got ? buf : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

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

TEST(SaverX11, HotKeyKeepsItRunningAnUnassignedKeyEndsIt) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display ($DISPLAY is unset)";
    if (firstLine("command -v xdotool").empty())
        GTEST_SKIP() << "needs xdotool";
    char pattern[] = "/tmp/vivix-x11-XXXXXX";
    const std::string home = mkdtemp(pattern);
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
    std::string exe = std::string(VIVIX_BINARY_DIR) + "/vivix", run = "/S";
    char* argv[] = {exe.data(), run.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()), 0);

    // Sent to the window itself (another test's window may hold the focus). SDL may replace its
    // first window while it sets up drawing, so the window is looked up again until a key lands.
    auto sendKey = [pid](const char* key) {
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(10000);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string w =
                firstLine("xdotool search --onlyvisible --pid " + std::to_string(pid));
            if (!w.empty() &&
                std::system(("xdotool key --window " + w + " " + key + " 2>/dev/null").c_str()) ==
                    0)
                return true;
            std::this_thread::sleep_for(milliseconds(50));
        }
        return false;
    };
    EXPECT_TRUE(sendKey("Escape")) << "no visible saver window";
    EXPECT_EQ(exitWithin(pid, milliseconds(500)), -1) << "Esc is a hot key";
    EXPECT_TRUE(sendKey("x"));
    int code = exitWithin(pid, milliseconds(15000));
    if (code == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(code, 0);
    std::filesystem::remove_all(home);
}

}  // namespace
