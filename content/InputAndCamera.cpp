#include "content/InputAndCamera.h"

#include "content/Character.h"
#include "content/Hud.h"
#include "content/Sprites.h"
#include "game/input/CameraManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace content {
namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

// The camera sits behind and above the character and looks down at it. The offset is in world axes:
// in the character's own it would orbit with every turn, and screen-right would stop being world +x.
constexpr Vector3 CAMERA_OFFSET{0, 12, -9};
constexpr float CAMERA_SMOOTHING = 5;    // per second, for both position and rotation
constexpr Vector2 CURSOR_SIZE{140, 140}; // canvas units

Transform& FindOrBuildPlayer() {
    if (SceneObject* existing = platform::Engine::Current().GetScene().FindObject(PLAYER_NAME))
        return existing->GetTransform();
    return BuildCharacter(CHARACTER_START).GetTransform();
}

void BuildCamera(Transform& player) {
    SceneObject* object = SceneObject::Create(CAMERA_NAME);
    object->tag = "MainCamera";
    object->AddComponent<platform::Camera>();
    auto* manager = object->AddComponent<OrvoTemplate::CameraManager>();
    manager->target = &player;
    manager->globalOffset = CAMERA_OFFSET;
    manager->moveLerpSpeed = CAMERA_SMOOTHING;
    manager->lookTarget = &player;
    manager->lookLerpSpeed = CAMERA_SMOOTHING;
    manager->resetAtStart = true;
}

// Without the HUD the area gets a canvas of its own.
Transform& InputCanvas() {
    if (Transform* hud = HudCanvas()) return *hud;
    SceneObject* canvas = SceneObject::Create(HUD_CANVAS_NAME);
    canvas->AddComponent<platform::Canvas>();
    RectTransform::Ensure(*canvas);
    return canvas->GetTransform();
}

void BuildInputArea() {
    SceneObject* area = SceneObject::Create(INPUT_AREA_NAME, &InputCanvas());
    area->GetTransform().SetAsFirstSibling();
    RectTransform::Ensure(*area).Stretch();
    area->AddComponent<platform::Graphic>(); // a touch target that draws nothing
    // The ring shows under the finger while it is down, so the player sees the joystick they steer.
    area->AddComponent<OrvoTemplate::InputManager>()->useCursor = true;

    // The cursor's anchor is the canvas' lower-left corner, so its anchored position is in canvas units.
    SceneObject* cursor = SceneObject::Create("Cursor", &area->GetTransform());
    RectTransform& rect = RectTransform::Ensure(*cursor);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetSizeDelta(CURSOR_SIZE);
    auto* image = cursor->AddComponent<platform::Image>();
    image->sprite = GetSprite(SpriteNames::RING);
    image->color = {1, 1, 1, 0.8f};
    image->raycastTarget = false;
}

} // namespace

void BuildInputAndCamera() {
    BuildCamera(FindOrBuildPlayer());
    BuildInputArea();
}

} // namespace content
