#include "platform/fault_guard.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace vivix {
namespace {

// The faults themselves: the sanitizers would stop these before the processor faults, and the
// volatile operands keep the compiler from removing or folding them.
#define VIVIX_RAW_FAULT __attribute__((noinline, no_sanitize("undefined", "address")))

VIVIX_RAW_FAULT void nullDereference(void*) {
    volatile int* volatile p = nullptr;
    *p = 1;
}

VIVIX_RAW_FAULT void divideByZero(void*) {
    volatile int zero = 0;
    volatile int quotient = 7 / zero;
    (void)quotient;
}

void busError(void*) {
    raise(SIGBUS);
}

VIVIX_RAW_FAULT void illegalInstruction(void*) {
    __builtin_trap();
}

// Recursion that is no tail call and keeps its frames, until the stack runs out.
volatile int gDepthLimit = 1 << 30;  // far beyond any stack

VIVIX_RAW_FAULT int recurse(int depth) {
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth > gDepthLimit) {
        return 0;
    }
    return recurse(depth + 1) + frame[0];
}

void stackOverflow(void*) {
    recurse(0);
}

void throwRuntimeError(void*) {
    throw std::runtime_error("bad table");
}

void throwInteger(void*) {
    throw 5;
}

void addOne(void* ctx) {
    ++*static_cast<int*>(ctx);
}

struct FaultCase {
    const char* name;
    void (*fn)(void*);
    int signal;
    bool exception;
    const char* what;
};

const FaultCase kFaultCases[] = {
    {"null dereference", nullDereference, SIGSEGV, false, "SIGSEGV"},
    {"integer division by zero", divideByZero, SIGFPE, false, "SIGFPE"},
    {"bus error", busError, SIGBUS, false, "SIGBUS"},
    {"illegal instruction", illegalInstruction, SIGILL, false, "SIGILL"},
    {"stack overflow", stackOverflow, SIGSEGV, false, "SIGSEGV"},
    {"std::exception", throwRuntimeError, 0, true, "bad table"},
    {"other exception", throwInteger, 0, true, "unknown exception"},
};

// Runs every case and then a normal call; returns a description of the first mismatch.
std::string runAllCases() {
    for (const FaultCase& c : kFaultCases) {
        FaultInfo info;
        if (runGuarded(info, c.fn, nullptr)) {
            return std::string(c.name) + ": not caught";
        }
        if (info.signal != c.signal || info.exception != c.exception ||
            std::strstr(info.what, c.what) == nullptr) {
            return std::string(c.name) + ": wrong info " + info.what;
        }
        int calls = 0;
        if (!runGuarded(info, addOne, &calls) || calls != 1 || info.signal != 0) {
            return std::string(c.name) + ": the next guarded call failed";
        }
    }
    return "";
}

TEST(FaultGuardTest, FaultsAndExceptionsBecomeReturnValues) {
    EXPECT_EQ(runAllCases(), "");
}

TEST(FaultGuardTest, GuardsNestAndTheInnerOneCatchesFirst) {
    FaultInfo outer;
    FaultInfo inner;
    bool innerResult = true;
    bool outerResult = runGuarded(outer, [&] {
        innerResult = runGuarded(inner, nullDereference, nullptr);
        // Back in the outer guard, which still works.
        divideByZero(nullptr);
    });
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(inner.signal, SIGSEGV);
    EXPECT_FALSE(outerResult);
    EXPECT_EQ(outer.signal, SIGFPE);
}

TEST(FaultGuardThreadTest, WorkerThreadSurvivesItsFaultsAndEndsNormally) {
    std::string result = "not run";
    std::thread worker([&] { result = runAllCases(); });
    worker.join();
    EXPECT_EQ(result, "");
}

void withoutCoreDump() {
    rlimit noCore{};
    setrlimit(RLIMIT_CORE, &noCore);
}

TEST(FaultGuardDeathTest, FaultOutsideAnyGuardGetsTheDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FaultInfo info;
    runGuarded(info, addOne, &info.signal);  // the handlers are in place from here on
    EXPECT_EXIT(
        {
            withoutCoreDump();
            nullDereference(nullptr);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
}  // namespace vivix
