/*
 * Adds bounded random noise to palette indices in place, with one generator draw per sample.
 */
#include "modules/raster/diffusion.h"

#include "framework/numeric.h"
#include "framework/random.h"

namespace vivix {

void diffuseSamples(Framework& fw, uint8_t* samples, int32_t count, ptrdiff_t stride,
                    int32_t amount) {
    if (amount <= 0 || !samples)
        return;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t& sample = samples[ptrdiff_t(i) * stride];
        const int32_t v = int32_t(sample) + nextRandom(fw) % amount;
        // Clamped before narrowing: 230 plus a remainder of 7 is 237, stored as 235.
        sample = uint8_t(v >= kModuleColourCount ? kModuleColourCount - 1 : v);
    }
}

}  // namespace vivix
