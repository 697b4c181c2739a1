// The perspective projection and the point rotations, in double precision.
#include "modules/vector/camera.h"

#include <cmath>

#include "framework/numeric.h"

namespace vivix {

Camera CameraCreate() {
    Camera c{};
    c.focal = kCameraFocal;
    c.eyeZ = kCameraEyeZ;
    CameraSetView(c, Rect{0, 0, 320, 200});
    return c;
}

void CameraSetView(Camera& camera, const Rect& view) {
    camera.viewWidth = double(view.right);
    camera.viewHeight = double(view.bottom);
    camera.viewCenterX = camera.viewWidth * 0.5;
    camera.viewCenterY = camera.viewHeight * 0.5;
}

Projection CameraProject(const Camera& camera, const WorldPoint& p) {
    // Written so that a NaN depth counts as hidden too; a visible point is at least 10 units in
    // front of the eye, so d never comes near 0.
    if (!(p.z - kCameraNearest >= camera.eyeZ))
        return {0, 0, true};
    const double d = p.z - camera.eyeZ;
    // Saturating conversions: a far-off point (or a NaN from a kind's runaway value) must not
    // become an undefined conversion (docs/DEVIATIONS.md, "Pen and camera conversions").
    return {truncToInt(p.x / d * camera.focal + camera.viewCenterX),
            truncToInt(camera.viewCenterY - p.y / d * camera.focal), false};
}

void RotateZ(WorldPoint& p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const double x = p.x * c + p.y * s;
    p.y = p.y * c - p.x * s;
    p.x = x;
}

void Rotate3D(WorldPoint& p, double ax, double ay, double az) {
    RotateZ(p, az);
    double c = std::cos(ax), s = std::sin(ax);
    const double y = p.y * c + p.z * s;
    p.z = p.z * c - p.y * s;
    p.y = y;
    c = std::cos(ay);
    s = std::sin(ay);
    const double z = p.z * c + p.x * s;
    p.x = p.x * c - p.z * s;
    p.z = z;
}

}  // namespace vivix
