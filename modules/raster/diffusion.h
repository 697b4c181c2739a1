// Diffusion: random noise added to a run of palette-index samples before it is painted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/framework.h"

namespace vivix {

// For each of `count` samples `stride` bytes apart, in order: d = random mod amount; the sample
// becomes sample + d, or 235 when that would be 236 or more. Nothing (and no draw) for an amount
// of 0 or less. Drawing thread.
void diffuseSamples(Framework& fw, uint8_t* samples, int32_t count, ptrdiff_t stride,
                    int32_t amount);

}  // namespace vivix
