// The drawing context: one record per surface holding the selected objects and modes, shared by
// every module as the original device context was, and the table of pens, brushes and fonts
// made on it. Every call here runs on the drawing thread that owns the context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/font.h"
#include "platform/surface/geometry.h"
#include "platform/surface/path.h"
#include "platform/surface/raster_scratch.h"
#include "platform/surface/region.h"
#include "platform/surface/surface.h"

namespace vivix {

// Handle of a pen, brush or font. 0 is "no object". Stock objects have fixed handles valid in
// every context; the others index the context's table with a generation, so a deleted handle is
// recognised (and ignored) rather than dangling.
struct DrawObject {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const DrawObject&) const = default;
};

enum class ObjectKind : uint8_t { None, Pen, Brush, Font };

enum class StockObject : uint8_t {
    WhiteBrush,
    BlackBrush,
    NullBrush,
    WhitePen,
    BlackPen,
    NullPen,
    VariableFont,  // the stock variable-pitch font
};

enum class PenStyle : uint8_t { Solid, Null };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;  // 0 and 1 draw one pixel wide; wider pens stroke with round ends
    ColorRef color = 0;
};

enum class BrushStyle : uint8_t { Solid, Null };

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef color = 0;
};

// Raster mix modes: what a pen or brush slot P does to the slot D already there, bit by bit on
// the slot values (~ is ^ 0xFF). Numbered as the platform numbered them (1..16).
enum class MixMode : uint8_t {
    Black = 1,    // 0
    NotMergePen,  // ~(D | P)
    MaskNotPen,   // D & ~P
    NotCopyPen,   // ~P
    MaskPenNot,   // P & ~D
    Not,          // ~D
    XorPen,       // D ^ P
    NotMaskPen,   // ~(D & P)
    MaskPen,      // D & P
    NotXorPen,    // ~(D ^ P)
    Nop,          // D
    MergeNotPen,  // D | ~P
    CopyPen,      // P
    MergePenNot,  // P | ~D
    MergePen,     // D | P
    White,        // 255
};

// A mix mode with a fixed P comes down to D -> (D & keep) ^ flip on every pixel.
struct MixMasks {
    uint8_t keep = 0xFF;
    uint8_t flip = 0;
};
// The masks of a mode and P; a value outside the sixteen modes leaves D as it is.
constexpr MixMasks mixMasks(MixMode mode, uint8_t p) {
    const unsigned n = unsigned(mode);
    if (n < 1 || n > 16)
        return MixMasks{};
    // Bit 2 * P + D of the mode's truth table is the result for those pen and destination bits.
    const unsigned table = n - 1;
    auto all = [&](unsigned bit) { return uint8_t((table >> bit) & 1u ? 0xFF : 0); };
    const uint8_t whenD1 = uint8_t((p & all(3)) | (~p & all(1)));
    const uint8_t whenD0 = uint8_t((p & all(2)) | (~p & all(0)));
    return MixMasks{uint8_t(whenD1 ^ whenD0), whenD0};
}
constexpr uint8_t applyMix(MixMasks m, uint8_t d) {
    return uint8_t((d & m.keep) ^ m.flip);
}

enum class BkMode : uint8_t { Transparent, Opaque };

enum class StretchMode : uint8_t { BlackOnWhite, WhiteOnBlack, ColorOnColor, Halftone };

// An entry of the object table. A free entry has kind None; `generation` grows on every reuse.
struct ObjectEntry {
    ObjectKind kind = ObjectKind::None;
    uint16_t generation = 0;
    bool deleteWhenDeselected = false;
    Pen pen;
    Brush brush;
    Font font;
};

struct DrawContext {
    Surface* surface = nullptr;
    DrawObject pen;    // selected pen (a stock or own handle, always valid)
    DrawObject brush;  // selected brush
    DrawObject font;   // selected font
    MixMode mixMode = MixMode::CopyPen;
    BkMode bkMode = BkMode::Opaque;
    ColorRef bkColor = 0xFFFFFFu;
    ColorRef textColor = 0;
    StretchMode stretchMode = StretchMode::BlackOnWhite;
    FillMode polyFillMode = FillMode::Alternate;
    // The effective clip: the selected clip region already cut to the surface. Drawing never
    // touches a pixel outside it.
    Region clip;
    Point current;  // current point (moveTo, lineTo)
    Path path;
    std::vector<ObjectEntry> objects;
    std::vector<uint32_t> freeObjects;  // indices of free entries
    Font stockFont;                     // the stock variable font, loaded on first use
    bool stockFontLoaded = false;
    RasterScratch scratch;  // the rasterisers' reusable working memory
};

// Binds the context to a surface with the platform's defaults: black pen, white brush, stock
// font, copy mode, opaque background, alternate fill, no clip (the whole surface), current point
// (0, 0), no path. Keeps nothing from before. The surface must outlive the context.
void initDrawContext(DrawContext& dc, Surface& surface);

// The fixed handle of a stock object.
DrawObject stockObject(StockObject which);

// A new pen; width < 0 counts as 0 (one pixel). A Null style draws nothing.
DrawObject createPen(DrawContext& dc, PenStyle style, int32_t width, ColorRef color);
// A new solid brush.
DrawObject createSolidBrush(DrawContext& dc, ColorRef color);
// Takes a font into the table so that it can be selected (used by the text layer).
DrawObject createFontObject(DrawContext& dc, Font font);

// Selects a pen, brush or font and returns the one of that kind selected before; a null,
// deleted or unknown handle changes nothing and returns the null handle.
DrawObject selectObject(DrawContext& dc, DrawObject object);
// Deletes an own object and gives true. A selected object stays usable and goes when it is
// deselected (true as well). Stock objects and unknown or already deleted handles are left alone
// and give false.
bool deleteObject(DrawContext& dc, DrawObject object);
// Kind of a live handle (None for null, deleted or unknown handles).
ObjectKind objectKind(const DrawContext& dc, DrawObject object);

// The objects behind live handles (null when the handle is not of that kind).
const Pen* penOf(const DrawContext& dc, DrawObject object);
const Brush* brushOf(const DrawContext& dc, DrawObject object);
const Font* fontOf(DrawContext& dc, DrawObject object);  // loads the stock font on first use

// The selected pen, brush and font.
const Pen& selectedPen(const DrawContext& dc);
const Brush& selectedBrush(const DrawContext& dc);
const Font& selectedFont(DrawContext& dc);

}  // namespace vivix
