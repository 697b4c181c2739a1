// Converting 8-bit slots into 32-bit pixels through a 256-entry table, the presenter's inner
// loop. Uses the widest byte-permute instructions the processor has, else a plain table loop.
#pragma once

#include <array>
#include <cstdint>

namespace vivix {

// dst pixel = lut[src slot] for w x h pixels; pitches in bytes. Any thread.
void convertSlotsToXrgb(const uint8_t* src, int w, int h, int srcPitch,
                        const std::array<uint32_t, 256>& lut, uint32_t* dst, int dstPitch);

}  // namespace vivix
