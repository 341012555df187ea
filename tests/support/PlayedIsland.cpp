/*
 * Plays the island through queued pointer events and reads the outcome from the live scene
 * objects. StartReturning must succeed first, since the accessors dereference the level manager
 * and its character without checking. Walking is a finger put down once, then a move and one frame
 * per step until the target is in reach, and a separate lift. Waiting is measured in game time,
 * which moves on as frames run, so the loops here run frames instead of sleeping.
 */
#include "tests/support/PlayedIsland.h"

#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>

namespace testing_support {

using OrvoTemplate::LevelManager;
using platform::Prefs;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

bool PlayedIsland::StartReturning(SavedStrings strings, SavedInts ints) {
    // Preferences are written before the scene starts so its start hooks can read them. The
    // caller's values come after this one, so an entry for the same key replaces it.
    Prefs::SetInt("tutorial", 1);
    for (const auto& [key, value] : strings)
        Prefs::SetString(key, value);
    for (const auto& [key, value] : ints)
        Prefs::SetInt(key, value);
    if (!StartIsland()) return false;
    const bool ready = LevelManager::instance && LevelManager::instance->pc;
    EXPECT_TRUE(ready) << "the level knows its character";
    return ready;
}

PlayerController& PlayedIsland::Pc() const {
    return *LevelManager::instance->pc;
}
Vector3 PlayedIsland::PlayerPosition() const {
    return Pc().GetTransform().Position();
}
platform::UISystem& PlayedIsland::Ui() const {
    return platform::UISystem::Get();
}
float PlayedIsland::Now() const {
    return static_cast<float>(platform::Time::Now());
}
Vector2 PlayedIsland::Press() const {
    // On a 1000 by 500 screen this is (500, 200).
    return {platform::Device::ScreenWidth() * 0.5f, platform::Device::ScreenHeight() * 0.4f};
}

Stacker& PlayedIsland::Stack() const {
    return *Pc().stacker;
}
std::vector<CompoundBase::CompoundType> PlayedIsland::Column() const {
    std::vector<CompoundBase::CompoundType> kinds;
    const platform::Transform* parent = Stack().stackParent.Get();
    // Without a stack parent the column is empty. Children that carry no CompoundBase are passed
    // over, so the result can be shorter than the child count.
    for (size_t i = 0; parent && i < parent->ChildCount(); ++i)
        if (auto* piece = parent->GetChild(i)->GetSceneObject().GetComponent<CompoundBase>())
            kinds.push_back(piece->compoundType);
    return kinds;
}
long PlayedIsland::OnBack(CompoundBase::CompoundType kind) const {
    // Column returns a new vector at each call, so it is kept here for both iterators to come from
    // the same one.
    const auto column = Column();
    return std::count(column.begin(), column.end(), kind);
}
size_t PlayedIsland::InFlight() const {
    const platform::Transform* flight = Stack().globalParent.Get();
    return flight ? flight->ChildCount() : 0;
}

std::vector<SceneObject*> PlayedIsland::InReach() const {
    // Radius and layer are PlayerController's own constants, so a change to them carries over to
    // the tests. The list holds one entry per collider found, so an object with several colliders
    // can appear more than once.
    std::vector<platform::Collider*> found;
    platform::Physics::OverlapSphere(PlayerPosition(), PlayerController::BUILDING_REACH,
                                     platform::LayerMask::GetMask({PlayerController::BUILDING_LAYER}), found);
    std::vector<SceneObject*> objects;
    for (platform::Collider* collider : found)
        objects.push_back(&collider->GetSceneObject());
    return objects;
}
bool PlayedIsland::Reaches(const SceneObject& target) const {
    const auto objects = InReach();
    return std::find(objects.begin(), objects.end(), &target) != objects.end();
}

CompoundBase* PlayedIsland::NearestLoose(CompoundBase::CompoundType kind) const {
    std::vector<CompoundBase*> loose;
    for (CompoundBase* piece : FindAll<CompoundBase>()) {
        if (piece->compoundType != kind || !piece->GetSceneObject().ActiveInHierarchy()) continue;
        if (piece->GetTransform().Parent()) continue;             // carried, flying to the back or taken
        if (piece->GetTransform().Position().y < -0.3f) continue; // lost to the sea
        loose.push_back(piece);
    }
    return Nearest(loose);
}
Tree* PlayedIsland::NearestStandingTree() const {
    std::vector<Tree*> standing;
    for (Tree* tree : FindAll<Tree>())
        if (tree->health > 0 && tree->GetSceneObject().ActiveInHierarchy()) standing.push_back(tree);
    return Nearest(standing);
}

void PlayedIsland::Steer(Vector2 press, Vector3 target) {
    Vector3 to = target - PlayerPosition();
    to.y = 0;
    // The floor prevents a division by zero when the character stands on the target; the push then
    // shrinks toward nothing.
    const float length = std::max(to.Magnitude(), 1e-3f);
    // Ground x and z become screen x and y. A target 3 along x and 4 along z has length 5, so the
    // factor is 20 and the offset (60, 80), exactly 100 pixels from the press. The offset counts
    // from where the finger went down, so `press` must be the value FingerDown returned.
    Ui().QueuePointerMove(0, press + Vector2{to.x, to.z} * (JOYSTICK_RANGE / length));
    RunFrames(1);
}

Vector2 PlayedIsland::FingerDown() {
    const Vector2 press = Press();
    Ui().QueuePointerDown(0, press);
    RunFrames(1);
    return press;
}

bool PlayedIsland::WalkInto(const SceneObject& target, float maxSeconds) {
    const Vector2 press = FingerDown();
    const float end = Now() + maxSeconds;
    while (Now() < end && !Reaches(target))
        Steer(press, target.GetTransform().Position());
    // Asked again because the last frame before the deadline may have brought the target into
    // reach.
    return Reaches(target);
}

void PlayedIsland::LiftFinger() {
    Ui().QueuePointerUp(0, Press());
    RunFrames(1);
}

LevelContainer& PlayedIsland::Level() const {
    return *LevelManager::instance->level;
}
LevelStarter& PlayedIsland::Pad() const {
    return *Level().levelStarter;
}
bool PlayedIsland::StartWaveFromThePad() {
    if (!WalkInto(Pad().GetSceneObject())) return false;
    LiftFinger();
    // The extra half second leaves room for the countdown to end between frames.
    return RunUntil([&] { return Level().isWaveActive(); }, LevelStarter::TIME_LENGTH + 0.5f);
}

bool PlayedIsland::RunUntil(const std::function<bool()>& done, float maxSeconds) {
    // The condition is tested before the first frame, so one that already holds costs no frame,
    // and once more at the end, so one met in the last frame still counts.
    const float end = Now() + maxSeconds;
    while (!done() && Now() < end)
        RunFrames(1);
    return done();
}

void PlayedIsland::RunSeconds(float seconds) {
    // Whole frames are run, so the time spent can exceed `seconds` by part of a frame.
    const float end = Now() + seconds;
    while (Now() < end)
        RunFrames(1);
}

void PlayedIsland::Tap(const platform::Button& button) {
    const auto* rect = button.GetSceneObject().GetComponent<platform::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const platform::Canvas* canvas = rect->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The rectangle's centre is in canvas units, while pointer events are in screen pixels.
    TapAt(canvas->CanvasToScreen(rect->WorldRect().Center()));
}

void PlayedIsland::TapAt(Vector2 screen) {
    // Both events are queued before the one frame, which therefore sees a complete tap. Pointer 1
    // leaves the walking finger, pointer 0, untouched.
    Ui().QueuePointerDown(1, screen);
    Ui().QueuePointerUp(1, screen);
    RunFrames(1);
}

} // namespace testing_support
