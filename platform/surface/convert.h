// Converting 8-bit slots into 32-bit pixels through a 256-entry table, the presenter's inner
// loop. Uses the widest byte-permute instructions the processor has, else a plain table loop.
#pragma once

#include <array>
#include <cstdint>

#include "platform/surface/surface.h"

namespace vivix {

// The table of the 256 slots as 32-bit pixels: 0xSSRRGGBB, the colour in the low 24 bits and the
// slot itself in the top byte, which a 24-bit window ignores. A picture converted through it
// keeps its slots, so a new palette can be applied to it in place (relookupXrgb). Any thread.
std::array<uint32_t, 256> buildXrgbLut(const std::array<Rgb, kSlotCount>& slots);

// dst pixel = lut[src slot] for w x h pixels; pitches in bytes. Any thread.
void convertSlotsToXrgb(const uint8_t* src, int w, int h, int srcPitch,
                        const std::array<uint32_t, 256>& lut, uint32_t* dst, int dstPitch);

// dst pixel = lut[dst pixel's top byte], in place: a picture converted through buildXrgbLut seen
// through another palette. Any thread.
void relookupXrgb(uint32_t* dst, int w, int h, int dstPitch, const std::array<uint32_t, 256>& lut);

}  // namespace vivix
