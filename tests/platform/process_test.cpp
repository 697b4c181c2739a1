/*
 * Starts, watches and ends real child processes. Most children are this test binary run again
 * through startSelf, filtered to ProcessChild.Run, with the behaviour picked by an environment
 * variable. A child that stays alive writes a marker file once it is ready, and the parent waits
 * for that file before it sends any signal. How the child ended is then read from the
 * ProcessHandle.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/files.h"
#include "temp_folder.h"

namespace vivix {
namespace {

using namespace std::chrono_literals;

constexpr const char* kChildMode = "VIVIX_TEST_CHILD";
constexpr const char* kChildMarker = "VIVIX_TEST_MARKER";

// Not a test: the body of the child processes below, which re-run this binary with a filter.
TEST(ProcessChild, Run) {
    // In an ordinary run the variable is not set and the test skips itself; without that the
    // endless loop below would hang the whole suite.
    const char* mode = std::getenv(kChildMode);
    if (mode == nullptr) {
        GTEST_SKIP() << "runs only as a child of the process tests";
    }
    std::string m = mode;
    if (m == "exit7") {
        // _exit skips the test framework's own shutdown and result, so the parent sees exactly 7.
        _exit(7);
    }
    if (m == "ignoreTerm") {
        // This has to come before the marker is written. The parent terminates as soon as it sees
        // the marker, and an earlier SIGTERM would still kill the child.
        signal(SIGTERM, SIG_IGN);
    }
    if (const char* marker = std::getenv(kChildMarker)) {
        writeFileAtomic(marker, std::string("idle"));
    }
    for (;;) {
        std::this_thread::sleep_for(100ms);
    }
}

struct ProcessTest : ::testing::Test {
    test::TempFolder folder;
    std::string marker = joinPath(folder.path, "idle");

    bool startChild(const char* mode, ProcessHandle& out) {
        // Both variables last only until this function returns; by then the started child has its
        // own copy of the environment.
        test::ScopedEnv childMode(kChildMode, mode);
        test::ScopedEnv childMarker(kChildMarker, marker.c_str());
        return startSelf({"--gtest_filter=ProcessChild.Run"}, out);
    }
    bool idle() const { return fileExists(marker); }
};

TEST_F(ProcessTest, ExitCodeOfAStartedCopyIsReported) {
    ProcessHandle child;
    ASSERT_TRUE(startChild("exit7", child));
    EXPECT_GT(child.pid, 0);
    // Never idle: the wait ends when the process does, well before the timeout.
    EXPECT_FALSE(waitForIdle(child, 60000, [] { return false; }));
    EXPECT_TRUE(waitProcess(child, 30000));
    EXPECT_EQ(child.exitCode, 7);
    EXPECT_EQ(child.termSignal, 0);
    EXPECT_FALSE(isProcessAlive(child));
}

TEST_F(ProcessTest, WaitForIdleThenTerminate) {
    ProcessHandle child;
    ASSERT_TRUE(startChild("idle", child));
    ASSERT_TRUE(waitForIdle(child, 30000, [&] { return idle(); }));
    EXPECT_TRUE(isProcessAlive(child));
    EXPECT_FALSE(waitProcess(child, 20));  // still running: the wait times out
    EXPECT_TRUE(terminateProcess(child, 5000));
    EXPECT_EQ(child.termSignal, SIGTERM);
    EXPECT_FALSE(isProcessAlive(child));
}

TEST_F(ProcessTest, ProcessIgnoringTheRequestIsKilledAfterTheGraceTime) {
    ProcessHandle child;
    ASSERT_TRUE(startChild("ignoreTerm", child));
    ASSERT_TRUE(waitForIdle(child, 30000, [&] { return idle(); }));
    // SIGTERM has no effect on this child, so the 100 ms run out and SIGKILL follows. The exit
    // code takes the shell's form for a signal: 128 + 9 = 137.
    EXPECT_TRUE(terminateProcess(child, 100));
    EXPECT_EQ(child.termSignal, SIGKILL);
    EXPECT_EQ(child.exitCode, 128 + SIGKILL);
}

TEST_F(ProcessTest, StartProgramByPathOrName) {
    EXPECT_FALSE(selfExecutablePath().empty());
    EXPECT_NE(selfExecutablePath(), "/proc/self/exe");
    ProcessHandle missing;
    EXPECT_FALSE(startProgram(joinPath(folder.path, "no-such-program"), {}, missing));
    EXPECT_FALSE(isProcessAlive(missing));

    ProcessHandle shell;
    // A bare name without a slash, so the program has to be looked up and not opened as a path.
    ASSERT_TRUE(startProgram("sh", {"-c", "exit 3"}, shell));
    EXPECT_TRUE(waitProcess(shell, 30000));
    EXPECT_EQ(shell.exitCode, 3);
}

}  // namespace
}  // namespace vivix
