#include "platform/shm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace vivix {
namespace {

// Each test uses its own name (with a '/' to check the name mapping) and removes what is left.
struct ShmNames : ::testing::Test {
    std::string name;

    void SetUp() override {
        static std::atomic<int> counter{0};
        name = "VivixTest/" + std::to_string(getpid()) + "." + std::to_string(counter++) + "." +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        removeSharedMapping(name.c_str());
        removeSharedEvent(name.c_str());
        // Nothing of this test is left behind.
        std::string object = posixObjectName(name.c_str());
        int fd = shm_open((object + ".lock").c_str(), O_RDONLY, 0);
        EXPECT_LT(fd, 0);
        if (fd >= 0) {
            close(fd);
        }
    }
    bool nameExists() const {
        int fd = shm_open(posixObjectName(name.c_str()).c_str(), O_RDONLY, 0);
        if (fd >= 0) {
            close(fd);
        }
        return fd >= 0;
    }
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
    EXPECT_EQ(posixObjectName("A/b/c"), "/A_b_c");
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

TEST_F(SharedMappingTest, LastDetachRemovesTheName) {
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
