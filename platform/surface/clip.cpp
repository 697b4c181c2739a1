// The clip region of a drawing context, always kept cut to the surface.
#include "platform/surface/draw.h"

namespace vivix {

static Region surfaceRegion(const DrawContext& dc) {
    if (!dc.surface)
        return Region{};
    return createRectRegion(Rect{0, 0, dc.surface->width, dc.surface->height});
}

// Cuts r to the surface before it becomes the clip. With no surface the cut is against a default
// Region.
static RegionKind setClip(DrawContext& dc, const Region& r) {
    return combineRegion(dc.clip, r, surfaceRegion(dc), RegionOp::And);
}

RegionKind selectClipRegion(DrawContext& dc, const Region* region) {
    return setClip(dc, region ? *region : surfaceRegion(dc));
}

RegionKind combineClipRegion(DrawContext& dc, const Region* region, RegionOp op) {
    if (op == RegionOp::Copy)
        return selectClipRegion(dc, region);
    // Only Copy gives null a meaning, the whole surface; any other operation fails here with the
    // clip unchanged.
    if (!region)
        return RegionKind::Error;
    // Built apart from dc.clip because an operation that adds area may reach past the surface;
    // setClip cuts it before storing.
    Region combined;
    combineRegion(combined, dc.clip, *region, op);
    return setClip(dc, combined);
}

RegionKind intersectClipRect(DrawContext& dc, int32_t left, int32_t top, int32_t right,
                             int32_t bottom) {
    Region r = createRectRegion(Rect{left, top, right, bottom});
    // Needs no cut to the surface: an intersection can only shrink a clip that already lies inside
    // it.
    return combineRegion(dc.clip, dc.clip, r, RegionOp::And);
}

RegionKind excludeClipRect(DrawContext& dc, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) {
    Region r = createRectRegion(Rect{left, top, right, bottom});
    // Subtracting cannot grow the clip either, so the surface cut is skipped here too.
    return combineRegion(dc.clip, dc.clip, r, RegionOp::Diff);
}

Rect getClipBox(const DrawContext& dc) {
    return regionBox(dc.clip);
}

void resetClip(DrawContext& dc) {
    dc.clip = surfaceRegion(dc);
}

}  // namespace vivix
