#pragma once
// InputManager: turns touches on the play area into the game's input events. It sits on a full-screen
// touch target under the HUD and receives the UI's pointer down and up; while a pointer is held it
// samples it once per physics step and raises a virtual-joystick vector (centred where the finger went
// down, full at 100 pixels), drag deltas, scene raycasts and at most one slide per press; a release
// close to the press point is a tap. An optional cursor image (the first child) follows the finger.
// Belongs to its scene; the first live one registers as `instance`.
//
// Input comes first: its physics step runs before every other behaviour's (INPUT_ORDER), so whatever
// reads the joystick, the drag or the raycast in a step reads that step's sample, whatever order the
// objects were created in. A reader that ran first would act on the previous step's finger.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace OrvoTemplate {

class OnClickEvent : public platform::Event<const platform::RaycastHit&> {};
// The hit, the ray's origin and its unit direction.
class OnClickDirectionEvent
    : public platform::Event<const platform::RaycastHit&, platform::Vector3, platform::Vector3> {};
class OnDeltaEvent : public platform::Event<platform::Vector2> {};
class OnSlideEvent : public platform::Event<int> {}; // -1 or 1

// Something that reacts when the pointer goes down on it.
class IPickable {
public:
    virtual ~IPickable() = default;
    virtual void OnPick() = 0;
};

class InputManager : public platform::Behaviour,
                     public platform::IPointerDownHandler,
                     public platform::IPointerUpHandler,
                     public platform::IDragHandler {
public:
    static constexpr float RAY_LENGTH = 1000;       // world units
    static constexpr float JOYSTICK_RANGE = 100;    // pixels from the press point to full deflection
    static constexpr float TAP_DISTANCE = 50;       // pixels; a release nearer than this is a tap
    static constexpr float HORIZONTAL_SLIDE = 0.2f; // of the screen width
    static constexpr float VERTICAL_SLIDE = 0.1f;   // of the screen height
    static constexpr float CURSOR_TWEEN = 0.3f;     // seconds
    static constexpr int INPUT_ORDER = -1000;       // before every reader, in every phase

    // The pointer that is down, kept up to date while it moves; none while idle.
    std::optional<platform::PointerEventData> eventData;
    OnClickEvent onClickRaycast;                  // pointer down, with its raycast
    OnClickEvent onDragRaycast;                   // every physics step while down
    OnClickDirectionEvent onDragRaycastDirection; // every physics step while down
    OnDeltaEvent onDragDelta;                     // view-point change since the previous step
    OnDeltaEvent onJoystick;                      // every physics step while down; length 0..1
    OnSlideEvent horizontalSlide;                 // 1 right, -1 left; at most one slide per press
    OnSlideEvent verticalSlide;                   // 1 up, -1 down
    platform::Event<> onDown;                     // first thing on pointer down
    platform::Event<> onUp;                       // pointer up
    platform::Event<> onTap;                      // pointer up less than TAP_DISTANCE from the press
    int selectedLayers = 0;                       // the layers the raycasts hit
    bool useCursor = false;
    bool enablePick = true; // call OnPick on a pickable object under the pointer at pointer down

    static inline platform::Ref<InputManager> instance;

    platform::RaycastHit hit;    // the latest raycast; no collider when nothing was hit
    platform::Vector2 rayOffset; // pixels added to the pointer for the raycast and the cursor
    platform::Vector2 startPointView;
    platform::Vector2 lastPointView;
    platform::Vector2 startPointRaw; // pixels
    bool slideTriggered = false;

    void AddLayer(std::initializer_list<std::string_view> layerN);
    void RemoveLayer(std::initializer_list<std::string_view> layerN);

    // The last joystick vector raised; zero before any.
    platform::Vector2 LastJoystick() const { return lastJoystick; }

    void OnPointerDown(platform::PointerEventData& data) override;
    void OnPointerUp(platform::PointerEventData& data) override;
    void OnDrag(platform::PointerEventData& data) override; // keeps eventData's position live

    int ExecutionOrder() const override { return INPUT_ORDER; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    platform::Ray CastRay(platform::Vector2 pointer); // stores the result in `hit`
    void PlaceCursor(platform::Vector2 view);

    platform::Ref<platform::RectTransform> cursor;
    platform::Vector2 lastJoystick;
};

} // namespace OrvoTemplate
