#include "platform/shm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/platform/temp_folder.h"

namespace vivix {
namespace {

using test::ScopedEnv;
using test::TempFolder;

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Each test runs in a runtime folder of its own (as a session of its own) under a name with a
// '/' (to check the name mapping).
struct ShmNames : ::testing::Test {
    TempFolder runtime;  // made 0700, as a session's runtime folder is
    std::optional<ScopedEnv> session;
    std::string name;

    void SetUp() override {
        session.emplace("XDG_RUNTIME_DIR", runtime.path.c_str());
        name = std::string("VivixTest/") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        removeSharedEvent(name.c_str());
        session.reset();
    }
    std::string path() const { return sharedObjectPath(name.c_str()); }
    bool nameExists() const { return exists(path()); }
};

// Runs child in a forked process; returns its exit code (or -1 when it did not exit).
template <class F>
int runInChild(F child) {
    pid_t pid = fork();
    if (pid == 0) {
        _exit(child());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool allZero(const SharedMapping& m) {
    const auto* bytes = static_cast<const unsigned char*>(m.data);
    for (size_t i = 0; i < m.size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

using SharedMappingTest = ShmNames;

TEST_F(SharedMappingTest, FirstOpenerGetsZeroFilledBlockThatOtherProcessesShare) {
    EXPECT_EQ(sharedObjectPath("A/b/c"), runtime.path + "/A_b_c");
    SharedMapping first;
    bool created = false;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 5202, first, &created));
    EXPECT_TRUE(created);
    ASSERT_EQ(first.size, 5202u);
    EXPECT_TRUE(allZero(first));
    auto* bytes = static_cast<unsigned char*>(first.data);
    bytes[0] = 13;
    bytes[5201] = 0x5A;

    // Another process sees the same bytes, its writes come back, and a later opener asking for
    // another size is told the block's real size.
    int result = runInChild([&] {
        SharedMapping other;
        bool otherCreated = true;
        if (!openSharedMapping(name.c_str(), 100, other, &otherCreated) || otherCreated ||
            other.size != 5202) {
            return 1;
        }
        auto* shared = static_cast<unsigned char*>(other.data);
        if (shared[0] != 13 || shared[5201] != 0x5A) {
            return 2;
        }
        shared[1] = 42;
        closeSharedMapping(other);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytes[1], 42);
    EXPECT_TRUE(nameExists());  // the child's detach was not the last one
}

TEST_F(SharedMappingTest, LastDetachRemovesTheBlockAndItsLock) {
    SharedMapping a;
    SharedMapping b;
    bool created = false;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 64, a, &created));
    EXPECT_TRUE(created);
    ASSERT_TRUE(openSharedMapping(name.c_str(), 64, b, &created));
    EXPECT_FALSE(created);
    static_cast<char*>(b.data)[0] = 'x';
    EXPECT_EQ(static_cast<char*>(a.data)[0], 'x');

    closeSharedMapping(a);
    EXPECT_TRUE(nameExists());
    EXPECT_EQ(static_cast<char*>(b.data)[0], 'x');
    {
        SharedMapping moved = std::move(b);
        EXPECT_EQ(b.data, nullptr);
    }  // the moved-to record detaches here
    EXPECT_FALSE(nameExists());
    EXPECT_FALSE(exists(path() + ".lock"));
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path)) << "nothing is left behind";

    ASSERT_TRUE(openSharedMapping(name.c_str(), 64, a, &created));
    EXPECT_TRUE(created);
    EXPECT_TRUE(allZero(a));
}

TEST_F(SharedMappingTest, BlockOfKilledUsersIsReplacedByAFreshOne) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        SharedMapping m;
        if (openSharedMapping(name.c_str(), 100, m, nullptr)) {
            std::memset(m.data, 0xAB, m.size);
            char ok = 1;
            (void)!write(ready[1], &ok, 1);
        }
        for (;;) {
            pause();
        }
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    close(ready[1]);

    // While the user lives, its block is shared.
    bool created = true;
    {
        SharedMapping live;
        ASSERT_TRUE(openSharedMapping(name.c_str(), 4096, live, &created));
        EXPECT_FALSE(created);
        EXPECT_EQ(live.size, 100u);
        EXPECT_EQ(static_cast<unsigned char*>(live.data)[99], 0xAB);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(nameExists());  // a killed user cannot clean up

    SharedMapping next;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 4096, next, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(next.size, 4096u);
    EXPECT_TRUE(allZero(next));
}

// The objects live in the session's runtime folder: another session (another user, or a test run
// with its own folder) has a block of its own, whatever the other left behind.
TEST_F(SharedMappingTest, EachSessionHasItsOwnBlock) {
    SharedMapping mine;
    bool created = false;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 64, mine, &created));
    static_cast<char*>(mine.data)[0] = 'm';
    TempFolder otherRuntime;
    ScopedEnv other("XDG_RUNTIME_DIR", otherRuntime.path.c_str());
    SharedMapping theirs;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 64, theirs, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(static_cast<char*>(theirs.data)[0], 0);
    EXPECT_TRUE(exists(otherRuntime.path + "/VivixTest_EachSessionHasItsOwnBlock"));
}

