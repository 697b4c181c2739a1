/*
 * Keeps the pens, brushes and fonts of a drawing context behind 32-bit handles, along with the
 * current selection and the simple modes. A handle is resolved by stockEntry for the fixed objects
 * or by ownEntry for the context's table; both give null for one they don't recognise, and the
 * other calls build on that. A new object goes into a freed or appended entry, is selected through
 * dc.pen, dc.brush or dc.font, and is freed at once or, if selected, when another replaces it.
 * initDrawContext has to run first, as it binds the surface and the stock selection.
 */
#include <utility>

#include "platform/surface/draw.h"

namespace vivix {

// Handle layout: stock objects are kStockBit | (index + 1); own objects are
// (generation << kGenShift) | (table index + 1), with the generation cut to 11 bits.
static constexpr uint32_t kStockBit = 0x80000000u;
static constexpr uint32_t kIndexMask = 0x000FFFFFu;
static constexpr int kGenShift = 20;
// Eleven generation bits above twenty index bits end at bit 30, so an own handle never carries
// kStockBit.
static constexpr uint32_t kGenMask = 0x7FFu;
static constexpr size_t kMaxObjects = kIndexMask - 1;

struct StockEntry {
    ObjectKind kind;
    Pen pen;
    Brush brush;
};

// Must stay in the order of StockObject: stockObject turns the enum value into an index here, and
// selectedPen and selectedBrush index it directly.
static constexpr StockEntry kStock[] = {
    {ObjectKind::Brush, {}, {BrushStyle::Solid, 0xFFFFFFu}},  // WhiteBrush
    {ObjectKind::Brush, {}, {BrushStyle::Solid, 0}},          // BlackBrush
    {ObjectKind::Brush, {}, {BrushStyle::Null, 0}},           // NullBrush
    {ObjectKind::Pen, {PenStyle::Solid, 1, 0xFFFFFFu}, {}},   // WhitePen
    {ObjectKind::Pen, {PenStyle::Solid, 1, 0}, {}},           // BlackPen
    {ObjectKind::Pen, {PenStyle::Null, 1, 0}, {}},            // NullPen
    {ObjectKind::Font, {}, {}},                               // VariableFont
};
static constexpr uint32_t kStockCount = sizeof(kStock) / sizeof(kStock[0]);

DrawObject stockObject(StockObject which) {
    return DrawObject{kStockBit | (uint32_t(which) + 1)};
}

static const StockEntry* stockEntry(DrawObject o) {
    if ((o.id & kStockBit) == 0)
        return nullptr;
    // A bare kStockBit wraps to 0xFFFFFFFF here and fails the range check.
    uint32_t i = (o.id & ~kStockBit) - 1;
    return i < kStockCount ? &kStock[i] : nullptr;
}

static const ObjectEntry* ownEntry(const DrawContext& dc, DrawObject o) {
    if (o.id == 0 || (o.id & kStockBit) != 0)
        return nullptr;
    uint32_t index = (o.id & kIndexMask) - 1;
    if (index >= dc.objects.size())
        return nullptr;
    const ObjectEntry& e = dc.objects[index];
    // The kind check rejects an entry that is free now, the generation check one that has been
    // reused. Table index 0 first gives handle 0x00000001; after a delete and reuse it gives
    // 0x00100001, and the old handle no longer matches.
    if (e.kind == ObjectKind::None || (e.generation & kGenMask) != (o.id >> kGenShift))
        return nullptr;
    return &e;
}

static ObjectEntry* ownEntry(DrawContext& dc, DrawObject o) {
    return const_cast<ObjectEntry*>(ownEntry(std::as_const(dc), o));
}

void initDrawContext(DrawContext& dc, Surface& surface) {
    // Empties the object table, so generations restart at 0 and the first new object gets id 1
    // again. Own handles from before this call must not be used afterwards.
    dc = DrawContext{};
    dc.surface = &surface;
    dc.pen = stockObject(StockObject::BlackPen);
    dc.brush = stockObject(StockObject::WhiteBrush);
    dc.font = stockObject(StockObject::VariableFont);
    // Needs dc.surface set, since the clip becomes the whole surface.
    resetClip(dc);
}

// Reuses the most recently freed entry before growing the table, and returns the null handle when
// the table is full. Growing may move the entries, so pointers and references from penOf, brushOf,
// fontOf and the selected getters must not be kept across a create call.
static DrawObject addObject(DrawContext& dc, ObjectEntry entry) {
    uint32_t index;
    if (!dc.freeObjects.empty()) {
        index = dc.freeObjects.back();
        dc.freeObjects.pop_back();
        // The new entry arrives with generation 0; keeping the stored one, raised by freeEntry, is
        // what makes old handles to this index fail.
        entry.generation = dc.objects[index].generation;
        dc.objects[index] = std::move(entry);
    } else {
        if (dc.objects.size() >= kMaxObjects)
            return DrawObject{};
        index = uint32_t(dc.objects.size());
        dc.objects.push_back(std::move(entry));
    }
    uint32_t gen = dc.objects[index].generation & kGenMask;
    return DrawObject{(gen << kGenShift) | (index + 1)};
}

DrawObject createPen(DrawContext& dc, PenStyle style, int32_t width, ColorRef color) {
    ObjectEntry e;
    e.kind = ObjectKind::Pen;
    e.pen = Pen{style, width < 0 ? 0 : width, color};
    return addObject(dc, std::move(e));
}

DrawObject createSolidBrush(DrawContext& dc, ColorRef color) {
    ObjectEntry e;
    e.kind = ObjectKind::Brush;
    e.brush = Brush{BrushStyle::Solid, color};
    return addObject(dc, std::move(e));
}

DrawObject createFontObject(DrawContext& dc, Font font) {
    ObjectEntry e;
    e.kind = ObjectKind::Font;
    e.font = std::move(font);
    return addObject(dc, std::move(e));
}

ObjectKind objectKind(const DrawContext& dc, DrawObject o) {
    if (const StockEntry* s = stockEntry(o))
        return s->kind;
    if (const ObjectEntry* e = ownEntry(dc, o))
        return e->kind;
    return ObjectKind::None;
}

static void freeEntry(DrawContext& dc, DrawObject o) {
    ObjectEntry* e = ownEntry(dc, o);
    if (!e)
        return;
    // Saved first because the reset below clears the generation along with the contents.
    uint16_t gen = uint16_t(e->generation + 1);
    *e = ObjectEntry{};
    e->generation = gen;
    dc.freeObjects.push_back((o.id & kIndexMask) - 1);
}

DrawObject selectObject(DrawContext& dc, DrawObject o) {
    DrawObject* slot = nullptr;
    switch (objectKind(dc, o)) {
        case ObjectKind::Pen:
            slot = &dc.pen;
            break;
        case ObjectKind::Brush:
            slot = &dc.brush;
            break;
        case ObjectKind::Font:
            slot = &dc.font;
            break;
        case ObjectKind::None:
            return DrawObject{};
    }
    DrawObject previous = *slot;
    *slot = o;
    // Reselecting the current object must not free it, even when it is marked for deletion,
    // because the slot still names it.
    if (previous != o) {
        // An object deleted while selected goes now; the caller gets the null handle for it.
        if (ObjectEntry* e = ownEntry(dc, previous); e && e->deleteWhenDeselected) {
            freeEntry(dc, previous);
            return DrawObject{};
        }
    }
    return previous;
}

bool deleteObject(DrawContext& dc, DrawObject o) {
    ObjectEntry* e = ownEntry(dc, o);
    if (!e)
        return false;
    // Freeing a selected entry would leave the context naming a dead handle, so it is only marked
    // and selectObject frees it later. Until then the handle stays live, and deleting it again
    // also gives true.
    if (o == dc.pen || o == dc.brush || o == dc.font) {
        e->deleteWhenDeselected = true;
        return true;
    }
    freeEntry(dc, o);
    return true;
}

const Pen* penOf(const DrawContext& dc, DrawObject o) {
    if (const StockEntry* s = stockEntry(o))
        return s->kind == ObjectKind::Pen ? &s->pen : nullptr;
    const ObjectEntry* e = ownEntry(dc, o);
    return e && e->kind == ObjectKind::Pen ? &e->pen : nullptr;
}

const Brush* brushOf(const DrawContext& dc, DrawObject o) {
    if (const StockEntry* s = stockEntry(o))
        return s->kind == ObjectKind::Brush ? &s->brush : nullptr;
    const ObjectEntry* e = ownEntry(dc, o);
    return e && e->kind == ObjectKind::Brush ? &e->brush : nullptr;
}

const Font* fontOf(DrawContext& dc, DrawObject o) {
    if (const StockEntry* s = stockEntry(o)) {
        if (s->kind != ObjectKind::Font)
            return nullptr;
        // Loaded once per initDrawContext; this is why the context can't be const here. The
        // pointer returned below leads into the context itself, not into the object table.
        if (!dc.stockFontLoaded) {
            dc.stockFont = stockVariableFont();
            dc.stockFontLoaded = true;
        }
        return &dc.stockFont;
    }
    const ObjectEntry* e = ownEntry(dc, o);
    return e && e->kind == ObjectKind::Font ? &e->font : nullptr;
}

// Falls back to the black pen when dc.pen names no live pen, as in a context that was never
// initialised, so callers get a valid reference.
const Pen& selectedPen(const DrawContext& dc) {
    const Pen* p = penOf(dc, dc.pen);
    return p ? *p : kStock[uint32_t(StockObject::BlackPen)].pen;
}

const Brush& selectedBrush(const DrawContext& dc) {
    const Brush* b = brushOf(dc, dc.brush);
    return b ? *b : kStock[uint32_t(StockObject::WhiteBrush)].brush;
}

const Font& selectedFont(DrawContext& dc) {
    const Font* f = fontOf(dc, dc.font);
    // The stock handle resolves to a font in any context, so this dereference can't meet null.
    return f ? *f : *fontOf(dc, stockObject(StockObject::VariableFont));
}

// This and the setters below store the value unchecked and return the old one, so a caller can
// restore a mode by passing the result back.
MixMode setROP2(DrawContext& dc, MixMode mode) {
    return std::exchange(dc.mixMode, mode);
}
MixMode getROP2(const DrawContext& dc) {
    return dc.mixMode;
}
BkMode setBkMode(DrawContext& dc, BkMode mode) {
    return std::exchange(dc.bkMode, mode);
}
FillMode setPolyFillMode(DrawContext& dc, FillMode mode) {
    return std::exchange(dc.polyFillMode, mode);
}
StretchMode setStretchBltMode(DrawContext& dc, StretchMode mode) {
    return std::exchange(dc.stretchMode, mode);
}
ColorRef setBkColor(DrawContext& dc, ColorRef color) {
    return std::exchange(dc.bkColor, color);
}
ColorRef setTextColor(DrawContext& dc, ColorRef color) {
    return std::exchange(dc.textColor, color);
}

}  // namespace vivix
