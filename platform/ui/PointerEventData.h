#pragma once
// What a pointer event carries, and the handler interfaces behaviours implement to receive them.
// The UISystem sends a down to the nearest handler above the topmost touch target under the pointer;
// the same object gets the matching up wherever the pointer is by then.
#include "platform/math/Vector2.h"

namespace platform {

class Graphic;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels, lower-left origin
    Vector2 pressPosition;  // where this press went down
    Vector2 delta;          // movement since the previous event of this pointer
    Graphic* hit = nullptr; // the touch target under the pointer for this event; valid during the call only
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

// A down and an up on the same object.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

// Pointer movement while pressed; goes to the nearest drag handler above the touch target of the press.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

} // namespace platform
