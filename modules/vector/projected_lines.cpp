/*
 * Strokes projected points with the pen the caller selected, checking a parallel array of flags
 * before any coordinate is used.
 */
#include "modules/vector/projected_lines.h"

#include "platform/surface/draw.h"

namespace vivix {

void polylineOfVisible(DrawContext& dc, const IntPoint* points, const bool* hidden, size_t count) {
    size_t start = 0;
    while (start < count) {
        while (start < count && hidden[start])
            ++start;
        size_t end = start;
        while (end < count && !hidden[end])
            ++end;
        // Hidden flags 0, 0, 1, 0 give runs [0, 2) and [3, 4); trailing hidden points leave an
        // empty run.
        if (end - start >= 2)
            polyline(dc, points + start, end - start);
        start = end;
    }
}

void segmentOfVisible(DrawContext& dc, const IntPoint* points, const bool* hidden, size_t a,
                      size_t b) {
    // No count is passed, so the caller must keep both indices within both arrays.
    if (hidden[a] || hidden[b])
        return;
    moveTo(dc, points[a].x, points[a].y);
    lineTo(dc, points[b].x, points[b].y);
}

}  // namespace vivix
