// The painting of one rectangular ring's four edges from a pixel function, plain or folded, the
// way every ring-painting raster module fills its picture.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/raster/line_images.h"

namespace vivix {

// A ring: the border of the rectangle left..right x top..bottom, all four inclusive.
struct RingRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const RingRect&) const = default;
};

// True while the ring still covers a pixel (left <= right and top <= bottom).
constexpr bool ringHasPixels(const RingRect& r) {
    return r.left <= r.right && r.top <= r.bottom;
}
// The next ring inward: one pixel less on every side.
constexpr RingRect ringInside(const RingRect& r) {
    return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// The pattern function F(x, y): the palette index of surface pixel (x, y).
struct PixelSource {
    uint8_t (*function)(void* context, int32_t x, int32_t y) = nullptr;
    void* context = nullptr;
    uint8_t operator()(int32_t x, int32_t y) const { return function(context, x, y); }
};

// Where a module's folded ring takes its top and right edges from. With the ring (L, T, R, B):
// the n x 1 block at (L + topSourceDx, B) is copied to (L + topTargetDx, T), then the 1 x m
// block at (L + rightSourceDx, T + rightSourceDy) to (R, T).
struct FoldedEdgeCopies {
    int32_t topSourceDx = 0;
    int32_t topTargetDx = 0;
    int32_t rightSourceDx = 0;
    int32_t rightSourceDy = 0;
};
// A module's copy offsets, which may depend on the segment lengths of the fold.
using FoldedCopyRule = FoldedEdgeCopies (*)(int32_t segW, int32_t segH);

// Sample i of a folded edge: the run of samples laid out forwards, backwards, forwards, ...:
// samples[i mod seg] when i / seg is even, samples[seg - (i mod seg)] when it is odd. seg >= 1.
inline uint8_t foldedSample(const uint8_t* samples, int32_t i, int32_t seg) {
    const int32_t k = i % seg;
    return (i / seg) % 2 == 0 ? samples[k] : samples[seg - k];
}

// Paints the four edges of `ring` on the instance's surface from F. fold <= 0: plain, so that
// every ring pixel (x, y) shows F(x, T + B - y); fold f > 0: one run of samples along the top
// and right edges, diffused, laid out folded (segments (R - L) / f + 1 and (B - T) / f + 1)
// into the bottom row and the left column, and the top and right edges copied from the surface
// as `copies` says. Each sample run is diffused by `diffuse` before it is painted. Nothing
// without a surface or ready line images. Drawing thread.
void paintRingEdges(ModuleInstance& instance, const RingRect& ring, PixelSource F, int32_t fold,
                    int32_t diffuse, LineImages& lines, FoldedCopyRule copies);

// The folded painting of `ring` from a prepared (already diffused) sample run `samples` holding
// at least max(segW, segH) + 1 samples: the bottom row of foldedSample(i, segW) at (L, B), the
// top-edge copy, the left column of foldedSample(i, segH) bottom-up at (L, T), the right-edge
// copy. For modules that make their samples otherwise than from a pixel function. Drawing thread.
void paintFoldedEdges(DrawContext& dc, const RingRect& ring, const uint8_t* samples, int32_t segW,
                      int32_t segH, LineImages& lines, const FoldedEdgeCopies& copies);

}  // namespace vivix
