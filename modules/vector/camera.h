// The perspective camera of the three-dimensional kinds (Star, Cube, Flow, Squiggle): an eye on
// the z axis looking toward positive z, the screen's centre on the axis, and the two rotations
// these kinds apply to their world points. World x grows to the right, y upward (the screen's y
// is flipped), z away from the viewer. Plain values and pure functions: any thread.
#pragma once

#include <cstdint>

#include "platform/surface/geometry.h"

namespace vivix {

// A point in world space.
struct WorldPoint {
    double x;
    double y;
    double z;
};

// One per kind instance, kept in its state. A kind sets `eyeZ` and `focal` after sizing the view
// when it does not use the defaults (Flow: -500, 400; Cube and Squiggle: -3000, 3000).
struct Camera {
    double viewWidth;  // drawing area, pixels
    double viewHeight;
    double viewCenterX;  // viewWidth x 0.5
    double viewCenterY;
    double focal;  // pixels per unit of x / depth
    double eyeZ;   // z of the eye (its x and y are 0)
};

// Where a world point lands on the screen.
struct Projection {
    int32_t screenX;
    int32_t screenY;
    bool hidden;  // nearer than 10 units in front of the eye, or behind it: position (0, 0)
};

inline constexpr double kCameraFocal = 200.0;
inline constexpr double kCameraEyeZ = -125.0;
inline constexpr double kCameraNearest = 10.0;  // distance in front of the eye still projected

// A camera with focal 200, the eye at z -125 and a provisional 320 x 200 view.
Camera CameraCreate();

// Sizes the view to a rectangle starting at (0, 0): its right edge is the width, its bottom the
// height, the centre half of each.
void CameraSetView(Camera& camera, const Rect& view);

// Projects a point: hidden when z - 10 < eyeZ (or z is NaN); otherwise, with d = z - eyeZ,
// (trunc(x / d x focal + centreX), trunc(centreY - y / d x focal)), saturated to 32 bits.
Projection CameraProject(const Camera& camera, const WorldPoint& p);

// Turns a point in place about the origin by three angles in radians: about z by az, then about
// x by ax, then about y by ay, each step from the values the step before left.
void Rotate3D(WorldPoint& p, double ax, double ay, double az);

// The first step of Rotate3D alone: about the z axis by a.
void RotateZ(WorldPoint& p, double a);

}  // namespace vivix
