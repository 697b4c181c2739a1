// The kind of saver window that has no window: messages, timers and posted messages only, and
// pixels that go nowhere.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/window/frame_backend.h"

namespace vivix {

namespace {

// Everything behind f.backendState: created by openHeadless, used through state() and freed by
// closeHeadless.
struct Headless {
    std::mutex lock;
    std::condition_variable woken;
    // Remembers a wake that comes while nobody is waiting, so the next pump returns at once
    // instead of sleeping through it.
    bool wakePending = false;      // guarded by lock
    std::vector<uint32_t> pixels;  // the "window's" pixels
};

Headless& state(SaverFrame& f) {
    return *static_cast<Headless*>(f.backendState);
}

bool openHeadless(SaverFrame& f, std::string&) {
    // A negative size becomes 0, which prepareHeadless later reports as having no pixels.
    f.width = std::max(f.options.width, 0);
    f.height = std::max(f.options.height, 0);
    f.refreshHz = 60;
    f.backendState = new Headless;
    return true;
}

void pumpHeadless(SaverFrame& f, int timeoutMs) {
    Headless& h = state(f);
    std::unique_lock<std::mutex> g(h.lock);
    // A timeout of 0 or less still waits up to 1 ms. The predicate keeps a spurious wakeup from
    // ending the wait early.
    h.woken.wait_for(g, std::chrono::milliseconds(std::max(timeoutMs, 1)),
                     [&h] { return h.wakePending; });
    // Cleared under the lock, so several wakes before one pump count as a single wake.
    h.wakePending = false;
}

bool prepareHeadless(SaverFrame& f) {
    Headless& h = state(f);
    FrontBuffer& front = *f.front;
    // Keeps the present picture while the size is unchanged. A front buffer whose pixels were
    // detached, or a new size, gets a black buffer.
    if (front.pixels != nullptr && front.width == f.width && front.height == f.height)
        return true;
    h.pixels.assign(size_t(f.width) * size_t(f.height), 0);
    front.pixels = h.pixels.data();
    front.width = f.width;
    front.height = f.height;
    // Bytes per row at four bytes a pixel: 640 pixels make 2560.
    front.pitch = f.width * 4;
    return !h.pixels.empty();
}

void presentHeadless(SaverFrame&) {}

void wakeHeadless(SaverFrame& f) {
    Headless& h = state(f);
    std::lock_guard<std::mutex> g(h.lock);
    h.wakePending = true;
    h.woken.notify_one();
}

void holdHeadlessInput(SaverFrame&, bool) {}

bool headlessPointer(SaverFrame&, int32_t&, int32_t&) {
    return false;  // no pointer without a window
}

void closeHeadless(SaverFrame& f) {
    // pump, prepare and wake all reach through this state, so none of them may run during or after
    // the close.
    delete &state(f);
    f.backendState = nullptr;
}

}  // namespace

const FrameBackendOps kHeadlessFrameBackend = {
    .open = openHeadless,
    .pump = pumpHeadless,
    .prepare = prepareHeadless,
    .present = presentHeadless,
    .wake = wakeHeadless,
    .holdInput = holdHeadlessInput,
    .pointer = headlessPointer,
    .close = closeHeadless,
};

}  // namespace vivix
