/*
 * Derives the canvas scale from the device's screen on every call, with nothing cached, so
 * conversions follow a change of screen size at once. Enabling and disabling the component adds it
 * to and removes it from the UI system.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/ui/UISystem.h"

#include <cmath>

namespace platform {

float Canvas::ScaleFactorFor(Vector2 screenSize, Vector2 reference, float match) {
    // Written as a negated test so that NaN sizes also end up here, before any division or
    // logarithm.
    if (!(screenSize.x > 0 && screenSize.y > 0 && reference.x > 0 && reference.y > 0)) return 1;
    match = Mathf::Clamp01(match);
    // Blending in log space keeps the factor symmetric: twice as wide and half as tall gives 1.
    float logWidth = std::log(screenSize.x / reference.x);
    float logHeight = std::log(screenSize.y / reference.y);
    // With width ratio 1, height ratio 2 and match 0.5 this gives exp(0.5 * ln 2), about 1.414.
    return std::exp((1 - match) * logWidth + match * logHeight);
}

Vector2 Canvas::ScreenSize() {
    return {static_cast<float>(Device::ScreenWidth()), static_cast<float>(Device::ScreenHeight())};
}

float Canvas::ScaleFactor() const {
    return ScaleFactorFor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

Vector2 Canvas::CanvasSize() const {
    return ScreenSize() / ScaleFactor();
}

Vector2 Canvas::ScreenToCanvas(Vector2 screenPixels) const {
    return screenPixels / ScaleFactor();
}

Vector2 Canvas::CanvasToScreen(Vector2 canvasPoint) const {
    return canvasPoint * ScaleFactor();
}

bool Canvas::IsRootCanvas() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetSceneObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    UISystem::Get().AddCanvas(*this);
}

void Canvas::OnDisable() {
    // Find may return null, and then there is no list to leave.
    if (UISystem* system = UISystem::Find()) system->RemoveCanvas(*this);
}

} // namespace platform
