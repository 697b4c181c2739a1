// The palette thread: computes the first bands, then steps the palette every CycleRate
// milliseconds while the saver runs.
#pragma once

#include <atomic>
#include <cstdint>

namespace vivix {

struct PaletteEngine;
struct Worker;     // platform/worker_thread.h
struct FaultInfo;  // platform/fault_guard.h

// The pause between palette steps in milliseconds: channel 0's CycleRate, kept within the
// control's limits (10..200) so that a damaged display can neither spin nor stall the steps.
// Any thread that steps the palette.
uint32_t paletteStepInterval(const PaletteEngine& engine);

// The thread body. Runs startPaletteChannels and sets engine.paletteReady (the saver spins until
// it is set), then loops while `running` is set and safePoint(worker) lets it go on: unless the
// palette is held, paletteStep and paletteEventRate; then sleeps channel 0's CycleRate on the
// engine's clock. A fault or exception inside ends the loop, clears `running` (which stops the
// whole saver run), still sets paletteReady, fills `fault` when given and returns false; the
// caller then records "AnimatePalette". Returns true after a normal stop. Palette thread.
bool paletteThread(PaletteEngine& engine, Worker& worker, std::atomic<bool>& running,
                   FaultInfo* fault = nullptr);

}  // namespace vivix
