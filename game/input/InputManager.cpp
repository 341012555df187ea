/*
 * Splits input between UI callbacks, which record the pointer and raise the one-off events, and
 * OnPhysicsStep, which samples the held pointer at a steady rate. The two sides meet in eventData:
 * a press fills it, OnDrag updates it and a release empties it, which stops the sampling. A press
 * also stores the start points that the joystick, slides and tap are measured from. Joystick and
 * tap use raw pixels, while drag deltas, slides and the cursor use fractions of the screen.
 */
#include "game/input/InputManager.h"

#include "game/input/CameraManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"

namespace OrvoTemplate {

using platform::Vector2;
using platform::Vector3;

namespace {

// Each side is at least 1, so the divisions in ToView stay finite when the device reports no size.
Vector2 ScreenSize() {
    const int width = platform::Device::ScreenWidth();
    const int height = platform::Device::ScreenHeight();
    return {static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1)};
}

// On a 1080 by 1920 screen, pixel (540, 480) becomes (0.5, 0.25).
Vector2 ToView(Vector2 pixels) {
    const Vector2 screen = ScreenSize();
    return {pixels.x / screen.x, pixels.y / screen.y};
}

// Falls back to the main camera when no manager is registered or its camera is gone; the result
// can still be null.
platform::Camera* RayCamera() {
    if (CameraManager* manager = CameraManager::instance.Get())
        if (platform::Camera* camera = manager->cam.Get()) return camera;
    return platform::Camera::Main();
}

float Sign(float value) {
    return value < 0 ? -1.0f : 1.0f;
}

} // namespace

void InputManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void InputManager::OnStart() {
    platform::Transform* first = GetTransform().GetChild(0);
    cursor = first ? first->GetSceneObject().GetComponent<platform::RectTransform>() : nullptr;
    if (cursor) cursor->GetTransform().SetLocalScale(Vector3::Zero());
}

void InputManager::AddLayer(std::initializer_list<std::string_view> layerN) {
    selectedLayers |= platform::LayerMask::GetMask(layerN);
}

void InputManager::RemoveLayer(std::initializer_list<std::string_view> layerN) {
    selectedLayers &= ~platform::LayerMask::GetMask(layerN);
}

platform::Ray InputManager::CastRay(Vector2 pointer) {
    platform::Camera* camera = RayCamera();
    if (!camera) {
        // Drops the previous result, so listeners are not handed an object from an older ray.
        hit = platform::RaycastHit{};
        return {};
    }
    const Vector2 screen = pointer + rayOffset;
    const platform::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    platform::Physics::Raycast(ray, RAY_LENGTH, selectedLayers, hit);
    return ray;
}

void InputManager::PlaceCursor(Vector2 view) {
    platform::RectTransform* rect = cursor.Get();
    if (!rect) return;
    Vector2 canvasSize;
    if (const UIManager* ui = UIManager::instance.Get())
        canvasSize = ui->canvasSize;
    else if (const platform::Canvas* canvas = rect->GetCanvas())
        canvasSize = canvas->CanvasSize();
    // rayOffset is in pixels, so it becomes a screen fraction before it is scaled to canvas units
    // like the pointer.
    const Vector2 offset = ToView(rayOffset);
    rect->SetAnchoredPosition(Vector2::Scale(canvasSize, view) + Vector2::Scale(canvasSize, offset));
}

void InputManager::OnPointerDown(platform::PointerEventData& data) {
    // Listeners run before eventData, hit and the start points are refreshed, so they still read
    // the earlier values there.
    onDown.Invoke();
    eventData = data;
    eventData->hit = nullptr; // only valid during the UI's call

    CastRay(data.position);
    onClickRaycast.Invoke(hit);
    if (enablePick)
        if (platform::Transform* picked = hit.transform.Get())
            if (IPickable* pickable = picked->GetSceneObject().GetComponent<IPickable>()) pickable->OnPick();

    startPointView = ToView(data.position);
    lastPointView = startPointView;
    slideTriggered = false;
    startPointRaw = data.position;

    if (useCursor)
        if (platform::RectTransform* rect = cursor.Get()) {
            // Ends a shrink still running from the last release, which would otherwise compete
            // with the new growth.
            platform::Tween::Complete(rect->GetTransform());
            PlaceCursor(startPointView);
            platform::Tween::Scale(rect->GetTransform(), 1.0f, CURSOR_TWEEN);
        }
}

void InputManager::OnDrag(platform::PointerEventData& data) {
    // Moves of a finger other than the recorded one are ignored.
    if (eventData && eventData->pointerId == data.pointerId) {
        eventData->position = data.position;
        eventData->delta = data.delta;
    }
}

void InputManager::OnPhysicsStep() {
    if (!eventData) return;
    const Vector2 p = eventData->position;
    const Vector2 view = ToView(p);

    const platform::Ray ray = CastRay(p);
    onDragRaycast.Invoke(hit);
    onDragRaycastDirection.Invoke(hit, ray.origin, ray.direction);
    onDragDelta.Invoke(view - lastPointView);

    // A press at (200, 300) dragged to (260, 380) is 100 pixels away and gives (0.6, 0.8);
    // dragging farther keeps the length at 1.
    lastJoystick = Vector2::ClampMagnitude(p - startPointRaw, JOYSTICK_RANGE) * (1.0f / JOYSTICK_RANGE);
    onJoystick.Invoke(lastJoystick);

    if (!slideTriggered) {
        const float dx = view.x - startPointView.x;
        const float dy = view.y - startPointView.y;
        // Horizontal is tested first, so it wins when both limits are passed in one step. On a
        // 1080 by 1920 screen the limits are 216 and 192 pixels.
        if (dx > HORIZONTAL_SLIDE || dx < -HORIZONTAL_SLIDE) {
            horizontalSlide.Invoke(static_cast<int>(Sign(dx)));
            slideTriggered = true;
        } else if (dy > VERTICAL_SLIDE || dy < -VERTICAL_SLIDE) {
            verticalSlide.Invoke(static_cast<int>(Sign(dy)));
            slideTriggered = true;
        }
    }
    lastPointView = view;
    if (useCursor) PlaceCursor(view);
}

void InputManager::OnPointerUp(platform::PointerEventData& data) {
    eventData.reset();
    onUp.Invoke();
    // Squared lengths save a root: a shift of (30, 39) gives 2421, below 2500, and is a tap, while
    // (30, 40) gives exactly 2500 and is not.
    if ((data.position - startPointRaw).SqrMagnitude() < TAP_DISTANCE * TAP_DISTANCE) onTap.Invoke();

    platform::RectTransform* rect = cursor.Get();
    // The scale test also shrinks a cursor left visible when useCursor was switched off during the
    // press.
    if (rect && (useCursor || rect->GetTransform().LocalScale().x > 0.01f))
        platform::Tween::Scale(rect->GetTransform(), 0.0f, CURSOR_TWEEN);
}

} // namespace OrvoTemplate
