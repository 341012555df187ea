#include "game/ui/WarningPanel.h"

#include "game/flow/LevelManager.h"
#include "game/input/CameraManager.h"
#include "game/player/PlayerController.h"
#include "game/services/Vector3Extensions.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningArrow.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Camera.h"

using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

// Where a world point lands for the markers, as the camera sees it this moment.
struct Projection {
    Vector2 screenPos;  // canvas units from the lower-left corner
    float distance = 0; // from the player, on the ground plane
    bool offScreen = false;
};

// What a projection needs; none of it missing, or there is nothing to place.
struct View {
    const platform::Camera* camera = nullptr;
    Vector2 canvasSize;
    Vector3 player;

    static bool Get(View& view) {
        const OrvoTemplate::CameraManager* cameras = OrvoTemplate::CameraManager::instance.Get();
        const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
        const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
        const PlayerController* pc = level ? level->pc.Get() : nullptr;
        view.camera = cameras ? cameras->cam.Get() : nullptr;
        if (!view.camera || !ui || !pc) return false;
        view.canvasSize = ui->canvasSize;
        view.player = pc->GetTransform().Position();
        return true;
    }

    Projection Project(Vector3 world) const {
        const Vector3 v = camera->WorldToViewportPoint(WarningPanel::GetFrontVector(world, *camera));
        Projection p;
        p.offScreen = v.y > 1 || v.y < 0 || v.x < 0 || v.x > 1;
        p.screenPos = {v.x * canvasSize.x, v.y * canvasSize.y};
        p.distance = Vector3Extensions::DistanceXZ(player, world);
        return p;
    }
};

} // namespace

Vector3 WarningPanel::GetFrontVector(Vector3 position, const platform::Camera& camera) {
    // View space looks along +z here, so a point is in front of the camera when its z is positive.
    const Vector3 c = camera.WorldToCameraMatrix().MultiplyPoint3x4(position);
    if (c.z > 0) return position;
    return camera.CameraToWorldMatrix().MultiplyPoint3x4({c.x, c.y, -c.z});
}

void WarningPanel::SetWarnings(std::span<const Vector3> worldPoses) {
    Transform* parent = warningParent.Get();
    if (!parent || parent->ChildCount() == 0) return;
    while (parent->ChildCount() < worldPoses.size()) {
        platform::SceneObject* clone = platform::Instantiate(parent->GetChild(0)->GetSceneObject(), parent);
        if (!clone) return;
        // A new marker grows in from nothing, like the authored one, whatever the first one shows now.
        clone->GetTransform().SetLocalScale(Vector3::Zero());
    }
    View view;
    const bool canPlace = View::Get(view);
    for (size_t k = 0; k < parent->ChildCount(); ++k) {
        WarningArrow* arrow = parent->GetChild(k)->GetSceneObject().GetComponent<WarningArrow>();
        if (!arrow) continue;
        if (k < worldPoses.size() && canPlace) {
            const Projection p = view.Project(worldPoses[k]);
            if (p.offScreen) {
                arrow->Enable();
                arrow->SetPos(p.screenPos, view.canvasSize, p.distance);
                continue;
            }
        }
        arrow->Disable();
    }
}

void WarningPanel::ClearWarnings() {
    Transform* parent = warningParent.Get();
    if (!parent) return;
    for (size_t k = 0; k < parent->ChildCount(); ++k)
        if (WarningArrow* arrow = parent->GetChild(k)->GetSceneObject().GetComponent<WarningArrow>())
            arrow->Disable();
}

void WarningPanel::DisableGoal() {
    goal = nullptr;
    if (WarningArrow* arrow = goalArrow.Get()) arrow->Disable();
}

void WarningPanel::OnFrame() {
    UpdateGoal();
}

void WarningPanel::UpdateGoal() {
    const Transform* target = goal.Get();
    WarningArrow* arrow = goalArrow.Get();
    if (!target || !arrow) return;
    View view;
    if (!View::Get(view)) return;
    const Projection p = view.Project(target->Position());
    arrow->Enable();
    if (p.offScreen)
        arrow->SetPos(p.screenPos, view.canvasSize, p.distance);
    else
        arrow->SetPosWithoutArrow(p.screenPos, view.canvasSize, p.distance);
}
