/*
 * Folds the world rectangles of point and its children into one box, then turns the box's centre
 * into an offset from r and adds it to r's anchored position.
 */
#include "game/services/RelativeAnchorPoint.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <limits>
#include <vector>

using platform::RectTransform;
using platform::Vector2;

Vector2 RelativeAnchorPoint(const RectTransform& r, const RectTransform& point) {
    std::vector<RectTransform*> rects;
    point.GetSceneObject().GetComponentsInChildren<RectTransform>(rects);
    if (rects.empty()) return r.AnchoredPosition();

    constexpr float BIG = std::numeric_limits<float>::max();
    // Starts inverted, so the first rectangle replaces both corners.
    Vector2 min{BIG, BIG}, max{-BIG, -BIG};
    for (const RectTransform* rect : rects) {
        const platform::Rect world = rect->WorldRect();
        min = Vector2::Min(min, world.Min());
        max = Vector2::Max(max, world.Max());
    }
    const Vector2 origin = r.WorldPosition();
    const Vector2 scale = r.WorldScale();
    // An axis with scale 0 keeps its world offset, which avoids a division by zero; an offset of
    // 30 at scale 2 becomes 15.
    auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
    const Vector2 centre = (min + max) * 0.5f - origin;
    return r.AnchoredPosition() + Vector2{divide(centre.x, scale.x), divide(centre.y, scale.y)};
}
