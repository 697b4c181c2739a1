// The 8-bit palette surface every module draws on: one byte per pixel holding a hardware palette
// slot, and the 256-slot hardware palette (20 static colours, 236 animated entries).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vivix {

// A colour as the drawing calls take it: 0x00BBGGRR for a plain colour, 0x01000000 | i for
// entry i of the animated (logical) palette.
using ColorRef = uint32_t;

constexpr ColorRef kPaletteIndexFlag = 0x01000000u;
constexpr ColorRef paletteIndex(uint32_t i) {
    return kPaletteIndexFlag | (i & 0xFFFFu);
}
// Whether a colour names a palette entry (its low 16 bits): as on the platform, every colour
// whose top byte is odd (0x01.., 0x03.., 0x05..) does; one whose top byte is even is plain RGB.
constexpr bool isPaletteIndexColor(ColorRef c) {
    return ((c >> 24) & 1u) != 0;
}
constexpr ColorRef rgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

constexpr int kSlotCount = 256;
constexpr int kFirstAnimatedSlot = 10;
constexpr int kAnimatedCount = 236;
constexpr uint8_t kBlackSlot = 0;
constexpr uint8_t kWhiteSlot = 255;

// The 20 static colours of the classic system palette: slots 0..9 and 246..255.
extern const std::array<Rgb, 20> kStaticColors;
// Slot of static colour k (0..19).
constexpr uint8_t staticSlot(int k) {
    return uint8_t(k < 10 ? k : k + 236);
}

// The hardware palette. Written by the palette thread (animated slots) and read by the presenter;
// every access goes through `lock`. `version` grows on every change so a reader can tell.
struct HardwarePalette {
    mutable std::mutex lock;
    std::array<Rgb, kSlotCount> slots{};
    std::atomic<uint32_t> version{0};
    // Entries of the logical palette (animated); a palette index >= this draws entry 0.
    int logicalCount = kAnimatedCount;
};

struct Surface {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height slots, rows top to bottom, no padding
    HardwarePalette palette;
    // Grows whenever drawing is flushed ("flush pending drawing"); the presenter compares it.
    std::atomic<uint32_t> flushVersion{0};
};

// Sizes the surface (negative sizes count as 0), fills it with slot 0 and resets the palette to
// the static colours with black animated entries. Any thread, before sharing the surface.
void initSurface(Surface& s, int32_t width, int32_t height);

// Slot a colour draws with: palette index i -> slot 10 + i (entry 0 when i >= logicalCount),
// plain colour (the top byte ignored) -> the nearest static colour. Any thread.
uint8_t colorToSlot(const Surface& s, ColorRef c);

// Nearest static colour slot to an RGB value (exact matches win; RGB 0 is 0, white is 255).
uint8_t nearestStaticSlot(Rgb c);

// Writes animated entries [first, first + count) of the logical palette into slots 10.. and bumps
// the palette version, so the next presentation shows them. Palette thread.
void animatePalette(Surface& s, int first, int count, const Rgb* entries);

// Copies the 256 slots out under the lock. Any thread.
std::array<Rgb, kSlotCount> snapshotPalette(const Surface& s);

// Marks everything drawn so far ready to show. Drawing thread.
inline void flushSurface(Surface& s) {
    s.flushVersion.fetch_add(1, std::memory_order_release);
}

}  // namespace vivix
