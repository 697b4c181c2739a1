// Effect: a burst every Duration seconds over the shared surface, in a fixed order: nested
// inverted rectangles, nested inverted ellipse outlines, the four-fold mirror of the top-left
// corner, the inverted checkerboard, a spray of balls coloured from the pixels they land on, and
// the time of day as large glyphs whose interiors are inverted. Each step has its own control;
// between bursts the module does nothing.
#include "modules/vector/effect.h"

#include <algorithm>
#include <cstdio>

#include "framework/module_kit.h"
#include "modules/vector/ball.h"
#include "platform/clock.h"
#include "platform/surface/blit.h"
#include "platform/surface/draw.h"
#include "platform/surface/text.h"

namespace vivix {
namespace {

using namespace effect;

// clang-format off
constexpr ControlRow kRows[] = {
    {kSlotRectangle, -1, "Rectangle", 0, 2, 0, 2, 0, false},
    {kSlotEllipse, -1, "Ellipse", 0, 2, 0, 2, 0, false},
    {kSlotRedraw, -1, "Redraw", 0, 13, 0, 13, 0, false},
    {kSlotBlocks, -1, "Blocks", 0, 4, 0, 4, 0, false},
    {kSlotTimeOfDay, -1, "Time of day", 0, 1, 0, 1, 0, false},
    {kSlotChecker, -1, "Checker", 0, 1, 0, 1, 0, false},
    {kSlotXStrength, -1, "X Strength", 10, 500, 10, 500, 100, false},
    {kSlotYStrength, -1, "Y Strength", 10, 500, 10, 500, 80, false},
    {kDurationSlot, 3, "Duration", 0, 1000, 0, 1000, 8, false},
    kStrengthRow,
    kDrawStartRow,
    kDrawStopRow,
};
// clang-format on

constexpr int32_t kLargestClockSize = 400;  // points
constexpr int32_t kClockSizeStep = 20;

// The steps of the nested passes. The controls keep them at 10 or more; a step below 1 (from a
// caller that set the record itself) counts as 1, so that no pass can run forever.
int32_t stepOf(int32_t v) {
    return std::max(v, 1);
}

// Nested rectangles inverted with a pattern fill, each step x inside the last from both sides.
void invertRectangles(DrawContext& dc, const EffectState& s, int32_t stepX, int32_t stepY) {
    stepX = stepOf(stepX);
    stepY = stepOf(stepY);
    int64_t x = 0, y = 0, w = s.areaRight, h = s.areaBottom;
    while (w > 0 && h > 0) {
        patternFill(dc, int32_t(x), int32_t(y), int32_t(w), int32_t(h),
                    PatternOp::DestinationInvert);
        x += stepX;
        y += stepY;
        w -= 2 * int64_t(stepX);
        h -= 2 * int64_t(stepY);
    }
}

// Nested ellipse outlines drawn with a white pen in the inverting mix mode; the pen, brush and
// mix mode are restored afterwards.
void invertEllipses(DrawContext& dc, const EffectState& s, int32_t stepX, int32_t stepY) {
    stepX = stepOf(stepX);
    stepY = stepOf(stepY);
    const MixMode mode = setROP2(dc, MixMode::Not);
    const DrawObject pen = createPen(dc, PenStyle::Solid, (stepX + stepY) / 3, rgb(255, 255, 255));
    const DrawObject oldPen = selectObject(dc, pen);
    const DrawObject oldBrush = selectObject(dc, stockObject(StockObject::NullBrush));
    int32_t left = 0, top = 0, right = s.areaRight, bottom = s.areaBottom;
    while (left < right && top < bottom) {
        ellipse(dc, left, top, right, bottom);
        right -= stepX;
        left += stepX;
        bottom -= stepY;
        top += stepY;
    }
    selectObject(dc, oldPen);
    deleteObject(dc, pen);
    selectObject(dc, oldBrush);
    setROP2(dc, mode);
}

// The top-left hw x hh block flipped into the top right, then the top half flipped into the
// bottom, each stretched by one pixel; deeper levels first mirror the top-left quarter itself.
// Copies reaching past the surface's edge write nothing there.
void mirror(DrawContext& dc, int32_t w, int32_t h, int32_t depth) {
    const int32_t hw = w >> 1, hh = h >> 1;
    if (depth > 1)
        mirror(dc, hw, hh, depth - 1);
    stretchBlt(dc, w, 0, -1 - hw, hh + 1, dc, 0, 0, hw, hh, RasterOp::SourceCopy);
    stretchBlt(dc, 0, h, w + 1, -1 - hh, dc, 0, 0, w, hh, RasterOp::SourceCopy);
}

int32_t mirrorDepth(int32_t redrawMode) {
    return redrawMode <= 6 ? redrawMode - 1 : redrawMode - 7;
}

// Every other band of `step` pixels along one axis, starting with the second, inverted across the
// whole of the other axis. The bands visited start before extent - step, so the last band is
// never inverted when it would reach the edge.
void invertBands(DrawContext& dc, int32_t extent, int32_t across, int32_t step, bool columns) {
    step = stepOf(step);
    if (extent - step <= 0)
        return;
    bool odd = false;
    for (int64_t at = 0; at == 0 || at < extent - step; at += step, odd = !odd) {
        if (!odd)
            continue;
        if (columns)
            patternFill(dc, int32_t(at), 0, step, across, PatternOp::DestinationInvert);
        else
            patternFill(dc, 0, int32_t(at), across, step, PatternOp::DestinationInvert);
    }
}

// xs balls of size ys at random places, each starting its rings at the palette index nearest to
// the colour it lands on.
void sprayBalls(ModuleInstance& m, const EffectState& s) {
    DrawContext& dc = *m.dc;
    for (int32_t i = 0; i < s.xStrength; ++i) {
        const int32_t x = wrapIndex(nextRandom(*m.framework), s.areaRight);
        const int32_t y = wrapIndex(nextRandom(*m.framework), s.areaBottom);
        const int32_t start = nearestPaletteIndex(dc, getPixelColor(dc, x, y));
        DrawBall(dc, x, y, start, s.yStrength, s.blocksMode - 1);
    }
}

// A character height of `points` at the surface's pixels per inch, rounded to the nearest pixel.
int32_t fontHeight(DrawContext& dc, int32_t points) {
    const int64_t scaled = int64_t(points) * pixelsPerInch(dc);
    const int64_t rounded = (scaled >= 0 ? scaled + 36 : scaled - 36) / 72;
    return -int32_t(rounded);
}

TextSize measureAt(DrawContext& dc, const std::string& text, int32_t points) {
    const DrawObject font = createFontObject(dc, fontHeight(dc, points), "Arial");
    const DrawObject old = selectObject(dc, font);
    const TextSize size = getTextExtent(dc, text);
    selectObject(dc, old);
    deleteObject(dc, font);
    return size;
}

// The clock in the largest size (in steps of 20 points up to 401) whose text fits the surface's
// width, centred: its glyphs' interiors inverted, then outlined with whatever pen is selected.
void drawTimeOfDay(ModuleInstance& m) {
    DrawContext& dc = *m.dc;
    const TimeOfDay t = m.framework->clock ? localTimeOfDay(*m.framework->clock) : TimeOfDay{};
    const std::string text = effectClockText(t.hour, t.minute);
    int32_t points = 1;
    for (; points < kLargestClockSize; points += kClockSizeStep) {
        if (measureAt(dc, text, points).cx > m.width) {
            points -= kClockSizeStep;
            break;
        }
    }
    const DrawObject font = createFontObject(dc, fontHeight(dc, points), "Arial");
    const DrawObject oldFont = selectObject(dc, font);
    const TextSize size = getTextExtent(dc, text);
    const int32_t x = m.width / 2 - size.cx / 2, y = m.height / 2 - size.cy / 2;
    setBkMode(dc, BkMode::Transparent);
    beginPath(dc);
    textOut(dc, x, y, text);
    endPath(dc);
    selectClipPath(dc, RegionOp::Copy);
    excludeOverlays(m);
    patternFill(dc, x, y, size.cx, size.cy, PatternOp::DestinationInvert);
    resetClip(m);
    beginPath(dc);
    textOut(dc, x, y, text);
    endPath(dc);
    excludeOverlays(m);
    strokePath(dc);
    selectObject(dc, oldFont);
    deleteObject(dc, font);
}

void burst(ModuleInstance& m, EffectState& s) {
    DrawContext& dc = *m.dc;
    const int32_t xs = s.xStrength, ys = s.yStrength;
    if (s.rectangleMode >= 1)
        invertRectangles(dc, s, xs, ys);
    if (s.rectangleMode == 2)
        invertRectangles(dc, s, ys, xs);
    if (s.ellipseMode >= 1)
        invertEllipses(dc, s, xs, ys);
    if (s.ellipseMode == 2)
        invertEllipses(dc, s, ys, xs);
    if (s.redrawMode != 0)
        mirror(dc, m.width, m.height, mirrorDepth(s.redrawMode));
    if (s.checker) {
        invertBands(dc, m.width, m.height, xs, true);
        invertBands(dc, m.height, m.width, ys, false);
    }
    if (s.blocksMode != 0)
        sprayBalls(m, s);
    if (s.timeOfDay)
        drawTimeOfDay(m);
}

void initialise(ModuleInstance& m, EffectState& s) {
    startControlValues(m);
    const int32_t* v = m.value;
    s.rectangleMode = v[kSlotRectangle];
    s.ellipseMode = v[kSlotEllipse];
    s.redrawMode = v[kSlotRedraw];
    s.blocksMode = v[kSlotBlocks];
    s.xStrength = v[kSlotXStrength];
    s.yStrength = v[kSlotYStrength];
    s.timeOfDay = v[kSlotTimeOfDay];
    s.checker = v[kSlotChecker];
    s.periodMs = saturateToInt32(int64_t(v[kDurationSlot]) * 1000);
    s.nextTick = now(m) + uint32_t(s.periodMs);
    setStretchBltMode(*m.dc, StretchMode::ColorOnColor);  // the mirror's copies drop, never blend
}

int32_t DoPreInitializeControls(ModuleInstance* m) {
    declareControls(*m, kRows);
    return 0;
}

int32_t DoPreInitialize(ModuleInstance* m) {
    EffectState* s = makeState<EffectState>(*m);
    if (!s) {
        reportProblem(*m, kNoBuffersText);
        return 0;
    }
    s->areaRight = m->width - 1;
    s->areaBottom = m->height - 1;
    return 0;
}

int32_t DoInitialize(ModuleInstance* m) {
    if (EffectState* s = runState<EffectState>(*m))
        initialise(*m, *s);
    return 0;
}

int32_t DoDrawFrame(ModuleInstance* m) {
    EffectState* s = runState<EffectState>(*m);
    if (!s || !inDrawWindow(*m))
        return kFrameDone;
    if (tickReached(now(*m), s->nextTick)) {
        burst(*m, *s);
        initialise(*m, *s);
    }
    return 0;
}

}  // namespace

std::string effectClockText(int32_t hour, int32_t minute) {
    const char* half = hour < 12 ? "AM" : "PM";
    if (hour > 12)
        hour -= 12;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u %s", unsigned(hour), unsigned(minute), half);
    return text;
}

extern const ModuleEntries kEffectEntries = {
    .DoPreInitializeControls = DoPreInitializeControls,
    .DoDrawFrame = DoDrawFrame,
    .DoPreInitialize = DoPreInitialize,
    .DoInitialize = DoInitialize,
    .DoClose = closeState<EffectState>,
};

}  // namespace vivix
