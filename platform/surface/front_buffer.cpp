#include "platform/surface/front_buffer.h"

#include <algorithm>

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

void publishSurfaceNow(Surface& s, FrontBuffer& f) {
    flushSurface(s);
    std::lock_guard<std::mutex> g(f.lock);
    if (f.pixels != nullptr)
        convertInto(s, f);
}

}  // namespace vivix
