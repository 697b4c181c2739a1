/*
 * Draws the bevelled border of a rectangle as two nested one-pixel rings, outer then inner, and
 * can fill what is left with the button face slot. drawEdge picks a colour pair for each ring from
 * the edge kind; ring paints the requested sides and shrinks the working rectangle, which carries
 * the position on to the next step.
 */
#include "platform/surface/edges.h"

#include "platform/surface/span_fill.h"

namespace vivix {
namespace {

struct LineColors {
    uint8_t topLeft;
    uint8_t bottomRight;
};

// One one-pixel ring of the edge (only the asked sides), then the rectangle moves in by one.
void ring(DrawContext& dc, Rect& r, LineColors c, uint32_t flags) {
    // Top and left stop one pixel short where they meet a requested right or bottom side, so those
    // corners take the bottomRight colour. For a box from 0 to 10 with all four sides, the top row
    // covers x 0 to 8 and the right column x 9.
    const int64_t l = r.left, t = r.top, rt = r.right, b = r.bottom;
    if (flags & kEdgeTop)
        fillClipped(dc, l, t, rt - ((flags & kEdgeRight) ? 1 : 0), t + 1, c.topLeft);
    if (flags & kEdgeLeft)
        fillClipped(dc, l, t, l + 1, b - ((flags & kEdgeBottom) ? 1 : 0), c.topLeft);
    if (flags & kEdgeBottom)
        fillClipped(dc, l, b - 1, rt, b, c.bottomRight);
    if (flags & kEdgeRight)
        fillClipped(dc, rt - 1, t, rt, b, c.bottomRight);
    // A side that wasn't requested doesn't move, so the inner ring and the middle reach right up
    // to it.
    if (flags & kEdgeLeft)
        ++r.left;
    if (flags & kEdgeTop)
        ++r.top;
    if (flags & kEdgeRight)
        --r.right;
    if (flags & kEdgeBottom)
        --r.bottom;
}

}  // namespace

bool drawEdge(DrawContext& dc, Rect& rect, EdgeKind kind, uint32_t flags) {
    Rect r = normalizedRect(rect);
    if (isEmptyRect(r))
        return false;
    constexpr LineColors raisedOuter{kButtonLightSlot, kButtonDarkShadowSlot};
    constexpr LineColors raisedInner{kButtonHighlightSlot, kButtonShadowSlot};
    constexpr LineColors sunkenOuter{kButtonShadowSlot, kButtonHighlightSlot};
    constexpr LineColors sunkenInner{kButtonDarkShadowSlot, kButtonLightSlot};
    // Etched and Bump pair rings of opposite slope, which reads as a groove or a ridge.
    LineColors outer = raisedOuter, inner = raisedInner;
    switch (kind) {
        case EdgeKind::Raised:
            break;
        case EdgeKind::Sunken:
            outer = sunkenOuter, inner = sunkenInner;
            break;
        case EdgeKind::Etched:
            outer = sunkenOuter, inner = raisedInner;
            break;
        case EdgeKind::Bump:
            outer = raisedOuter, inner = sunkenInner;
            break;
    }
    ring(dc, r, outer, flags);
    if (!isEmptyRect(r))
        ring(dc, r, inner, flags);
    if ((flags & kEdgeMiddle) && !isEmptyRect(r))
        fillClipped(dc, r.left, r.top, r.right, r.bottom, kButtonFaceSlot);
    // The caller's rectangle changes only here: with all four sides, 0 to 10 becomes 2 to 8.
    if (flags & kEdgeAdjust)
        rect = r;
    return true;
}

}  // namespace vivix
