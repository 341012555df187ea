/*
 * Picks the camera to draw with, turns its placement and lens settings into matrices, and uses
 * them to convert points between world, viewport and screen space. Nothing is cached: the matrices
 * are built from the current transform, fields and screen size on each call, so a change shows at
 * once and a loop over many points pays for them each time. The screen conversions only scale by
 * the pixel size around the viewport ones, and the way back into the world goes through a ray
 * taken from the inverse view-projection.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace platform {

Camera* Camera::Main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    Camera* first = nullptr;
    for (Camera* camera : engine->GetScene().ComponentsOf<Camera>()) {
        if (!camera->Enabled() || !camera->GetSceneObject().ActiveInHierarchy()) continue;
        if (camera->GetSceneObject().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

int Camera::PixelWidth() const {
    return Device::ScreenWidth();
}
int Camera::PixelHeight() const {
    return Device::ScreenHeight();
}

float Camera::Aspect() const {
    int h = PixelHeight();
    // A screen without height counts as square, so no division by zero reaches the projection.
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    return CameraToWorldMatrix().Inverse();
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
    const Transform& t = GetTransform();
    // The object's own scale is left out, so distances in view space stay in world units.
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    // Keep degenerate inspector values from producing a singular matrix.
    float nearPlane = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    float farPlane = farClipPlane > nearPlane + 1e-3f ? farClipPlane : nearPlane + 1e-3f;
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * Aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    float fov = Mathf::Clamp(fieldOfView, 1e-2f, 179.0f);
    const float aspect = Aspect();
    if (keepWidthOfAspect > 0 && aspect > 0 && aspect < keepWidthOfAspect) {
        // With fieldOfView 60, keepWidthOfAspect 1 and an aspect of 0.5, halfHeight is 0.577 * 1 /
        // 0.5 = 1.155 and the field opens to about 98.2 degrees.
        const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad) * keepWidthOfAspect / aspect;
        fov = Mathf::Clamp(2 * std::atan(halfHeight) * Mathf::Rad2Deg, 1e-2f, 179.0f);
    }
    return Matrix4x4::Perspective(fov, aspect, nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = ProjectionMatrix() * Vector4(view, 1.0f);
    // Behind the camera w is negative; dividing still gives the mirrored point, as cameras usually do.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    Ray ray = ViewportPointToRay(viewport);
    // The ray starts on the near plane; walk to the requested depth along the view axis.
    Vector3 forward = GetTransform().Forward();
    float along = Vector3::Dot(ray.direction, forward);
    Vector3 camPos = GetTransform().Position();
    float startDepth = Vector3::Dot(ray.origin - camPos, forward);
    // A ray that makes no headway along the view axis cannot reach the requested depth, so its
    // start is returned rather than dividing by almost nothing.
    if (along < 1e-6f) return ray.origin;
    return ray.GetPoint((viewport.z - startDepth) / along);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint({screen.x / static_cast<float>(PixelWidth()),
                                 screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Matrix4x4 inverse = ViewProjectionMatrix().Inverse();
    // Viewport [0, 1] becomes clip [-1, 1]: 0.5 maps to 0, the middle. The same x and y at depths
    // -1 and +1 give the ray's two ends.
    float x = viewport.x * 2 - 1, y = viewport.y * 2 - 1;
    Vector3 nearPoint = inverse.MultiplyPoint({x, y, -1});
    Vector3 farPoint = inverse.MultiplyPoint({x, y, 1});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), 0});
}

} // namespace platform
