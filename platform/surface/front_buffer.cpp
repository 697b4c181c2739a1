#include "platform/surface/front_buffer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/surface/convert.h"

namespace vivix {

namespace {

// With the lock held and a window to show in: the surface through the palette as it is now.
void convertInto(const Surface& s, FrontBuffer& f) {
    if (s.pixels.size() != size_t(std::max(s.width, 0)) * size_t(std::max(s.height, 0)))
        return;
    // Read before the colours: a palette step in between shows as a change still to apply.
    const uint32_t version = s.palette.version.load(std::memory_order_acquire);
    convertSlotsToXrgb(s.pixels.data(), std::min(s.width, f.width), std::min(s.height, f.height),
                       s.width, buildXrgbLut(snapshotPalette(s)), f.pixels, f.pitch);
    f.paletteVersion = version;
    f.offered.store(false, std::memory_order_relaxed);
    f.converted.store(true, std::memory_order_release);
    if (f.wake != nullptr)
        f.wake(f.wakeContext);
}

}  // namespace

bool publishSurface(Surface& s, FrontBuffer& f) {
    flushSurface(s);
    if (!f.offered.load(std::memory_order_acquire))
        return false;
    std::unique_lock<std::mutex> g(f.lock, std::try_to_lock);
    if (!g.owns_lock() || !f.offered.load(std::memory_order_relaxed) || f.pixels == nullptr)
        return false;
    convertInto(s, f);
    return true;
}

void offerFrontBuffer(FrontBuffer& f) {
    {
        std::lock_guard<std::mutex> g(f.offerLock);
        f.offered.store(true, std::memory_order_release);
    }
    f.offerMade.notify_all();
}

void sleepPublishing(Clock& clock, uint32_t ms, Surface& s, FrontBuffer& f) {
    if (clock.virtualTime) {
        sleepMs(clock, ms);  // no presenter runs on a virtual clock
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (f.offered.load(std::memory_order_acquire)) {
            if (publishSurface(s, f))
                break;  // the frame is taken: nothing more to hand over in this pause
            // The presenter holds the buffer for a moment: look again shortly.
            std::this_thread::sleep_until(std::min(
                deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1)));
            if (std::chrono::steady_clock::now() >= deadline)
                return;
            continue;
        }
        std::unique_lock<std::mutex> g(f.offerLock);
        if (!f.offerMade.wait_until(g, deadline, [&f] { return f.offered.load(); }))
            return;
    }
    std::this_thread::sleep_until(deadline);
}

void publishSurfaceNow(Surface& s, FrontBuffer& f) {
    flushSurface(s);
    std::lock_guard<std::mutex> g(f.lock);
    if (f.pixels != nullptr)
        convertInto(s, f);
}

}  // namespace vivix
