#include "platform/fault_guard.h"

#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

namespace vivix {

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// One active guard on the calling thread; guards nest through prev.
struct GuardFrame {
    sigjmp_buf jump;
    GuardFrame* prev;
    volatile sig_atomic_t signal;
};

// Trivially initialised, so the signal handler can read it without running any TLS init code.
thread_local GuardFrame* tCurrentGuard = nullptr;

// The calling thread's alternate signal stack, so that a fault from a blown stack can still be
// handled. Freed when the thread ends.
struct AltStack {
    void* memory = nullptr;
    size_t size = 0;

    ~AltStack() {
        if (memory == nullptr) {
            return;
        }
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(memory);
    }
};

void ensureAltStack() {
    thread_local AltStack tAltStack;
    if (tAltStack.memory != nullptr) {
        return;
    }
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) {
        return;  // someone (a sanitizer runtime, say) already gave this thread one
    }
    long minimum = sysconf(_SC_MINSIGSTKSZ);
    size_t size = 64 * 1024;
    if (minimum > 0 && size_t(minimum) * 4 > size) {
        size = size_t(minimum) * 4;
    }
    void* memory = std::malloc(size);
    if (memory == nullptr) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return;
    }
    tAltStack.memory = memory;
    tAltStack.size = size;
}

// Only jumps: nothing here may allocate, lock or print.
void faultHandler(int sig, siginfo_t*, void*) {
    GuardFrame* frame = tCurrentGuard;
    if (frame != nullptr) {
        frame->signal = sig;
        siglongjmp(frame->jump, 1);
    }
    // Outside any guard: the default action. A fault re-raises itself when the instruction runs
    // again; a sent signal is re-raised here and delivered once the handler returns.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : kGuardedSignals) {
            struct sigaction action {};
            action.sa_sigaction = faultHandler;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            sigaction(sig, &action, nullptr);
        }
    });
}

void describeSignal(FaultInfo& info, int sig) {
    const char* name = sig == SIGSEGV  ? "access violation (SIGSEGV)"
                       : sig == SIGBUS ? "bus error (SIGBUS)"
                       : sig == SIGFPE ? "arithmetic fault (SIGFPE)"
                       : sig == SIGILL ? "illegal instruction (SIGILL)"
                                       : "signal";
    std::snprintf(info.what, sizeof info.what, "%s", name);
}

// Runs fn with C++ exceptions caught; false and info filled when one escaped.
bool callCatching(FaultInfo& info, void (*fn)(void*), void* ctx) {
    try {
        fn(ctx);
        return true;
    } catch (const std::exception& e) {
        info.exception = true;
        std::snprintf(info.what, sizeof info.what, "%s", e.what());
    } catch (...) {
        info.exception = true;
        std::snprintf(info.what, sizeof info.what, "unknown exception");
    }
    return false;
}

}  // namespace

// A fault leaves the frames above the guard without running their destructors
// (docs/DEVIATIONS.md, "Platform mappings").
bool runGuarded(FaultInfo& info, void (*fn)(void*), void* ctx) {
    info = FaultInfo{};
    installHandlers();
    ensureAltStack();
    GuardFrame frame;
    frame.prev = tCurrentGuard;
    frame.signal = 0;
    // Save the signal mask so the jump out of the handler unblocks the signal again.
    if (sigsetjmp(frame.jump, 1) != 0) {
        tCurrentGuard = frame.prev;
        info.signal = frame.signal;
        describeSignal(info, frame.signal);
        return false;
    }
    tCurrentGuard = &frame;
    bool ok = callCatching(info, fn, ctx);
    tCurrentGuard = frame.prev;
    return ok;
}

}  // namespace vivix
