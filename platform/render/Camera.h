#pragma once
// Camera: how the world is seen. Left-handed like the world (+z forward in view space), so the view
// matrix is the inverse of the camera's placement; the projection maps near to depth -1 and far to +1.
// Screen points are pixels from the lower-left corner of Device::ScreenWidth/Height; viewport points
// are the same in [0, 1]; the z of either is the distance in front of the camera in world units.
// The background is a flat colour or a vertical gradient from `horizonColor` up to `backgroundColor`,
// and distance fog fades far objects towards `fogColor` so the edge of the world does not end in a void.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace platform {

class Camera : public Behaviour {
public:
    enum class ClearFlags { SolidColor, Gradient };

    float fieldOfView = 60; // vertical, degrees
    // On a screen narrower than this aspect (width / height) the vertical field widens so the view keeps
    // this aspect's width: a tall phone then sees more above and below, not less at the sides. 0: off.
    float keepWidthOfAspect = 0;
    float nearClipPlane = 0.3f; // world units
    float farClipPlane = 1000;  // world units
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units, when orthographic
    int depth = 0;              // cameras draw from low to high depth; only the lowest clears
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1}; // the top of the gradient
    Color horizonColor{0.75f, 0.85f, 0.92f, 1};    // the bottom of the gradient
    bool fog = false;
    Color fogColor{0.75f, 0.85f, 0.92f, 1};
    float fogStart = 30; // world units: fog begins here and is full at fogEnd
    float fogEnd = 120;

    // The first (by creation) active, enabled camera tagged "MainCamera", else the first active, enabled
    // camera, else none. Costs what the cameras are, not what the scene holds.
    static Camera* Main();

    int PixelWidth() const;  // the screen's width in pixels
    int PixelHeight() const; // the screen's height in pixels
    float Aspect() const;

    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const; // z: distance in front of the camera
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const; // starts on the near plane
    Ray ScreenPointToRay(const Vector3& screen) const;
};

} // namespace platform
