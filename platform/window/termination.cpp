#include "platform/window/termination.h"

#include <csignal>

namespace vivix {

namespace {

// A signal handler can reach no context record, so this flag is necessarily process-wide.
volatile std::sig_atomic_t terminationFlag = 0;

extern "C" void onTerminationSignal(int) {
    terminationFlag = 1;
}

}  // namespace

void installTerminationHandler() {
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool terminationRequested() {
    return terminationFlag != 0;
}

void clearTerminationRequest() {
    terminationFlag = 0;
}

}  // namespace vivix
