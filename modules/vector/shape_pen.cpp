// The shape pen: figures of up to three nested polygon levels stamped along a line walk.
#include "modules/vector/shape_pen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/module_kit.h"
#include "platform/surface/draw.h"

namespace vivix {
namespace {

constexpr float kFullTurn = 6.2831855f;

// A vertex coordinate: centre + trunc(sin or cos x diameter), saturated: a live diameter can be
// anything a sound level makes it (docs/DEVIATIONS.md, "Pen and camera conversions").
int32_t vertexCoordinate(double wave, float diameter, int32_t centre) {
    return saturateToInt32(int64_t(truncToInt(wave * double(diameter))) + centre);
}

void stampLevel(const ShapePen& pen, int level, int32_t x, int32_t y) {
    DrawContext& dc = *pen.surface;
    // At most the 10 vertices the stamp holds (docs/DEVIATIONS.md, "Shape pen sides").
    const int n = std::min<int>(pen.sides[level], kPenMaxSides);
    if (level == pen.deepestLevel && n < 2) {
        moveTo(dc, x, y);
        lineTo(dc, saturateToInt32(int64_t(x) + 1), saturateToInt32(int64_t(y) + 1));
        return;
    }
    if (n == 0)  // a level above the deepest with no vertices places no copy
        return;
    const float step = kFullTurn / float(n);
    IntPoint vertices[kPenMaxSides];
    float a = 0.0f;
    for (int j = 0; j < n; ++j, a += step) {
        const float turn = a + pen.angle[level];
        vertices[j] = {vertexCoordinate(std::sin(double(turn)), pen.diameter[level], x),
                       vertexCoordinate(std::cos(double(turn)), pen.diameter[level], y)};
    }
    if (level < pen.deepestLevel) {
        for (int j = 0; j < n; ++j)
            stampLevel(pen, level + 1, vertices[j].x, vertices[j].y);
    } else if (n == 2) {
        moveTo(dc, vertices[0].x, vertices[0].y);
        lineTo(dc, vertices[1].x, vertices[1].y);
    } else {
        polygon(dc, vertices, size_t(n));
    }
}

// One point of a stroke's walk: a stamp on the first point and every (spacing + 1)-th after it,
// each followed by a turn.
void walkPoint(int32_t x, int32_t y, void* user) {
    ShapePen& pen = *static_cast<ShapePen*>(user);
    if (pen.stepCounter == 0) {
        ShapePenStamp(x, y, pen);
        ShapePenTurn(pen);
    }
    const int32_t before = pen.stepCounter;
    pen.stepCounter = before == pen.spacing ? 0 : before + 1;
}

}  // namespace

PenSettings readPenSettings(const ModuleInstance& m) {
    PenSettings s{};
    s.type = uint8_t(m.value[kPenTypeSlot]);
    for (int i = 0; i < kPenLevels; ++i) {
        s.sides[i] = uint8_t(m.value[kPenSidesSlots[i]]);
        s.diameters[i] = m.value[kPenDiameterSlots[i]];
        s.rotations[i] = float(m.value[kPenRotationSlots[i]]) * kPenRotationScale;
    }
    return s;
}

void ShapePenInit(Framework& fw, DrawContext& surface, const PenSettings& settings, int32_t spacing,
                  ShapePen& pen) {
    const float f = 1.0f / (4.0f * unitRandom(fw) + 1.5f);
    const float g = unitRandom(fw) + 0.5f;
    const uint8_t t = settings.type % 9;
    pen.fillMode = t % 3;
    pen.deepestLevel = t / 3;
    pen.surface = &surface;
    pen.stepCounter = 0;
    for (int i = 0; i < kPenLevels; ++i) {
        pen.sides[i] = settings.sides[i];
        pen.diameter[i] = float(settings.diameters[i]);
        pen.angle[i] = unitRandom(fw);
        pen.spin[i] = settings.rotations[i];
    }
    if (settings.type <= 8) {
        for (int k = 0; k < kPenLevels - 1; ++k) {
            pen.sides[k + 1] = pen.sides[k];
            pen.diameter[k + 1] = f * pen.diameter[k] + 1.0f;
            pen.spin[k + 1] = g * settings.rotations[k];
        }
    }
    if (pen.sides[pen.deepestLevel] == 2)
        pen.fillMode = kPenFillOutline;
    pen.spacing = spacing;
}

void ShapePenSelect(ShapePen& pen, ColorRef colour) {
    DrawContext& dc = *pen.surface;
    if (pen.sides[pen.deepestLevel] < 2) {
        pen.penObject =
            createPen(dc, PenStyle::Solid, truncToInt(pen.diameter[pen.deepestLevel]), colour);
        selectObject(dc, pen.penObject);
        return;
    }
    switch (pen.fillMode) {
        case kPenFillBlackOutline:
            pen.penObject = createPen(dc, PenStyle::Solid, 0, rgb(0, 0, 0));
            pen.brushObject = createSolidBrush(dc, colour);
            break;
        case kPenFillColour:
            pen.penObject = createPen(dc, PenStyle::Solid, 1, colour);
            pen.brushObject = createSolidBrush(dc, colour);
            break;
        default:
            pen.penObject = createPen(dc, PenStyle::Solid, 1, colour);
            break;
    }
    selectObject(dc, pen.penObject);
    selectObject(dc, pen.brushObject ? pen.brushObject : stockObject(StockObject::NullBrush));
}

void ShapePenRelease(ShapePen& pen) {
    DrawContext& dc = *pen.surface;
    selectObject(dc, stockObject(StockObject::BlackPen));
    selectObject(dc, stockObject(StockObject::BlackBrush));
    deleteObject(dc, pen.penObject);
    deleteObject(dc, pen.brushObject);
    pen.penObject = {};
    pen.brushObject = {};
}

void ShapePenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ShapePen& pen) {
    if (x1 == x2)  // no stroke is exactly vertical
        x1 = saturateToInt32(int64_t(x1) + 1);
    if (pen.sides[0] < 2 && pen.deepestLevel == 0) {
        moveTo(*pen.surface, x1, y1);
        lineTo(*pen.surface, x2, y2);
        return;
    }
    // The walk turns a copy: nothing of it carries over to the next stroke.
    ShapePen walk = pen;
    walk.stepCounter = 0;
    const int64_t len = std::max(std::llabs(int64_t(x1) - x2), std::llabs(int64_t(y1) - y2));
    // The turn along one stroke does not grow with its length. Spacing 0 makes len / spacing
    // infinite and the spin 0, which is what is taken without dividing by zero.
    const float perStroke = pen.spacing != 0 ? float(len) / float(pen.spacing) : 0.0f;
    for (float& spin : walk.spin)
        spin = perStroke != 0.0f ? spin / perStroke : 0.0f;
    lineWalk(x2, y2, x1, y1, walkPoint, &walk);
}

