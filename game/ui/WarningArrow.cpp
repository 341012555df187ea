/*
 * Places, sizes and turns one marker and grows or shrinks it on request. Both placing methods
 * first hold the point inside the border, then hand Place the marker's position together with the
 * true target, whose difference gives the icon's direction. Once started, willClose is true while
 * the marker is hidden or shrinking, which lets Enable and Disable be called every frame and act
 * only on a change.
 */
#include "game/ui/WarningArrow.h"

#include "game/services/Vector3Extensions.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

using platform::Vector2;

namespace {
constexpr float NEAR_DISTANCE = 8;
constexpr float SHRINK_PER_UNIT = 0.1f; // share of the size range lost per unit beyond NEAR_DISTANCE
constexpr float HOVER = 0.1f;           // share of the canvas height an on-screen marker floats above
} // namespace

WarningArrow::WarningArrow(const WarningArrow& other)
    : Behaviour(other), warningIcon(other.warningIcon), willClose(true) {}

void WarningArrow::OnStart() {
    // The default is false, and with that Enable would return without growing the marker.
    willClose = true;
}

void WarningArrow::SetPos(Vector2 screenPos, Vector2 canvasSize, float distance) {
    // On a 1920 by 1080 canvas a target at (2500, 540) is held at (1720, 540), and the icon points
    // right.
    const Vector2 q =
        Vector3Extensions::Limit(screenPos, {BORDER, BORDER}, {canvasSize.x - BORDER, canvasSize.y - BORDER});
    Place(q, screenPos, distance);
}

void WarningArrow::SetPosWithoutArrow(Vector2 screenPos, Vector2 canvasSize, float distance) {
    Vector2 q =
        Vector3Extensions::Limit(screenPos, {BORDER, BORDER}, {canvasSize.x - BORDER, canvasSize.y - BORDER});
    // Added after the limiting, so the marker may rise into the top border. A target inside the
    // limits is then straight below it, and the icon points down at -90 degrees.
    q.y += canvasSize.y * HOVER;
    Place(q, screenPos, distance);
}

void WarningArrow::Place(Vector2 at, Vector2 target, float distance) {
    // The size falls in a straight line between the two distances: at 13 the clamped share is 0.5,
    // which gives 150 - 100 * 0.5 = 100.
    const float size = NEAR_SIZE - (NEAR_SIZE - FAR_SIZE) *
                                       platform::Mathf::Clamp01((distance - NEAR_DISTANCE) * SHRINK_PER_UNIT);
    if (platform::RectTransform* rect = GetComponent<platform::RectTransform>()) {
        rect->SetAnchoredPosition(at);
        rect->SetSizeDelta({size, size});
    }
    if (platform::Transform* icon = warningIcon.Get()) {
        const Vector2 toward = target - at;
        const float angle = platform::Mathf::Atan2(toward.y, toward.x) * platform::Mathf::Rad2Deg;
        icon->SetRotation(platform::Quaternion::AngleAxis(angle, {0, 0, 1}));
    }
}

void WarningArrow::Enable() {
    if (!willClose) return;
    if (tweener.IsActive()) tweener.Kill();
    tweener = platform::Tween::Scale(GetTransform(), 1.0f, TWEEN).SetEase(platform::Ease::OutBack);
    willClose = false;
}

void WarningArrow::Disable() {
    if (willClose) return;
    if (tweener.IsActive()) tweener.Kill();
    tweener = platform::Tween::Scale(GetTransform(), 0.0f, TWEEN).SetEase(platform::Ease::InBack);
    willClose = true;
}
