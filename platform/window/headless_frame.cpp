// The kind of saver window that has no window: messages, timers and posted messages only.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/window/frame_backend.h"

namespace vivix {

namespace {

bool openHeadless(SaverFrame& f, std::string&) {
    f.width = std::max(f.options.width, 0);
    f.height = std::max(f.options.height, 0);
    f.refreshMs = 16;
    return true;
}

void pumpHeadless(SaverFrame&, int timeoutMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(timeoutMs, 1)));
}

void presentHeadless(SaverFrame&) {}

void closeHeadless(SaverFrame&) {}

}  // namespace

const FrameBackendOps kHeadlessFrameBackend = {
    .open = openHeadless,
    .pump = pumpHeadless,
    .present = presentHeadless,
    .close = closeHeadless,
};

}  // namespace vivix
