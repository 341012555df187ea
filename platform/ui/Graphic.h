#pragma once
// Graphic: something on a UI rect that can be drawn and touched. A plain Graphic draws nothing but can
// still be a touch target; Image and Text draw. The rect comes from the object's RectTransform (a graphic
// without one takes no space).
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Rect.h"

namespace platform {

class RectTransform;
struct ScreenDrawList;
class UISystem;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true; // a touch target: touches under it stop here

    RectTransform* GetRectTransform() const;
    platform::Rect WorldRect() const; // canvas units; empty without a RectTransform

    float EffectiveAlpha() const; // colour alpha times the canvas groups above
    Color DrawColor() const;      // the colour to draw with, canvas groups applied

    // Whether touches at this canvas point stop at this graphic: active, enabled, a touch target not
    // hidden from touches by a canvas group, and the point inside. Subclasses may narrow the shape.
    bool IsTouchTargetAt(Vector2 canvasPoint) const;

protected:
    friend class UISystem; // draws and hit-tests graphics while it walks the canvases

    virtual bool HitTest(Vector2 canvasPoint) const;
    // Adds what this graphic shows to the frame's screen list: `scale` is screen pixels per canvas unit,
    // `tint` is multiplied into its colour: a button's state colour, with the fade of the canvas groups
    // above in its alpha. A plain Graphic draws nothing.
    virtual void Draw(ScreenDrawList& list, float scale, Color tint) const;

private:
    Color buttonTint = Color::White(); // the state colour of the buttons that target it, while drawing
};

} // namespace platform
