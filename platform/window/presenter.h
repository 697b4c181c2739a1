// Turns the 8-bit surface into XRGB8888 pixels for the screen: the latest published frame seen
// through the latest palette. Everything here runs on the window thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/surface/front_buffer.h"
#include "platform/surface/surface.h"

namespace vivix {

// 0x00RRGGBB of each of the 256 slots.
std::array<uint32_t, 256> buildXrgbLut(const std::array<Rgb, kSlotCount>& slots);

// Converts w x h slots into XRGB8888 through the lookup table. Pitches are in bytes.
void convertToXrgb(const uint8_t* src, int w, int h, int srcPitch,
                   const std::array<uint32_t, 256>& lut, uint32_t* dst, int dstPitch);

struct Presenter {
    std::vector<uint8_t> frame;  // the frame taken from the front buffer
    int32_t width = 0;
    int32_t height = 0;
    std::array<uint32_t, 256> lut{};
    uint32_t seenFlush = 0;
    uint32_t seenFront = 0;
    uint32_t seenPalette = 0;
    bool havePalette = false;
    bool haveFrame = false;
};

// Takes a newer frame and a newer palette when there are; true when the picture changed since the
// last call (then convert it with presentXrgb).
bool updatePresenter(Presenter& p, const Surface& s, FrontBuffer& f);

// Converts the held frame into `dst` (p.width x p.height pixels, `dstPitch` bytes per row).
void presentXrgb(const Presenter& p, uint32_t* dst, int dstPitch);

}  // namespace vivix
