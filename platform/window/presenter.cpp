#include "platform/window/presenter.h"

#include "platform/surface/convert.h"

namespace vivix {

std::array<uint32_t, 256> buildXrgbLut(const std::array<Rgb, kSlotCount>& slots) {
    std::array<uint32_t, 256> lut{};
    for (int i = 0; i < kSlotCount; ++i)
        lut[i] = (uint32_t(slots[i].r) << 16) | (uint32_t(slots[i].g) << 8) | uint32_t(slots[i].b);
    return lut;
}

void convertToXrgb(const uint8_t* src, int w, int h, int srcPitch,
                   const std::array<uint32_t, 256>& lut, uint32_t* dst, int dstPitch) {
    convertSlotsToXrgb(src, w, h, srcPitch, lut, dst, dstPitch);  // vector kernel when available
}

bool updatePresenter(Presenter& p, const Surface& s, FrontBuffer& f) {
    bool changed = false;
    uint32_t flush = s.flushVersion.load(std::memory_order_acquire);
    if (flush != p.seenFlush || !p.haveFrame) {
        p.seenFlush = flush;
        if (takeFrontFrame(f, p.frame, p.width, p.height, p.seenFront)) {
            // A frame whose size does not match its pixels is dropped rather than read past.
            p.haveFrame = p.width >= 0 && p.height >= 0 &&
                          p.frame.size() == size_t(p.width) * size_t(p.height);
            changed = true;
        }
    }
    uint32_t pal = s.palette.version.load(std::memory_order_acquire);
    if (pal != p.seenPalette || !p.havePalette) {
        p.seenPalette = pal;
        p.lut = buildXrgbLut(snapshotPalette(s));
        p.havePalette = true;
        changed = true;
    }
    return changed && p.haveFrame;
}

void presentXrgb(const Presenter& p, uint32_t* dst, int dstPitch) {
    if (!p.haveFrame)
        return;
    convertToXrgb(p.frame.data(), p.width, p.height, p.width, p.lut, dst, dstPitch);
}

}  // namespace vivix
