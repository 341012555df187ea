#pragma once
// Canvas: the root of a 2D interface. It scales a portrait reference resolution to the screen, matching
// width and height by `matchWidthOrHeight` (0 width, 1 height), and converts between screen pixels and
// canvas units. Both have their origin at the lower-left corner.
#include "platform/core/Behaviour.h"
#include "platform/math/Vector2.h"

namespace platform {

class Canvas : public Behaviour {
public:
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0; // higher draws later and is hit first; ties go by creation

    float ScaleFactor() const;  // screen pixels per canvas unit
    Vector2 CanvasSize() const; // the screen in canvas units
    Vector2 ScreenToCanvas(Vector2 screenPixels) const;
    Vector2 CanvasToScreen(Vector2 canvasPoint) const;
    // False for a canvas nested in another one: it is laid out and drawn as part of its parent.
    bool IsRootCanvas() const;

    // The scaler on its own, for any screen; a degenerate screen or reference gives 1.
    static float ScaleFactorFor(Vector2 screenSize, Vector2 referenceResolution, float matchWidthOrHeight);
    static Vector2 ScreenSize(); // the running device's screen in pixels

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
