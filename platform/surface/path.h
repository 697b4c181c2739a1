// The path record a drawing context builds between beginPath and endPath. Drawing calls made
// while a path is open add figures instead of painting; the text layer adds glyph outlines to
// the same record with pathMoveTo / pathLineTo / pathCloseFigure.
#pragma once

#include <vector>

#include "platform/surface/geometry.h"

namespace vivix {

// One figure: a run of points joined by straight lines (curves are already flattened). A closed
// figure also joins its last point back to its first.
struct PathFigure {
    std::vector<PointF> points;
    bool closed = false;
};

enum class PathState : uint8_t {
    None,       // no path: drawing paints
    Recording,  // between beginPath and endPath: drawing adds to `figures`
    Ready,      // endPath done: the path can be stroked, filled or made the clip
};

struct Path {
    PathState state = PathState::None;
    std::vector<PathFigure> figures;
};

// Starts a new open figure at p (an empty figure left open before is dropped).
void pathMoveTo(Path& path, PointF p);
// Adds a straight line from the figure's last point to p (starts a figure at p when none is).
void pathLineTo(Path& path, PointF p);
// Closes the current figure; the next pathLineTo starts a new figure at the closed one's start.
void pathCloseFigure(Path& path);

}  // namespace vivix
