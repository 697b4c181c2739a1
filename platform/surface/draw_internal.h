// Inside the drawing layer: the pieces the drawing calls share (line stepping, curve
// flattening, pen strokes, pen and brush painters). Not for use outside platform/surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/draw_context.h"
#include "platform/surface/span_painter.h"

namespace vivix {

// ---- one-pixel lines ----

// The stepping of a line from (x1, y1) to (x2, y2): `count` pixels (the end is not drawn), pixel
// k at major = start + majorStep * k and minor = start + minorStep * minorAt(k).
struct LineSteps {
    int64_t x1 = 0, y1 = 0;
    int64_t major = 0, minor = 0;  // |dx|, |dy| ordered
    int majorStep = 0, minorStep = 0;
    bool xMajor = true;
    int bias = 0;  // 1 in the octants where a tie takes the minor step
    int64_t count() const { return major; }
};
LineSteps lineSteps(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// Minor steps taken before pixel k (closed form of the stepping, so a clipped line can start
// anywhere and still hit exactly the pixels of the whole line).
int64_t minorAt(const LineSteps& s, int64_t k);

// Paints the pixels of the one-pixel line that lie inside the painter's clip.
void paintLine(const SpanPainter& p, const Box64& box, int64_t x1, int64_t y1, int64_t x2,
               int64_t y2);

// ---- curves ----

// Appends the flattened cubic Bezier p0..p3 to out, without p0 (always the same points for the
// same input).
void flattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out);
// Points of an ellipse outline through the centres of the figure's edge pixels, for strokes and
// paths, as a closed figure.
void ellipseOutline(int64_t l, int64_t t, int64_t r, int64_t b, std::vector<PointD>& out);

// ---- pens ----

// Makes `mask` the pixels a wide pen covers along the figures (every segment with round ends),
// limited to the box; the mask's storage is reused.
void buildStrokeMask(const std::vector<StrokeFigure>& figures, int32_t width, const Box64& box,
                     StrokeMask& mask);
void paintMask(const SpanPainter& p, const StrokeMask& mask);
// Paints the wide pen's pixels along the figures, each once (a lone segment needs no mask;
// otherwise `mask` is built and painted).
void paintStroke(const SpanPainter& p, const std::vector<StrokeFigure>& figures, int32_t width,
                 const Box64& box, StrokeMask& mask);

inline bool penDraws(const Pen& pen) {
    return pen.style != PenStyle::Null;
}
inline bool isWidePen(const Pen& pen) {
    return pen.style != PenStyle::Null && pen.width > 1;
}
// Painters for the selected pen and brush under the mix mode (null style: paints nothing).
SpanPainter penPainter(const DrawContext& dc);
SpanPainter brushPainter(const DrawContext& dc);

// Strokes the figures with the selected pen: one-pixel lines, or a wide pen's mask, painted so
// that every pixel is touched once.
void strokeFigures(DrawContext& dc, const std::vector<StrokeFigure>& figures);

// Rounds a double to a pixel coordinate, far values pulled in to +-2^40.
int64_t roundCoord(double v);

inline bool recordingPath(const DrawContext& dc) {
    return dc.path.state == PathState::Recording;
}
// Adds a closed figure to the path being recorded.
void pathAddClosedFigure(DrawContext& dc, const std::vector<PointD>& points);

}  // namespace vivix