TEST_F(SharedMappingTest, TheFolderMustBePrivateAndFailuresSayWhy) {
    std::string folder, error;
    ASSERT_TRUE(sharedObjectFolder(folder, error)) << error;
    EXPECT_EQ(folder, runtime.path);

    // A runtime folder others may enter is refused, with the reason.
    TempFolder open;
    chmod(open.path.c_str(), 0755);
    {
        ScopedEnv shared("XDG_RUNTIME_DIR", open.path.c_str());
        SharedMapping m;
        EXPECT_FALSE(openSharedMapping(name.c_str(), 64, m, nullptr, &error));
        EXPECT_NE(error.find("is not a private folder"), std::string::npos) << error;
        SharedEvent e;
        EXPECT_FALSE(openSharedEvent(name.c_str(), e, &error));
        EXPECT_NE(error.find("is not a private folder"), std::string::npos) << error;
    }
    // Without a runtime folder: a private folder of this user's own.
    {
        ScopedEnv none("XDG_RUNTIME_DIR", nullptr);
        ASSERT_TRUE(sharedObjectFolder(folder, error)) << error;
        EXPECT_NE(folder.find("/vivix-" + std::to_string(geteuid())), std::string::npos);
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // The system's reason when the block itself cannot be made.
    std::filesystem::create_directory(path());
    SharedMapping m;
    EXPECT_FALSE(openSharedMapping(name.c_str(), 64, m, nullptr, &error));
    EXPECT_NE(error.find(path()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    std::filesystem::remove(path());
    removeSharedMapping(name.c_str());
}

// A block another process truncates under us: after the fault, the mapping turns private, keeps
// what could still be read and never faults again; an intact block stays shared.
TEST_F(SharedMappingTest, AShrunkBlockTurnsIntoAPrivateCopy) {
    SharedMapping mine, peer;
    ASSERT_TRUE(openSharedMapping(name.c_str(), 8192, mine, nullptr));
    ASSERT_TRUE(openSharedMapping(name.c_str(), 8192, peer, nullptr));
    EXPECT_FALSE(detachShrunkMapping(mine));
    auto* bytes = static_cast<unsigned char*>(mine.data);
    bytes[3] = 7;
    bytes[8000] = 9;
    ASSERT_EQ(ftruncate(peer.fd, 16), 0);
    EXPECT_TRUE(detachShrunkMapping(mine));
    EXPECT_TRUE(mine.detached);
    EXPECT_EQ(bytes[3], 7) << "what was left is kept";
    EXPECT_EQ(bytes[8000], 0) << "no fault past the new end";
    bytes[8000] = 1;
    EXPECT_TRUE(detachShrunkMapping(mine));
    EXPECT_EQ(static_cast<unsigned char*>(peer.data)[3], 7) << "the peer's mapping is its own";
}

TEST_F(SharedMappingTest, BadRequestsFailAndLeaveTheRecordDetached) {
    SharedMapping m;
    EXPECT_FALSE(openSharedMapping("", 10, m, nullptr));
    EXPECT_FALSE(openSharedMapping(name.c_str(), 0, m, nullptr));
    EXPECT_EQ(m.data, nullptr);
    closeSharedMapping(m);  // harmless on a detached record
}

using SharedEventTest = ShmNames;

TEST_F(SharedEventTest, AutoResetEventSignalsOnceAndTimesOut) {
    SharedEvent event;
    ASSERT_TRUE(openSharedEvent(name.c_str(), event));
    EXPECT_EQ(waitEvent(event, 0), EventWait::timeout);
    EXPECT_EQ(waitEvent(event, 30), EventWait::timeout);
    signalEvent(event);
    signalEvent(event);  // already set: stays set once
    EXPECT_EQ(waitEvent(event, 30), EventWait::signalled);
    EXPECT_EQ(waitEvent(event, 30), EventWait::timeout);

    SharedEvent closed;
    EXPECT_EQ(waitEvent(closed, 0), EventWait::failed);
}

TEST_F(SharedEventTest, EventCrossesProcessesBothWays) {
    SharedEvent toChild;
    SharedEvent toParent;
    std::string back = name + ".back";
    ASSERT_TRUE(openSharedEvent(name.c_str(), toChild));
    ASSERT_TRUE(openSharedEvent(back.c_str(), toParent));
    pid_t pid = fork();
    if (pid == 0) {
        SharedEvent in;
        SharedEvent out;
        if (!openSharedEvent(name.c_str(), in) || !openSharedEvent(back.c_str(), out)) {
            _exit(1);
        }
        if (waitEvent(in, 10000) != EventWait::signalled) {
            _exit(2);
        }
        signalEvent(out);
        _exit(0);
    }
    signalEvent(toChild);
    EXPECT_EQ(waitEvent(toParent, 10000), EventWait::signalled);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    removeSharedEvent(back.c_str());
}

}  // namespace
}  // namespace vivix
