// The work the frame loop does on request at the end of a frame (the snapshot of the running
// display, the restart of every instance, the switch to another display), and the calls of the
// instances' entry functions in drawing order that they share with drawing start and end.
#pragma once

#include <string>

namespace vivix {

struct SaverRuntime;

// DoClose of every instance of every kind in ModuleId and list order, the stage set to `prefix`
// followed by the instance name before each call. Drawing thread.
void closeAllInstances(SaverRuntime& rt, const char* prefix);

// DoPreInitialize and DoInitialize of every instance in order. Drawing thread.
void initAllInstances(SaverRuntime& rt);

// The snapshot (F1, F3 or a peer request): the running display is saved as the next free
// "Capture #%d" with every control fixed at its current value, and drawing goes on unchanged.
// Clears snapshotRequest and the palette mark of F3. Drawing thread.
void takeSnapshot(SaverRuntime& rt);

// The restart request: DoClose and DoPreInitialize of every instance except the Random kind's,
// then DoInitialize of all; clears restartRequest. Drawing thread.
void restartInstances(SaverRuntime& rt);

// The display switch: DoClose of every instance, the settings read again, the display `name`
// loaded, the screen cleared when it asks for it, then every instance started. Drawing thread.
void switchDisplay(SaverRuntime& rt, const std::string& name);

}  // namespace vivix
