// Drawing operations on a drawing context: lines and curves, filled shapes, pattern fills, pixel
// read-back, clipping, paths and the context's modes. All run on the drawing thread that owns
// the context. Any coordinates are accepted: far-off figures are clipped before rasterising and
// nothing is ever written outside the surface or the clip region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface/draw_context.h"

namespace vivix {

// ---- lines and curves (pen, mix mode; one-pixel lines draw the start pixel, not the end) ----

// Moves the current point; returns the previous one. In a path: starts a new figure.
Point moveTo(DrawContext& dc, int32_t x, int32_t y);
// Draws from the current point to (x, y), which becomes the current point.
void lineTo(DrawContext& dc, int32_t x, int32_t y);
// Lines through the points (each segment without its end pixel); the current point is unused
// and unchanged. Fewer than 2 points draw nothing.
void polyline(DrawContext& dc, const Point* points, size_t count);
// Cubic Bezier segments: points[0] is the start, then 3 points (control, control, end) per
// segment; count must be 1 + 3n. Each segment is flattened deterministically and drawn as a
// polyline (the last end pixel not drawn, as a line's).
void polyBezier(DrawContext& dc, const Point* points, size_t count);

// Calls visit(x, y, user) for every pixel a one-pixel line from (x1, y1) to (x2, y2) draws: from
// the start up to but excluding the end. No clipping.
using LineVisitor = void (*)(int32_t x, int32_t y, void* user);
void lineWalk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LineVisitor visit, void* user);

// ---- filled shapes (outlined with the pen, filled with the brush) ----

// Closed polygon filled under the context's polygon fill mode, as the platform fills: pixel
// (x, y) when the point (x, y) is inside, a point on a left or top edge counting as inside and
// one on a right or bottom edge not. Fewer than 2 points: nothing.
void polygon(DrawContext& dc, const Point* points, size_t count);
// Ellipse inside the box (corners normalised). With a pen the figure covers x in [l, r-1] and y
// in [t, b-1]; with the null pen the fill leaves out the right column and bottom row.
void ellipse(DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Rectangle (corners normalised): with a pen, outline on [l, r-1] x [t, b-1] and fill inside it
// (a one-pixel pen draws nothing for a 1 x 1 box); with the null pen, fill on [l, r-2] x [t, b-2].
// Zero width or height draws nothing.
void rectangle(DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Raster operations of a pattern fill: the sixteen that use no source, each doing to the slot D
// there what the mix mode of the same form does with the brush slot as P. Valued as the
// platform's operation index.
enum class PatternOp : uint8_t {
    Blackness = 0x00,          // 0
    NotMergePattern = 0x05,    // ~(D | P)
    MaskNotPattern = 0x0A,     // D & ~P
    NotPatternCopy = 0x0F,     // ~P
    MaskPatternNot = 0x50,     // P & ~D
    DestinationInvert = 0x55,  // ~D
    PatternInvert = 0x5A,      // D ^ P
    NotMaskPattern = 0x5F,     // ~(D & P)
    MaskPattern = 0xA0,        // D & P
    NotXorPattern = 0xA5,      // ~(D ^ P)
    Destination = 0xAA,        // D
    MergeNotPattern = 0xAF,    // D | ~P
    PatternCopy = 0xF0,        // P
    MergePatternNot = 0xF5,    // P | ~D
    MergePattern = 0xFA,       // D | P
    Whiteness = 0xFF,          // 255
};
// Fills the block at (x, y) of width w and height h (negative extents count from the other
// corner) with the operation; the mix mode plays no part. An operation that needs the brush
// paints nothing with the null brush; a value that is none of the sixteen paints nothing.
void patternFill(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, PatternOp op);

// ---- pixels and colours ----

// Sets one pixel to a colour combined with the slot there through the mix mode (inside the clip
// only). Returns the colour the pixel shows then as RGB, or kInvalidColor outside the clip.
constexpr ColorRef kInvalidColor = 0xFFFFFFFFu;
ColorRef setPixel(DrawContext& dc, int32_t x, int32_t y, ColorRef color);

struct PixelRead {
    bool valid = false;  // false outside the surface or the clip
    uint8_t slot = 0;
    Rgb rgb{0, 0, 0};  // the slot's colour in the hardware palette now
};
PixelRead getPixel(const DrawContext& dc, int32_t x, int32_t y);
// RGB form (0x00BBGGRR) of getPixel, kInvalidColor when not valid.
ColorRef getPixelColor(const DrawContext& dc, int32_t x, int32_t y);

// Index 0..235 of the animated entry of the current palette nearest to a colour (a palette-index
// colour gives its own index, or 0 past the logical palette).
int32_t nearestPaletteIndex(const DrawContext& dc, ColorRef color);

// ---- clipping (the surface is always the outer limit) ----

// Makes a copy of the region the clip region (null: no clip, the whole surface).
RegionKind selectClipRegion(DrawContext& dc, const Region* region);
// Combines the clip with a region (Copy: the region itself; null region with Copy: no clip).
RegionKind combineClipRegion(DrawContext& dc, const Region* region, RegionOp op);
RegionKind intersectClipRect(DrawContext& dc, int32_t left, int32_t top, int32_t right,
                             int32_t bottom);
RegionKind excludeClipRect(DrawContext& dc, int32_t left, int32_t top, int32_t right,
                           int32_t bottom);
// Bounding box of the clip (all zero when nothing can be drawn).
Rect getClipBox(const DrawContext& dc);
// Sets the clip to the whole surface (0, 0, width, height).
void resetClip(DrawContext& dc);

// ---- paths ----

// Starts recording a path (an earlier path is discarded). moveTo, lineTo, polyline, polyBezier,
// polygon, rectangle and ellipse then add figures instead of drawing.
void beginPath(DrawContext& dc);
// Closes the current figure of the path being recorded.
void closeFigure(DrawContext& dc);
// Ends recording; the path can then be stroked, filled or selected as the clip.
void endPath(DrawContext& dc);
// Draws the path with the pen (figures rounded to pixels), then discards it. False when no
// ended path exists.
bool strokePath(DrawContext& dc);
// Fills the path (open figures closed) with the brush under the polygon fill mode and the
// polygon's pixel rule, then discards it.
bool fillPath(DrawContext& dc);
// Fills, then strokes, then discards the path.
bool strokeAndFillPath(DrawContext& dc);
// Combines the clip with the path's filled area under the operation, then discards the path.
bool selectClipPath(DrawContext& dc, RegionOp op);
// The region the path's fill covers (the path stays). Empty when no ended path exists.
Region pathToRegion(const DrawContext& dc);

// ---- modes and device queries ----

// Set a mode, returning the previous one.
MixMode setROP2(DrawContext& dc, MixMode mode);
MixMode getROP2(const DrawContext& dc);
BkMode setBkMode(DrawContext& dc, BkMode mode);
FillMode setPolyFillMode(DrawContext& dc, FillMode mode);
StretchMode setStretchBltMode(DrawContext& dc, StretchMode mode);
ColorRef setBkColor(DrawContext& dc, ColorRef color);
ColorRef setTextColor(DrawContext& dc, ColorRef color);

constexpr int32_t kBitsPerPixel = 8;
constexpr int32_t kPixelsPerInch = 96;
inline int32_t bitsPerPixel(const DrawContext&) {
    return kBitsPerPixel;
}
inline int32_t pixelsPerInch(const DrawContext&) {
    return kPixelsPerInch;
}

}  // namespace vivix
