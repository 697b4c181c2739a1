// SIGTERM (and SIGINT, SIGHUP) as a flag the frame's message loop polls: the one place where a
// signal handler meets the program, so it holds only a sig_atomic_t.
#pragma once

namespace vivix {

// Installs the handlers. Main thread, before the frame opens.
void installTerminationHandler();

// True once a termination signal arrived. Any thread.
bool terminationRequested();

// Forgets an arrived signal (tests). Any thread.
void clearTerminationRequest();

}  // namespace vivix
