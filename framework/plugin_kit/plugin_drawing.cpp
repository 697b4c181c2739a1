// The plug-in kit's drawing interface: C functions over the drawing context a plug-in gets from
// getSurface, exported by the vivix program (see exports.dynlist) so that a plug-in links against
// nothing else. Every call runs on the drawing thread, inside the fault guard of the call into the
// plug-in that made it; a null surface does nothing.
#define VIVIX_PLUGIN_HOST 1
#include "sdk/include/vivix_plugin.h"

#include <vector>

#include "platform/surface/blit.h"
#include "platform/surface/draw.h"
#include "platform/surface/draw_context.h"

namespace {

using namespace vivix;

// Undoes the cast made when the surface was handed to the plug-in. Null stays null, which is what
// the checks in the functions below rely on.
DrawContext* contextOf(VivixSurface* surface) {
    return reinterpret_cast<DrawContext*>(surface);
}

// Copies the plug-in's points into the renderer's own type. The count is tested before the
// conversion to size_t, where a negative value would turn into a huge size; a null array or a
// count of 0 or less gives an empty list.
std::vector<Point> pointsOf(const VivixPoint* points, int32_t count) {
    std::vector<Point> out;
    if (points == nullptr || count <= 0)
        return out;
    out.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        out[size_t(i)] = Point{points[i].x, points[i].y};
    return out;
}

// Translates the kit's operation number. For an unknown number op is left untouched and the result
// is false, so callers must not use op then.
bool rasterOpOf(int32_t operation, RasterOp& op) {
    switch (operation) {
        case VIVIX_COPY_SOURCE:
            op = RasterOp::SourceCopy;
            return true;
        case VIVIX_COPY_INVERT:
            op = RasterOp::SourceInvert;
            return true;
        case VIVIX_COPY_AND:
            op = RasterOp::SourceAnd;
            return true;
        case VIVIX_COPY_PAINT:
            op = RasterOp::SourcePaint;
            return true;
        case VIVIX_COPY_BLACK:
            op = RasterOp::Blackness;
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" {

// Needs no surface, unlike the created objects. An unknown number gives 0, the same value the
// create functions return for a null surface.
VivixObject vivixStockObject(int32_t which) {
    switch (which) {
        case VIVIX_WHITE_BRUSH:
            return stockObject(StockObject::WhiteBrush).id;
        case VIVIX_BLACK_BRUSH:
            return stockObject(StockObject::BlackBrush).id;
        case VIVIX_NULL_BRUSH:
            return stockObject(StockObject::NullBrush).id;
        case VIVIX_WHITE_PEN:
            return stockObject(StockObject::WhitePen).id;
        case VIVIX_BLACK_PEN:
            return stockObject(StockObject::BlackPen).id;
        case VIVIX_NULL_PEN:
            return stockObject(StockObject::NullPen).id;
        default:
            return 0;
    }
}

// Only VIVIX_PEN_NULL gives a null pen; every other style value, known or not, draws solid.
VivixObject vivixCreatePen(VivixSurface* surface, int32_t style, int32_t width, uint32_t colour) {
    DrawContext* dc = contextOf(surface);
    if (dc == nullptr)
        return 0;
    return createPen(*dc, style == VIVIX_PEN_NULL ? PenStyle::Null : PenStyle::Solid, width, colour)
        .id;
}

VivixObject vivixCreateSolidBrush(VivixSurface* surface, uint32_t colour) {
    DrawContext* dc = contextOf(surface);
    return dc != nullptr ? createSolidBrush(*dc, colour).id : 0;
}

// Objects cross the interface as bare ids and are wrapped in a DrawObject just for the call. The
// result is the id selectObject returns, or 0 for a null surface.
VivixObject vivixSelectObject(VivixSurface* surface, VivixObject object) {
    DrawContext* dc = contextOf(surface);
    return dc != nullptr ? selectObject(*dc, DrawObject{object}).id : 0;
}

// Gives 1 only when deleteObject reports success; a null surface gives 0.
int32_t vivixDeleteObject(VivixSurface* surface, VivixObject object) {
    DrawContext* dc = contextOf(surface);
    return dc != nullptr && deleteObject(*dc, DrawObject{object}) ? 1 : 0;
}

// The range is checked before the cast, so only 1..16 reach MixMode: 0 or 17 returns 0 and leaves
// the current mode as it was.
int32_t vivixSetMixMode(VivixSurface* surface, int32_t mode) {
    DrawContext* dc = contextOf(surface);
    if (dc == nullptr || mode < 1 || mode > 16)
        return 0;
    return int32_t(setROP2(*dc, MixMode(mode)));
}

void vivixMoveTo(VivixSurface* surface, int32_t x, int32_t y) {
    if (DrawContext* dc = contextOf(surface))
        moveTo(*dc, x, y);
}

void vivixLineTo(VivixSurface* surface, int32_t x, int32_t y) {
    if (DrawContext* dc = contextOf(surface))
        lineTo(*dc, x, y);
}

// The converted copy lives until the call returns. A null or empty array still reaches polyline,
// with a size of 0.
void vivixPolyline(VivixSurface* surface, const VivixPoint* points, int32_t count) {
    if (DrawContext* dc = contextOf(surface)) {
        const std::vector<Point> p = pointsOf(points, count);
        polyline(*dc, p.data(), p.size());
    }
}

void vivixPolyBezier(VivixSurface* surface, const VivixPoint* points, int32_t count) {
    if (DrawContext* dc = contextOf(surface)) {
        // The count must be 1 + 3n with at least one curve: 4, 7 or 10 points pass, while 5 fails
        // because 4 % 3 is 1. A wrong count draws nothing instead of dropping the surplus points.
        const std::vector<Point> p = pointsOf(points, count);
        // A start point and whole curves only.
        if (p.size() >= 4 && (p.size() - 1) % 3 == 0)
            polyBezier(*dc, p.data(), p.size());
    }
}

// Like vivixPolyline, passes an empty list on with a size of 0 when the points are null or the
// count is not positive.
void vivixPolygon(VivixSurface* surface, const VivixPoint* points, int32_t count) {
    if (DrawContext* dc = contextOf(surface)) {
        const std::vector<Point> p = pointsOf(points, count);
        polygon(*dc, p.data(), p.size());
    }
}

void vivixEllipse(VivixSurface* surface, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (DrawContext* dc = contextOf(surface))
        ellipse(*dc, left, top, right, bottom);
}

void vivixRectangle(VivixSurface* surface, int32_t left, int32_t top, int32_t right,
                    int32_t bottom) {
    if (DrawContext* dc = contextOf(surface))
        rectangle(*dc, left, top, right, bottom);
}

void vivixSetPixel(VivixSurface* surface, int32_t x, int32_t y, uint32_t colour) {
    if (DrawContext* dc = contextOf(surface))
        setPixel(*dc, x, y, colour);
}

// A null surface answers kInvalidColor, not 0, so that the failure is not given as colour 0.
uint32_t vivixGetPixel(VivixSurface* surface, int32_t x, int32_t y) {
    DrawContext* dc = contextOf(surface);
    return dc != nullptr ? getPixelColor(*dc, x, y) : kInvalidColor;
}

int32_t vivixNearestPaletteIndex(VivixSurface* surface, uint32_t colour) {
    DrawContext* dc = contextOf(surface);
    return dc != nullptr ? nearestPaletteIndex(*dc, colour) : 0;
}

// Source and destination are the same surface, so a plug-in copies only within its own picture. An
// unknown operation returns 0 before anything is drawn.
int32_t vivixCopyBlock(VivixSurface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t sourceX, int32_t sourceY, int32_t operation) {
    DrawContext* dc = contextOf(surface);
    RasterOp op{};
    if (dc == nullptr || !rasterOpOf(operation, op))
        return 0;
    return bitBlt(*dc, x, y, width, height, *dc, sourceX, sourceY, op) ? 1 : 0;
}

// Scales the source rectangle to the destination size within the same surface, with the same
// checks and 1 or 0 result as vivixCopyBlock.
int32_t vivixStretchBlock(VivixSurface* surface, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                          int32_t sourceHeight, int32_t operation) {
    DrawContext* dc = contextOf(surface);
    RasterOp op{};
    if (dc == nullptr || !rasterOpOf(operation, op))
        return 0;
    return stretchBlt(*dc, x, y, width, height, *dc, sourceX, sourceY, sourceWidth, sourceHeight,
                      op)
               ? 1
               : 0;
}

}  // extern "C"
