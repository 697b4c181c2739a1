// A small surface with its drawing context, for the drawing tests.
#pragma once

#include <set>
#include <utility>

#include "platform/surface/draw.h"

namespace vivix::test {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

struct Canvas {
    Surface surface;
    DrawContext dc;
    Canvas(int32_t w, int32_t h) {
        initSurface(surface, w, h);
        initDrawContext(dc, surface);
    }
    uint8_t at(int32_t x, int32_t y) const {
        return surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)];
    }
    // Every pixel holding the slot.
    PixelSet with(uint8_t slot) const {
        PixelSet out;
        for (int32_t y = 0; y < surface.height; ++y)
            for (int32_t x = 0; x < surface.width; ++x)
                if (at(x, y) == slot)
                    out.insert({x, y});
        return out;
    }
    // Every pixel that is not slot 0.
    PixelSet painted() const {
        PixelSet out;
        for (int32_t y = 0; y < surface.height; ++y)
            for (int32_t x = 0; x < surface.width; ++x)
                if (at(x, y) != 0)
                    out.insert({x, y});
        return out;
    }
    // Selects a new pen (and a brush when given), keeping them for the canvas' life.
    void usePen(PenStyle style, int32_t width, ColorRef color) {
        selectObject(dc, createPen(dc, style, width, color));
    }
    void useBrush(ColorRef color) { selectObject(dc, createSolidBrush(dc, color)); }
};

// Pixels x in [x0, x1], y in [y0, y1] (inclusive), empty when x1 < x0 or y1 < y0.
inline PixelSet box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    PixelSet out;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

}  // namespace vivix::test
