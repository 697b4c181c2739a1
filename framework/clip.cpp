// The clip protocol on the drawing surface: whole surface, minus the overlay boxes shown.
#include "framework/render_target.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace vivix {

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

}  // namespace vivix
