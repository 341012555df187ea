#pragma once
// RectTransform: the 2D layout of a UI object, next to its Transform. A rect is placed inside its parent
// rect (the nearest parent RectTransform, or the canvas, which covers CanvasSize()) by anchors, a pivot,
// an anchored position and a size delta. The Transform's local scale scales the rect around its pivot,
// and scales multiply down the tree; rotation is not part of layout. Objects without a RectTransform
// between two rects pass the layout through, adding only their scale.
#include "platform/core/Component.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Rect.h"

namespace platform {

class Canvas;
class SceneObject;

class RectTransform : public Component {
public:
    // Fractions of the parent rect; equal anchors place a point, different ones stretch.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f}; // fraction of this rect that the anchored position places

    // The pivot relative to the anchors' reference point, in the parent's units.
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vector2 value) { anchoredPosition = value; }
    // Size beyond what the anchors span: the whole size for point anchors.
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 value) { sizeDelta = value; }
    // Lower-left and upper-right corners relative to their anchors.
    Vector2 OffsetMin() const { return anchoredPosition - Vector2::Scale(sizeDelta, pivot); }
    Vector2 OffsetMax() const { return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::One() - pivot); }
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    void Stretch(); // fills the parent rect exactly

    // Computed layout.
    platform::Rect Rect() const;      // local rect, unscaled, relative to the pivot
    Vector2 Size() const;             // unscaled size
    platform::Rect WorldRect() const; // canvas units from the canvas' lower-left corner, scale applied
    Vector2 WorldPosition() const;    // the pivot in canvas units
    void SetWorldPosition(Vector2 canvasPoint);
    Vector2 WorldScale() const; // the scale the rect is drawn at
    bool ContainsScreenPoint(Vector2 screenPixels) const;

    RectTransform* ParentRect() const; // null under the canvas
    Canvas* GetCanvas() const;         // the root canvas above (or on) this object, if any

    // The object's RectTransform, added when it has none.
    static RectTransform& Ensure(SceneObject& object);

private:
    struct Layout {
        Vector2 pivotPoint; // in canvas units
        Vector2 scale{1, 1};
        Vector2 size;
        Vector2 pivot{0.5f, 0.5f};
    };
    Layout ComputeLayout() const;
    // The layout of the parent rect and the scale that applies to this object's placement in it.
    Layout ParentLayout(Vector2& placementScale) const;
    bool IsDrivenByCanvas() const;

    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
};

} // namespace platform
