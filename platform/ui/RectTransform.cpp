/*
 * Works out where a UI rect lies in canvas units by climbing the parents on each query, with no
 * cached layout. ParentLayout finds the area to be placed in, ComputeLayout places the rect there,
 * and the two call each other up the tree until a root canvas or the top is reached. The setters
 * change only the anchors, position and size delta, so their effect shows at the next query.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <cmath>

namespace platform {
namespace {

Vector2 Scale2(const Transform& t) {
    return {t.LocalScale().x, t.LocalScale().y};
}

Vector2 LerpPoint(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

Vector2 Divide(Vector2 a, Vector2 b) {
    return {a.x / b.x, a.y / b.y};
}

} // namespace

void RectTransform::SetOffsetMin(Vector2 value) {
    // Moves the lower-left corner while the upper-right one stays. With size 100, pivot 0.5 and
    // position 0, OffsetMin is -50; setting -30 gives offset 20, size 80 and position 10, and
    // OffsetMax is still 50.
    Vector2 offset = value - OffsetMin();
    sizeDelta -= offset;
    anchoredPosition += Vector2::Scale(offset, Vector2::One() - pivot);
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - OffsetMax();
    // The lower-left corner stays, because the pivot moves by just its own fraction of the growth.
    sizeDelta += offset;
    anchoredPosition += Vector2::Scale(offset, pivot);
}

void RectTransform::Stretch() {
    anchorMin = Vector2::Zero();
    anchorMax = Vector2::One();
    anchoredPosition = Vector2::Zero();
    sizeDelta = Vector2::Zero();
}

bool RectTransform::IsDrivenByCanvas() const {
    const Canvas* canvas = GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas();
}

RectTransform::Layout RectTransform::ParentLayout(Vector2& placementScale) const {
    placementScale = Vector2::One();
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        SceneObject& object = t->GetSceneObject();
        // The rect is looked for before the canvas, so a root canvas with its own RectTransform is
        // laid out with that rect's pivot. The climb ends here because the parent's scale already
        // holds the scales above it.
        if (auto* rect = object.GetComponent<RectTransform>()) {
            Layout parent = rect->ComputeLayout();
            placementScale = Vector2::Scale(placementScale, parent.scale);
            return parent;
        }
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
            Vector2 size = canvas->CanvasSize();
            return {size * 0.5f, Vector2::One(), size, {0.5f, 0.5f}};
        }
        placementScale = Vector2::Scale(placementScale, Scale2(*t));
    }
    // Outside any canvas (a template, say): lay out against a canvas of the current screen.
    Vector2 screen = Canvas::ScreenSize();
    Vector2 size = screen / Canvas::ScaleFactorFor(screen, {1080, 1920}, 0.5f);
    return {size * 0.5f, Vector2::One(), size, {0.5f, 0.5f}};
}

RectTransform::Layout RectTransform::ComputeLayout() const {
    // Anchors, size delta and local scale are ignored here. The pivot point is chosen so that the
    // lower-left corner falls on the canvas origin.
    if (IsDrivenByCanvas()) {
        Vector2 size = GetComponent<Canvas>()->CanvasSize();
        return {Vector2::Scale(size, pivot), Vector2::One(), size, pivot};
    }
    Vector2 placementScale;
    Layout parent = ParentLayout(placementScale);
    Layout self;
    self.pivot = pivot;
    self.size = Vector2::Scale(parent.size, anchorMax - anchorMin) + sizeDelta;
    // The parent's lower-left corner as seen from its pivot, which is the origin of the local
    // coordinates below. For a parent 200 wide with pivot 0.5 this is -100; anchors 0 and 1 with
    // pivot 0.5 then put the reference at 0, and a size delta of -20 gives width 180.
    Vector2 parentMin = -Vector2::Scale(parent.pivot, parent.size);
    Vector2 anchorReference = parentMin + Vector2::Scale(parent.size, LerpPoint(anchorMin, anchorMax, pivot));
    Vector2 local = anchorReference + anchoredPosition;
    // The object's own scale is left out of its position, since it scales around the pivot; it
    // enters only the scale handed to its children and its corners.
    self.pivotPoint = parent.pivotPoint + Vector2::Scale(placementScale, local);
    self.scale = Vector2::Scale(placementScale, Scale2(GetTransform()));
    return self;
}

platform::Rect RectTransform::Rect() const {
    Layout layout = ComputeLayout();
    Vector2 min = -Vector2::Scale(layout.pivot, layout.size);
    return {min.x, min.y, layout.size.x, layout.size.y};
}

Vector2 RectTransform::Size() const {
    return ComputeLayout().size;
}

platform::Rect RectTransform::WorldRect() const {
    Layout layout = ComputeLayout();
    Vector2 a = layout.pivotPoint - Vector2::Scale(layout.scale, Vector2::Scale(layout.pivot, layout.size));
    Vector2 b = a + Vector2::Scale(layout.scale, layout.size);
    // A negative scale mirrors the rect; it still covers the same area.
    return platform::Rect::MinMax(Vector2::Min(a, b), Vector2::Max(a, b));
}

Vector2 RectTransform::WorldPosition() const {
    return ComputeLayout().pivotPoint;
}

Vector2 RectTransform::WorldScale() const {
    return ComputeLayout().scale;
}

void RectTransform::SetWorldPosition(Vector2 canvasPoint) {
    if (IsDrivenByCanvas()) {
        Log::Warning("The canvas' own rect covers the screen and cannot be moved", &GetSceneObject());
        return;
    }
    Vector2 placementScale;
    Layout parent = ParentLayout(placementScale);
    // The division below undoes the placement scale, which is impossible when an axis has
    // collapsed to nothing.
    if (std::fabs(placementScale.x) < 1e-6f || std::fabs(placementScale.y) < 1e-6f) {
        Log::Warning("Cannot place a rect under a parent scaled to zero", &GetSceneObject());
        return;
    }
    // Runs ComputeLayout backwards: canvas point to parent units, then minus the anchor reference.
    // Both must use the same reference formula, or the rect would not land on the requested point.
    Vector2 local = Divide(canvasPoint - parent.pivotPoint, placementScale);
    Vector2 parentMin = -Vector2::Scale(parent.pivot, parent.size);
    Vector2 anchorReference = parentMin + Vector2::Scale(parent.size, LerpPoint(anchorMin, anchorMax, pivot));
    anchoredPosition = local - anchorReference;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPixels) const {
    const Canvas* canvas = GetCanvas();
    // Outside a canvas this is the same factor ParentLayout falls back to, so the point and the
    // rect share units.
    float scale =
        canvas ? canvas->ScaleFactor() : Canvas::ScaleFactorFor(Canvas::ScreenSize(), {1080, 1920}, 0.5f);
    return WorldRect().Contains(screenPixels / scale);
}

RectTransform* RectTransform::ParentRect() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        SceneObject& object = t->GetSceneObject();
        if (auto* rect = object.GetComponent<RectTransform>()) return rect;
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) return nullptr;
    }
    return nullptr;
}

Canvas* RectTransform::GetCanvas() const {
    Canvas* found = nullptr;
    // The climb starts at the object itself and does not stop at the first match, so the topmost
    // canvas wins over nested ones.
    for (Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* canvas = t->GetSceneObject().GetComponent<Canvas>()) found = canvas;
    return found;
}

RectTransform& RectTransform::Ensure(SceneObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
    return *object.AddComponent<RectTransform>();
}

} // namespace platform
