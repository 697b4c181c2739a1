// The clip protocol on the drawing surface: whole surface, minus the overlay boxes shown.
#include "framework/render_target.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {

// Keeps tile drawing off the overlay boxes that are shown. beginTile narrows the current clip to
// one tile when the grid asks for it, and endTile brings back the whole surface. Nothing in
// beginTile widens the clip, so two calls need an endTile between them; otherwise two separate
// tiles would intersect to an empty clip.
void resetClip(Framework& fw, DrawContext& dc) {
    selectClipRegion(dc, nullptr);
    intersectClipRect(dc, 0, 0, fw.surfaceWidth, fw.surfaceHeight);
}

void excludeOverlays(Framework& fw, DrawContext& dc) {
    for (const OverlayBox& box : fw.overlays) {
        if (box.shown) {
            excludeClipRect(dc, box.left, box.top, box.right, box.bottom);
        }
    }
}

void resetClip(ModuleInstance& instance) {
    if (instance.framework != nullptr && instance.dc != nullptr) {
        resetClip(*instance.framework, *instance.dc);
    }
}

void excludeOverlays(ModuleInstance& instance) {
    if (instance.framework != nullptr && instance.dc != nullptr) {
        excludeOverlays(*instance.framework, *instance.dc);
    }
}

void beginTile(ModuleInstance& instance, const TileGrid& grid, int32_t column, int32_t row) {
    if (instance.dc == nullptr) {
        return;
    }
    if (grid.clipTiles) {
        const Rect r = tileRect(grid, column, row);
        intersectClipRect(*instance.dc, r.left, r.top, r.right, r.bottom);
    }
    excludeOverlays(instance);
}

void endTile(ModuleInstance& instance) {
    // Resetting also drops the overlay exclusions, so they must be cut out again afterwards.
    resetClip(instance);
    excludeOverlays(instance);
}

}  // namespace vivix