void ShapePenStamp(int32_t x, int32_t y, const ShapePen& pen) {
    stampLevel(pen, 0, x, y);
}

void ShapePenTurn(ShapePen& pen) {
    for (int i = 0; i < kPenLevels; ++i)
        pen.angle[i] += pen.spin[i];
}

void drawTiledStroke(ModuleInstance& m, const TileGrid& grid, const ShapePen& pen, IntPoint p1,
                     IntPoint p2) {
    // The grid's counts are at least 1, so the divisor is too.
    const float shrink = float((int64_t(grid.xTiles) + grid.yTiles) >> 1);
    ShapePen copy = pen;
    for (float& d : copy.diameter)
        d /= shrink;
    forEachDrawnTile(m, grid, [&](int32_t column, int32_t row) {
        const IntPoint a = placePoint(grid, p1, column, row);
        const IntPoint b = placePoint(grid, p2, column, row);
        ShapePenLine(a.x, a.y, b.x, b.y, copy);
    });
}

void followPenControls(ModuleInstance& m, ShapePen& pen, int32_t* keptDiameters) {
    for (int i = 0; i < kPenLevels; ++i) {
        if (isControlLive(m, kPenDiameterSlots[i])) {
            if (keptDiameters != nullptr) {
                keptDiameters[i] = evaluateControl(m, kPenDiameterSlots[i]);
                pen.diameter[i] = float(keptDiameters[i]);
            } else {
                pen.diameter[i] = evaluateControlFloat(m, kPenDiameterSlots[i]);
            }
        }
        if (isControlLive(m, kPenRotationSlots[i]))
            pen.spin[i] = evaluateControlFloat(m, kPenRotationSlots[i]) * kPenRotationScale;
    }
}

}  // namespace vivix
