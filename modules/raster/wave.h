// Wave: a full-surface texture from smooth noise (a sum of cosines or a quadratic-spline value
// noise), warped, mirrored, banded or folded, with two texture types in a checkerboard, painted
// two rings a call from the outside in, held for Duration seconds, then painted over by the next
// one. The slot names and the private state are declared here so that tests and benchmarks can
// use them.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "modules/raster/coordinate_warp.h"
#include "modules/raster/line_images.h"
#include "modules/raster/ring_edges.h"
#include "modules/raster/wave_noise.h"

namespace vivix {

namespace wave {
// Wave's own control slots; the common ones are framework/module_instance.h's. Slot 13 is not
// declared, and 14 holds Wave's fold control "Symmetry".
enum Slot : int {
    kSlotTypeI = 0,
    kSlotTypeII = 1,
    kSlotTextureType = 2,
    kSlotXDensity = 3,
    kSlotYDensity = 4,
    kSlotTurbulence = 5,
    kSlotTurbulenceType = 6,
    kSlotParametric = 7,
    kSlotFolding = 14,  // "Symmetry": the ring edges fold by twice it
    kSlotDiffuse = 15,
    kSlotBanding = 16,
    kSlotPolarPixel = 17,
    kSlotPelWidth = 18,
    kSlotPelHeight = 19,
};
}  // namespace wave

inline constexpr int kWaveTextureCount = 14;  // texture types 0..13

struct WaveState;

// A texture function: the palette index 0..235 of surface pixel (x, y).
using WaveTexture = uint8_t (*)(WaveState& s, int32_t x, int32_t y);

// Made whole by DoPreInitialize (record, line images and the shared noise library) or not at all.
struct WaveState {
    uint32_t nextStart = 0;  // tick before which DoDrawFrame does nothing
    int32_t durationMs = 0;
    LineImages lines;
    int32_t band = 1;  // "Banding" / 16 + 1: 1..63
    int32_t diffuse = 0;
    int32_t colourDivisor = 1;  // 1..12
    int32_t typeI = 0;          // texture types 0..13
    int32_t typeII = 0;
    int32_t textureType = 0;  // 0: cosine texture, 1: spline noise
    int32_t fold = 0;         // 2 x "Symmetry"
    int32_t splineScaleX = 8;
    int32_t splineScaleY = 8;
    int32_t cosineScaleX = 1;
    int32_t cosineScaleY = 1;
    int32_t xTiles = 1;
    int32_t yTiles = 1;
    int32_t tileType = 0;
    int32_t lastValue = 0;  // scratch
    int32_t rowColour = 0;  // scratch of type 5
    int32_t pelWidth = 1;
    int32_t pelHeight = 1;
    int32_t turbulenceType = 0;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t parametric = 0;
    int32_t polarPixel = 0;
    int32_t turbulenceOn = 0;
    float colourRateX = 0.0f;  // 0.05..1.05
    float colourRateY = 0.0f;
    RingRect ring;  // the outer ring still to paint
    WarpParams warp;
    WarpParams pixelWarp;  // chooses between the two types in polar mode
    WaveTexture functionI = nullptr;
    WaveTexture functionII = nullptr;
    WaveNoise* noise = nullptr;  // the framework's noise library
};

// The texture function of a type 0..13 (others: type 0).
WaveTexture waveTextureOf(int32_t type);

// N(x, y): the noise of the texture type at (x, y), reduced to 0..235.
uint8_t noiseSample(const WaveState& s, int32_t x, int32_t y);

// The picture's pixel: functionI where the PEL block (in polar coordinates with Polar Pixel) is
// odd, functionII where it is even.
uint8_t wavePixel(WaveState& s, int32_t x, int32_t y);

extern const ModuleEntries kWaveEntries;

}  // namespace vivix
