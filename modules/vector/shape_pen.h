// The shape pen: the stroke tool of Star, Wander, Whip and Cyclic. Instead of a plain line it
// stamps a small figure (a polygon, a polygon of polygons, or a polygon of polygons of polygons)
// at regular steps along the line, turning the figure a little at every stamp, so that a stroke
// looks like a braid of spinning shapes.
//
// A kind keeps one ShapePen in its state and fills it at every initialisation (readPenSettings,
// ShapePenInit). A frame is: ShapePenSelect once; any number of ShapePenLine (or drawTiledStroke)
// calls; ShapePenTurn; ShapePenRelease once. Everything here runs on the drawing thread.
#pragma once

#include <cstdint>

#include "framework/module_instance.h"
#include "framework/render_target.h"
#include "platform/surface/draw_context.h"

namespace vivix {

inline constexpr int kPenLevels = 3;
inline constexpr int kPenMaxSides = 10;  // the vertices of one level the stamp can hold

// The pen's controls, the same slots in every kind that draws with it: "Type" 0..17, and per
// level "Diameter", "Rotation" and "Sides" ("Diameter (2)", "Rotation  (2)", "Sides (2)", ...).
inline constexpr int kPenTypeSlot = 20;
inline constexpr int kPenDiameterSlots[kPenLevels] = {21, 24, 27};
inline constexpr int kPenRotationSlots[kPenLevels] = {22, 25, 28};
inline constexpr int kPenSidesSlots[kPenLevels] = {23, 26, 29};

// A "Rotation" control value times this is the level's spin, radians per stamp.
inline constexpr float kPenRotationScale = 0.007f;

// How the figures of the deepest level are painted.
enum PenFill : uint8_t {
    kPenFillBlackOutline = 0,  // filled with the colour, outlined in black
    kPenFillColour = 1,        // filled and outlined in the colour
    kPenFillOutline = 2,       // outline only (also every two-sided figure: a line segment)
};

struct ShapePen {
    float diameter[kPenLevels];  // per level: centre-to-vertex distance, pixels
    float angle[kPenLevels];     // per level: current turn of the figure, radians
    float spin[kPenLevels];      // per level: radians added to `angle` at every stamp
    uint8_t sides[kPenLevels];   // per level: vertices of the level's polygon, 0..10
    int32_t spacing;             // a stamp on every (spacing + 1)-th pixel of a line
    int32_t stepCounter;         // pixels since the last stamp within the current line
    DrawContext* surface;        // where the pen draws: the instance's dc
    uint8_t fillMode;            // PenFill
    uint8_t deepestLevel;        // 0..2: the level whose polygons are drawn; those above place
    DrawObject penObject;        // what ShapePenSelect made; ShapePenRelease deletes it
    DrawObject brushObject;
};

// The pen's controls as a kind passes them to ShapePenInit.
struct PenSettings {
    uint8_t type;                   // "Type", low byte
    uint8_t sides[kPenLevels];      // "Sides", low bytes
    int32_t diameters[kPenLevels];  // "Diameter"
    float rotations[kPenLevels];    // "Rotation" x 0.007
};

// The current values of the pen controls (slots 20..29).
PenSettings readPenSettings(const ModuleInstance& m);

// Fills the pen: Type mod 9 gives the fill mode (mod 3) and the deepest level (/ 3); types 0..8
// derive levels 2 and 3 from level 1 (a random size factor 1/1.5..1/5.5 plus one pixel, a random
// spin factor 0.5..1.5); a deepest level of 2 sides draws outlines. Five draws from the generator:
// the two factors, then the three starting angles.
void ShapePenInit(Framework& fw, DrawContext& surface, const PenSettings& settings, int32_t spacing,
                  ShapePen& pen);

// Makes and selects the pen and brush for a colour (palette-index or RGB form): a dot figure
// (deepest level below 2 sides) a pen as wide as its diameter; otherwise a one-pixel pen (black
// for fill mode 0, else the colour) and a brush (the colour, or the null brush for fill mode 2).
void ShapePenSelect(ShapePen& pen, ColorRef colour);

// Selects the stock black pen and black brush and deletes what ShapePenSelect made.
void ShapePenRelease(ShapePen& pen);

// One stroke from (x1, y1) to (x2, y2). A one-level dot figure draws a plain wide line; any other
// figure is stamped along the line walk from (x2, y2) to (x1, y1) (the end point not visited), on
// its first point and every (spacing + 1)-th after it, the levels turning by their spin divided
// by (length / spacing) at each stamp. x1 equal to x2 counts as x1 + 1. The pen is unchanged.
void ShapePenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ShapePen& pen);

// The figure once, centred on (x, y), at the pen's current angles.
void ShapePenStamp(int32_t x, int32_t y, const ShapePen& pen);

// Adds each level's spin to its angle: the once-per-frame turn of the figures.
void ShapePenTurn(ShapePen& pen);

// One stroke in every tile the grid draws: the pen's diameters divided by ((xTiles + yTiles) >>
// 1), both end points placed in the tile (placePoint), ShapePenLine; inside forEachDrawnTile, so
// clipped to the tile only when the grid says so.
void drawTiledStroke(ModuleInstance& m, const TileGrid& grid, const ShapePen& pen, IntPoint p1,
                     IntPoint p2);

// Each frame, after a kind's other live controls: for each level in turn, a live "Diameter" into
// the pen's diameter and a live "Rotation" into its spin (v x 0.007); the other levels are not
// re-derived. With `keptDiameters` (Star, Wander) the diameter is truncated toward zero and kept
// there too; without (Whip, Cyclic) the pen takes the value as it is.
void followPenControls(ModuleInstance& m, ShapePen& pen, int32_t* keptDiameters);

}  // namespace vivix
