#include "runtime/overlays.h"

#include "runtime/saver_runtime.h"

namespace vivix {

// Reading the slogan comes with the slogan box.
void readSlogan(SaverRuntime&) {}

// The full-screen count and the box font come with the boxes.
void setupOverlays(SaverRuntime&) {}

// Each box step is a no-op until the boxes are drawn.
void drawTrackInfoBox(SaverRuntime&) {}
void drawDisplayNameBox(SaverRuntime&) {}
void drawSloganBox(SaverRuntime&) {}
void drawFrameRateBox(SaverRuntime&) {}

}  // namespace vivix
