// Vortex: a ring of coloured bands that turns as it collapses from the screen's edge toward a
// centre, repainted band by band and never erased. The slot names and the private state are
// declared here so that tests and benchmarks can use them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/module_instance.h"

namespace vivix {

namespace vortex {
// Vortex's own control slots; the common ones are framework/module_instance.h's. Vortex has no
// symmetry: slot 14 is "Sides" and 15 "Checker". Slots 16 and 19..29 are not declared.
enum Slot : int {
    kSlotVertices = 0,
    kSlotSpasticity = 1,
    kSlotAmplitude = 2,
    kSlotReverses = 3,
    kSlotType = 4,
    kSlotCollapseRate = 5,
    kSlotRadiusFlux = 6,
    kSlotFluxAmplitude = 7,
    kSlotSides = 14,
    kSlotChecker = 15,
    kSlotXCenter = 17,
    kSlotYCenter = 18,
};
}  // namespace vortex

// One ring vertex.
struct VortexVertex {
    int32_t x;  // current position, full-screen pixels
    int32_t y;
    int32_t prevX;  // position one step earlier
    int32_t prevY;
    int32_t colour;  // colour offset 0..235 assigned when the ring is built
    float angle;     // radians around the centre; 0 points straight down the screen
};

struct VortexState {
    int32_t vertexCount;  // "Vertices", fixed from one initialisation to the next
    int32_t colourType;   // "Type" 0..5: how vertex colours are assigned
    int32_t xTiles;
    int32_t yTiles;
    int32_t tileType;
    int32_t sides;    // "Sides": 1 keeps the ring round, n > 1 straightens it into n sides
    int32_t centerX;  // ring centre in pixels
    int32_t centerY;
    int32_t frame;           // colour cycling: 1 after initialisation, +1 per painted frame
    int32_t reverses;        // painted frames between colour reversals; 100 or more: never
    int32_t reverseCounter;  // painted frames since the last reversal
    uint32_t restartTick;    // tick after which a collapsed ring starts again
    int32_t pauseMs;         // "Duration" x 1000
    int32_t alive;           // 1 while at least one vertex lies outside the centre
    int32_t clipTiles;
    int32_t checker;
    int32_t colourReversed;   // 0 or 1: direction in which colours cycle
    // vertexCount entries; null when they could not be allocated (the ring then paints nothing)
    std::unique_ptr<VortexVertex[]> vertices;
    float spasticityDivisor;  // (3 + u) x (301 - Spasticity)
    float amplitudeFactor;    // Amplitude / 300: radians per frame at full swing
    float xCenterPercent;
    float yCenterPercent;
    float radius;         // base radius of the ring, pixels
    float collapseRate;   // pixels the base radius shrinks per frame
    float fluxFrequency;  // radians of ripple per vertex index
    float fluxAmplitude;  // pixels of radial ripple
};

extern const ModuleEntries kVortexEntries;

}  // namespace vivix
