/*
 * Sets up an 8-bit surface with its 256-slot palette, maps colours to slots and updates or copies
 * the palette. The static colours sit at both ends of the palette with the animated entries
 * between them, so animatePalette can recolour pixels already drawn without touching them. Slots
 * are written and copied under the palette's lock, and the version rises before a writer lets go
 * of it. initSurface has to run first, as it sizes the pixel buffer and fills the static slots.
 */
#include "platform/surface/surface.h"

#include <algorithm>
#include <climits>

namespace vivix {

const std::array<Rgb, 20> kStaticColors = {{
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
}};

void initSurface(Surface& s, int32_t width, int32_t height) {
    s.width = std::max<int32_t>(width, 0);
    s.height = std::max<int32_t>(height, 0);
    s.pixels.assign(size_t(s.width) * size_t(s.height), kBlackSlot);
    std::lock_guard<std::mutex> g(s.palette.lock);
    s.palette.slots.fill(Rgb{0, 0, 0});
    for (int k = 0; k < 20; ++k)
        s.palette.slots[staticSlot(k)] = kStaticColors[k];
    s.palette.logicalCount = kAnimatedCount;
    s.palette.version.fetch_add(1, std::memory_order_release);
}

uint8_t nearestStaticSlot(Rgb c) {
    int best = 0;
    int bestDist = INT_MAX;
    for (int k = 0; k < 20; ++k) {
        const Rgb& p = kStaticColors[k];
        int dr = int(c.r) - p.r, dg = int(c.g) - p.g, db = int(c.b) - p.b;
        int d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lower table index win a tie. The largest distance, 3 *
        // 255 * 255 = 195075, fits an int easily.
        if (d < bestDist) {
            bestDist = d;
            best = k;
        }
    }
    return staticSlot(best);
}

uint8_t colorToSlot(const Surface& s, ColorRef c) {
    if (isPaletteIndexColor(c)) {
        uint32_t i = c & 0xFFFFu;
        // The lower bound of 1 keeps entry 0 usable even when logicalCount is 0. With 236 entries,
        // index 5 gives slot 15 and index 300 falls back to slot 10.
        int count = std::clamp(s.palette.logicalCount, 1, kAnimatedCount);
        if (i >= uint32_t(count))
            i = 0;
        return uint8_t(kFirstAnimatedSlot + i);
    }
    return nearestStaticSlot(
        Rgb{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)});
}

void animatePalette(Surface& s, int first, int count, const Rgb* entries) {
    if (!entries || first < 0 || count <= 0 || first >= kAnimatedCount)
        return;
    // Cuts the run so it cannot reach the static colours from slot 246 up: first 230 with count 10
    // writes 6 entries, slots 240 to 245.
    count = std::min(count, kAnimatedCount - first);
    std::lock_guard<std::mutex> g(s.palette.lock);
    std::copy(entries, entries + count, s.palette.slots.begin() + kFirstAnimatedSlot + first);
    s.palette.version.fetch_add(1, std::memory_order_release);
}

std::array<Rgb, kSlotCount> snapshotPalette(const Surface& s) {
    std::lock_guard<std::mutex> g(s.palette.lock);
    return s.palette.slots;
}

}  // namespace vivix
