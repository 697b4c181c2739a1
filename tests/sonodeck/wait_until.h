// Polls a condition in real time, for tests that wait on another process.
#pragma once

#include <chrono>
#include <thread>

namespace vivix::test {

// True as soon as pred() holds, false once timeoutMs have passed without it.
template <typename Pred>
bool waitUntil(int timeoutMs, Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace vivix::test
