// Three-dimensional edges around rectangles in the static colours (the overlay text boxes).
#pragma once

#include <cstdint>

#include "platform/surface/draw_context.h"

namespace vivix {

enum class EdgeKind : uint8_t {
    Raised,  // light top left, dark bottom right
    Sunken,  // dark top left, light bottom right
    Etched,  // a sunken outer and a raised inner line: a groove
    Bump,    // a raised outer and a sunken inner line: a ridge
};

// Which sides to draw, and what else to do.
constexpr uint32_t kEdgeLeft = 0x1;
constexpr uint32_t kEdgeTop = 0x2;
constexpr uint32_t kEdgeRight = 0x4;
constexpr uint32_t kEdgeBottom = 0x8;
constexpr uint32_t kEdgeRect = 0xF;
constexpr uint32_t kEdgeMiddle = 0x800;   // fill the inside in the button face colour
constexpr uint32_t kEdgeAdjust = 0x2000;  // shrink `rect` to the inside

// Slots of the colours the edges use.
constexpr uint8_t kButtonFaceSlot = 7;      // 192, 192, 192
constexpr uint8_t kButtonLightSlot = 7;     // the light line: nearest static colour to 223 grey
constexpr uint8_t kButtonShadowSlot = 248;  // 128, 128, 128
constexpr uint8_t kButtonHighlightSlot = 255;
constexpr uint8_t kButtonDarkShadowSlot = 0;

// Draws a two-pixel edge of the kind just inside rect (right and bottom excluded) on the given
// sides, inside the clip; the mix mode plays no part. The bottom and right lines run the full
// length, the top and left ones stop short of them. Returns false for an empty rectangle.
bool drawEdge(DrawContext& dc, Rect& rect, EdgeKind kind, uint32_t flags);

}  // namespace vivix
