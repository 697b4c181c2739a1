// Writing slots straight into a drawing context's surface inside its clip, for the layers that
// paint without the mix mode (edges, text).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/surface/draw_context.h"

namespace vivix {

// Calls fn(x0, x1) for each span of the clip in row y within [lo, hi). `band` carries the band
// reached so far; start it at 0 and visit rows in increasing order.
template <typename F>
void forClipSpans(const Region& clip, size_t& band, int32_t y, int32_t lo, int32_t hi, F&& fn) {
    const auto& bands = clip.bands;
    while (band < bands.size() && bands[band].bottom <= y)
        ++band;
    if (band >= bands.size() || bands[band].top > y)
        return;
    const auto& xs = bands[band].xs;
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        int32_t a = std::max(xs[i], lo), b = std::min(xs[i + 1], hi);
        if (a < b)
            fn(a, b);
    }
}

// Fills the half-open rectangle (64-bit corners, any size) with a slot inside the clip.
inline void fillClipped(DrawContext& dc, int64_t left, int64_t top, int64_t right, int64_t bottom,
                        uint8_t slot) {
    Surface* s = dc.surface;
    if (!s)
        return;
    int32_t l = int32_t(std::clamp<int64_t>(left, 0, s->width));
    int32_t r = int32_t(std::clamp<int64_t>(right, 0, s->width));
    int32_t t = int32_t(std::clamp<int64_t>(top, 0, s->height));
    int32_t b = int32_t(std::clamp<int64_t>(bottom, 0, s->height));
    size_t band = 0;
    for (int32_t y = t; y < b; ++y) {
        uint8_t* row = s->pixels.data() + size_t(y) * size_t(s->width);
        forClipSpans(dc.clip, band, y, l, r,
                     [&](int32_t a, int32_t e) { std::memset(row + a, slot, size_t(e - a)); });
    }
}

}  // namespace vivix
