/*
 * Adds three snapshot fields for the screen, the pointer input and the camera. The snapshot is
 * given function pointers, and each writer reads the live objects when it is called. Every path
 * through a writer produces exactly one JSON value, null included.
 */
#include "app/InputSnapshotFields.h"

#include "app/StateSnapshot.h"
#include "game/input/CameraManager.h"
#include "game/input/InputManager.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"

using OrvoTemplate::CameraManager;
using OrvoTemplate::InputManager;

namespace {

void WriteScreen(JsonWriter& json) {
    json.BeginObject();
    json.Key("width");
    json.Int(platform::Device::ScreenWidth());
    json.Key("height");
    json.Int(platform::Device::ScreenHeight());
    json.EndObject();
}

void WriteInput(JsonWriter& json) {
    const InputManager* input = InputManager::instance.Get();
    if (!input) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("pressed");
    json.Bool(input->eventData.has_value());
    json.Key("joystick");
    // The vector is written whether or not a pointer is pressed, so a reader must check "pressed"
    // separately.
    const platform::Vector2 joystick = input->LastJoystick();
    json.Numbers({joystick.x, joystick.y});
    json.EndObject();
}

void WriteCamera(JsonWriter& json) {
    const platform::Camera* camera = nullptr;
    if (const CameraManager* manager = CameraManager::instance.Get()) camera = manager->cam.Get();
    // Covers two cases: no manager at all, and a manager whose cam is empty.
    if (!camera) camera = platform::Camera::Main();
    if (!camera) {
        json.Null();
        return;
    }
    const platform::Vector3 position = camera->GetTransform().Position();
    const platform::Vector3 euler = camera->GetTransform().EulerAngles();
    json.BeginObject();
    json.Key("position");
    json.Numbers({position.x, position.y, position.z});
    json.Key("euler");
    json.Numbers({euler.x, euler.y, euler.z});
    json.EndObject();
}

} // namespace

void AddInputSnapshotFields(StateSnapshot& snapshot) {
    snapshot.AddField("screen", &WriteScreen);
    snapshot.AddField("input", &WriteInput);
    snapshot.AddField("camera", &WriteCamera);
}
