// Lines through points the perspective camera projected, for the wire-frame kinds (Cube,
// Squiggle): a segment with an end the camera hid is left out, since a hidden point has no screen
// position (docs/DEVIATIONS.md, "Hidden points of the wire-frame kinds"). Drawing thread.
#pragma once

#include <cstddef>

#include "framework/render_target.h"
#include "platform/surface/draw_context.h"

namespace vivix {

// A polyline through `count` points, broken at every hidden one: each run of consecutive visible
// points is drawn as one polyline (a run of one point draws nothing).
void polylineOfVisible(DrawContext& dc, const IntPoint* points, const bool* hidden, size_t count);

// The segment from point a to point b of `points`, unless either end is hidden.
void segmentOfVisible(DrawContext& dc, const IntPoint* points, const bool* hidden, size_t a,
                      size_t b);

}  // namespace vivix
