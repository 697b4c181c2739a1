// Runs a call under a guard that turns a thrown C++ exception or a fault (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL) inside it into a return value, as the platform's structured exception handlers
// did. Outside any guard those signals keep their default action.
#pragma once

#include <type_traits>
#include <utility>

namespace vivix {

struct FaultInfo {
    int signal = 0;          // the signal that ended the call, 0 for none
    bool exception = false;  // true when the call threw
    char what[128] = {};     // a short description of the fault
};

// Calls fn(ctx). Returns true when it returned normally; false with info filled when it threw
// or faulted. Guards nest; each thread has its own. A faulting call is abandoned where it stood
// (its local objects are not destroyed), so guard only code that can afford that. The signal
// handler only jumps back; callers write breadcrumbs after the return. Any thread.
bool runGuarded(FaultInfo& info, void (*fn)(void*), void* ctx);

// The same over any callable.
template <class F>
bool runGuarded(FaultInfo& info, F&& f) {
    using Fn = std::remove_reference_t<F>;
    return runGuarded(
        info, [](void* c) { (*static_cast<Fn*>(c))(); },
        const_cast<void*>(static_cast<const volatile void*>(&f)));
}

}  // namespace vivix
