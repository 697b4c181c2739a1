#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace vivix {
namespace {

using namespace std::chrono_literals;

// Waits up to 5 s for done(); true when it came.
template <class F>
bool eventually(F done) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A body that counts its steps between safe points.
struct Stepper {
    std::atomic<int> steps{0};
    std::function<void(Worker&)> body() {
        return [this](Worker& w) {
            while (safePoint(w)) {
                steps.fetch_add(1);
                std::this_thread::sleep_for(1ms);
            }
        };
    }
};

TEST(WorkerThreadTest, StopFlagEndsTheBodyAndJoinSucceeds) {
    Worker worker;
    Stepper stepper;
    EXPECT_TRUE(joinWorker(worker, 10));  // never started: nothing to wait for
    ASSERT_TRUE(startWorker(worker, stepper.body()));
    EXPECT_FALSE(startWorker(worker, stepper.body()));  // already running
    EXPECT_TRUE(worker.running.load());
    ASSERT_TRUE(eventually([&] { return stepper.steps.load() > 3; }));
    stopWorker(worker);
    EXPECT_TRUE(joinWorker(worker, kWorkerStopTimeoutMs));
    EXPECT_FALSE(worker.thread.joinable());
    EXPECT_FALSE(anyAbandonedWorkers());
}

TEST(WorkerThreadTest, SuspendHoldsTheBodyAtItsSafePointUntilResumed) {
    Worker worker;
    Stepper stepper;
    ASSERT_TRUE(startWorker(worker, stepper.body()));
    ASSERT_TRUE(eventually([&] { return stepper.steps.load() > 0; }));

    suspendWorker(worker);
    // The step in flight may finish; once held, the count stands still.
    ASSERT_TRUE(waitUntilSuspended(worker, 5000));
    int held = stepper.steps.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(stepper.steps.load(), held);

    resumeWorker(worker);
    ASSERT_TRUE(eventually([&] { return stepper.steps.load() > held + 2; }));

    // A stop request reaches a suspended worker too.
    suspendWorker(worker);
    stopWorker(worker);
    EXPECT_TRUE(joinWorker(worker, kWorkerStopTimeoutMs));
}

TEST(WorkerThreadTest, JoinAbandonsAThreadThatMissesItsDeadline) {
    Worker worker;
    // The body keeps only what it owns, as an abandoned body must.
    auto release = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(startWorker(worker, [release](Worker&) {
        while (!release->load()) {
            std::this_thread::sleep_for(1ms);
        }
    }));
    stopWorker(worker);  // ignored by this body
    EXPECT_FALSE(joinWorker(worker, 200));
    EXPECT_FALSE(worker.thread.joinable());
    EXPECT_TRUE(anyAbandonedWorkers());

    // Once the abandoned thread ends by itself the process may end normally again.
    release->store(true);
    EXPECT_TRUE(eventually([] { return !anyAbandonedWorkers(); }));
}

TEST(WorkerThreadTest, BelowNormalPriorityRunsAtAHigherNiceValue) {
    int base = currentThreadNice();
    for (ThreadPriority priority : {ThreadPriority::belowNormal, ThreadPriority::normal}) {
        Worker worker;
        std::atomic<int> seen{-100};
        ASSERT_TRUE(startWorker(
            worker, [&](Worker&) { seen.store(currentThreadNice()); }, priority));
        EXPECT_TRUE(joinWorker(worker, kWorkerStopTimeoutMs));
        int expected = priority == ThreadPriority::belowNormal ? std::min(base + 5, 19) : base;
        EXPECT_EQ(seen.load(), expected);
    }
}

TEST(WorkerThreadTest, PriorityClassesMapToNiceValues) {
    EXPECT_EQ(niceForPriorityClass(PriorityClass::idle), 19);
    EXPECT_EQ(niceForPriorityClass(PriorityClass::normal), 0);
    EXPECT_LT(niceForPriorityClass(PriorityClass::high), 0);
    EXPECT_GT(niceForPriorityClass(PriorityClass::belowNormal), 0);
}

TEST(WorkerThreadDeathTest, ExitProcessEndsWithTheCodeWhileAnAbandonedThreadRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Lowering priority works without privileges; the process follows the class.
            setProcessPriorityClass(PriorityClass::idle);
            if (currentThreadNice() != 19) {
                _exit(1);
            }
            static Worker worker;
            startWorker(worker, [](Worker&) {
                for (;;) {
                    std::this_thread::sleep_for(10ms);
                }
            });
            joinWorker(worker, 20);
            exitProcess(anyAbandonedWorkers() ? 42 : 2);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace vivix
