// The handoff between the drawing thread and the presenter: the drawing thread copies the
// surface's pixels into the front buffer when it flushes, the presenter swaps them out.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/surface/surface.h"

namespace vivix {

struct FrontBuffer {
    std::mutex lock;
    std::vector<uint8_t> pixels;  // width * height slots, no padding
    int32_t width = 0;
    int32_t height = 0;
    uint32_t version = 0;  // grows with every published frame
};

// Copies everything drawn so far into the front buffer, then flushes the surface (flushSurface).
// Drawing thread; it waits at most while the presenter swaps a buffer out, never for a conversion.
void publishSurface(Surface& s, FrontBuffer& f);

// When a frame newer than `seenVersion` waits, swaps it into `frame` (with its size), updates
// `seenVersion` and returns true. Presenter (window thread).
bool takeFrontFrame(FrontBuffer& f, std::vector<uint8_t>& frame, int32_t& width, int32_t& height,
                    uint32_t& seenVersion);

}  // namespace vivix
