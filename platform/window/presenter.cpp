#include "platform/window/presenter.h"

#include "platform/surface/convert.h"

namespace vivix {

namespace {

// With the lock held: the pixels put on the screen, re-coloured first in the current palette
// when `recolour`. A frame just converted goes up as it is: its colours are no older than its
// conversion, the next frame brings newer ones, and re-colouring costs another pass.
void showLocked(const Surface& s, FrontBuffer& f, const PresentTarget& t, bool recolour) {
    const uint32_t version = s.palette.version.load(std::memory_order_acquire);
    if (recolour && version != f.paletteVersion) {
        relookupXrgb(f.pixels, f.width, f.height, f.pitch, buildXrgbLut(snapshotPalette(s)));
        f.paletteVersion = version;
    }
    t.put(t.context, f);
}

}  // namespace

bool presentAtRefresh(Presenter& p, const Surface& s, FrontBuffer& f, bool exposed,
                      const PresentTarget& t) {
    std::lock_guard<std::mutex> g(f.lock);
    p.putThisRefresh = false;
    if (!t.prepare(t.context, f) || f.pixels == nullptr) {
        f.offered.store(false, std::memory_order_relaxed);
        f.converted.store(false, std::memory_order_relaxed);
        return false;
    }
    const bool frameWaits = f.converted.exchange(false, std::memory_order_acquire);
    // An offer still open has lasted a whole refresh: drawing is slow or stands still, and the
    // palette goes on without it. It closes while the pixels are busy here.
    const bool drawingIdle = f.offered.exchange(false, std::memory_order_relaxed);
    const bool paletteMoved = s.palette.version.load(std::memory_order_acquire) != f.paletteVersion;
    if (frameWaits || exposed || (drawingIdle && paletteMoved)) {
        showLocked(s, f, t, !frameWaits);
        p.putThisRefresh = true;
    }
    offerFrontBuffer(f);
    return frameWaits;
}

bool presentNewFrame(Presenter& p, const Surface& s, FrontBuffer& f, const PresentTarget& t) {
    if (p.putThisRefresh || !f.converted.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> g(f.lock);
    if (f.pixels == nullptr || !f.converted.exchange(false, std::memory_order_acquire))
        return false;
    showLocked(s, f, t, false);
    p.putThisRefresh = true;
    return true;
}

void detachFrontBuffer(FrontBuffer& f) {
    std::lock_guard<std::mutex> g(f.lock);
    f.pixels = nullptr;
    f.width = f.height = f.pitch = 0;
    f.offered.store(false);
    f.converted.store(false);
    f.wake = nullptr;
    f.wakeContext = nullptr;
}

}  // namespace vivix
