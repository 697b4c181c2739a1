// A palette engine on a virtual clock over a small surface, with a fixed start tick (and so a
// fixed random seed).
#pragma once

#include <memory>

#include "framework/framework.h"
#include "palette/palette_engine.h"
#include "platform/clock.h"
#include "platform/surface/surface.h"

namespace vivix {

inline constexpr uint32_t kFixtureStartTick = 1000;

struct PaletteFixture {
    Clock clock;
    Framework fw;
    Surface surface;
    PaletteEngine* engine = nullptr;

    PaletteFixture() {
        initVirtualClock(clock, kFixtureStartTick);
        fw.clock = &clock;
        initSurface(surface, 8, 8);
        engine = createPaletteEngine(fw, clock, &surface);
    }
    ~PaletteFixture() { destroyPaletteEngine(engine); }
    PaletteFixture(const PaletteFixture&) = delete;
    PaletteFixture& operator=(const PaletteFixture&) = delete;

    PaletteControl& control(int c, int k) { return engine->settings.controls[c][k]; }
    // Fixes a control to a value ("Set").
    void set(int c, int k, int32_t value) {
        control(c, k).source = 0;
        control(c, k).value = value;
    }
    void setAll(int k, int32_t value) {
        for (int c = 0; c < kPaletteChannelCount; ++c) {
            set(c, k, value);
        }
    }
};

}  // namespace vivix
