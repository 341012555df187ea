/*
 * Takes one reading of the running scene and sorts it into plain lists, counts and flags. Read()
 * runs one pass per topic; the character's pass also leaves the objects its search touched in
 * `reach`, which the tree and building passes query through InReach. Each pass resets its lists,
 * counts and flags before it looks anything up, so a missing level, character or island yields
 * empty or zero results rather than those of the last reading.
 */
#include "app/SceneReader.h"

#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/waves/Enemy.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "game/waves/MainIsland.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"

using OrvoTemplate::LevelManager;
using platform::SceneObject;
using platform::Transform;

namespace {

// Both tests are needed: a template does not count even while it is active in the hierarchy.
bool Live(const SceneObject& object) {
    return !object.IsTemplate() && object.ActiveInHierarchy();
}

// The walk starts at the parent, so a transform is not under itself. A null parent matches
// nothing, which lets ReadPieces pass a column or flight parent that does not exist.
bool IsUnder(const Transform& transform, const Transform* parent) {
    if (!parent) return false;
    for (const Transform* up = transform.Parent(); up; up = up->Parent())
        if (up == parent) return true;
    return false;
}

// Returns from the first turn of the loop, so with several components the scene's first one wins;
// null when there is none.
template <class T> T* FindAny(platform::Scene& scene) {
    for (T* found : scene.ComponentsOf<T>())
        return found;
    return nullptr;
}

} // namespace

const char* SceneReader::NameOf(BuildingKind kind) {
    switch (kind) {
    case BuildingKind::processing:
        return "processing";
    case BuildingKind::disposal:
        return "disposal";
    case BuildingKind::gun:
        return "gun";
    case BuildingKind::pad:
        return "pad";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// The result points into `buildings`, so it must not be kept past the next Read(), which clears
// and refills that list.
const SceneReader::Building* SceneReader::Find(BuildingKind kind) const {
    for (const Building& building : buildings)
        if (building.kind == kind && building.active) return &building;
    return nullptr;
}

// The test runs upwards from each hit: a collider on a child part puts the whole building in
// reach. With no character `reach` is empty and the answer is false.
bool SceneReader::InReach(const SceneObject& object) const {
    for (const SceneObject* found : reach)
        if (found->GetTransform().IsChildOf(object.GetTransform())) return true;
    return false;
}

void SceneReader::Read() {
    // Has to stay ahead of the tree and building passes. `reach` holds raw pointers, and run later
    // those passes would test against the objects of the previous reading.
    ReadPlayer();
    ReadTrees();
    ReadBuildings();
    ReadPieces();
    ReadWave();
    ReadBridge();
}

void SceneReader::ReadPlayer() {
    const LevelManager* level = LevelManager::instance.Get();
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    hasPlayer = pc != nullptr;
    reach.clear();
    carried = {};
    inFlight = 0;
    maxStack = 0;
    // Read before the check for a character, so the balance is known even without one.
    if (const OrvoTemplate::GameManager* game = OrvoTemplate::GameManager::instance.Get())
        carried[static_cast<size_t>(Slot(Kind::money))] = game->money;
    // `player` is not reset here and keeps its last position, so check hasPlayer before using it.
    if (!pc) return;

    player = pc->GetTransform().Position();
    // The same search the character makes when the finger lifts.
    platform::Physics::OverlapSphere(player, PlayerController::BUILDING_REACH,
                                     platform::LayerMask::GetMask({PlayerController::BUILDING_LAYER}), found);
    // An object with several colliders may be listed more than once; InReach only asks whether one
    // matches.
    for (platform::Collider* collider : found)
        reach.push_back(&collider->GetSceneObject());

    if (const Stacker* stacker = pc->stacker.Get()) {
        maxStack = stacker->maxStack;
        // Money is credited at once and never rides on the back.
        for (const CompoundBase::KindDef& kind : CompoundBase::KINDS)
            if (kind.carried) carried[static_cast<size_t>(Slot(kind.type))] = stacker->GetCount(kind.type);
        // Each direct child of this parent counts as one piece in flight.
        if (const Transform* flight = stacker->globalParent.Get())
            inFlight = static_cast<int>(flight->ChildCount());
    }
}

void SceneReader::ReadTrees() {
    trees.clear();
    // The leading :: picks the game's component; a plain Tree here would mean the nested
    // SceneReader::Tree.
    for (::Tree* tree : platform::Engine::Current().GetScene().ComponentsOf<::Tree>()) {
        SceneObject& object = tree->GetSceneObject();
        const auto* collider = object.GetComponent<platform::Collider>();
        Tree fact;
        fact.object = &object;
        fact.position = object.GetTransform().Position();
        fact.health = tree->health;
        fact.scale = object.GetTransform().LocalScale().x;
        fact.active = Live(object);
        fact.collider = collider && collider->Enabled();
        // Each flag narrows the one before. An active tree with its collider on but health 0 is
        // solid, yet neither choppable nor in reach; with the collider off all three are false.
        fact.solid = fact.active && fact.collider;
        fact.choppable = fact.solid && tree->health > 0;
        fact.inReach = fact.choppable && InReach(object);
        trees.push_back(fact);
    }
}

void SceneReader::ReadBuildings() {
    platform::Scene& scene = platform::Engine::Current().GetScene();
    buildings.clear();
    // An inactive building is never in reach, even if the search touched something under it.
    const auto add = [&](platform::Component& component, BuildingKind kind, bool busy) {
        SceneObject& object = component.GetSceneObject();
        const bool active = Live(object);
        buildings.push_back(
            {&object, kind, object.GetTransform().Position(), active, busy, active && InReach(object)});
    };
    // The order of these loops is the order of the list.
    for (IronBuilding* b : scene.ComponentsOf<IronBuilding>())
        add(*b, BuildingKind::processing, b->IsBusy());
    for (DisposeBuilding* b : scene.ComponentsOf<DisposeBuilding>())
        add(*b, BuildingKind::disposal, b->IsBusy());
    for (GunBuilding* b : scene.ComponentsOf<GunBuilding>())
        add(*b, BuildingKind::gun, false);
    for (LevelStarter* b : scene.ComponentsOf<LevelStarter>())
        add(*b, BuildingKind::pad, false);
}

void SceneReader::ReadPieces() {
    const LevelManager* level = LevelManager::instance.Get();
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    const Stacker* stacker = pc ? pc->stacker.Get() : nullptr;
    const Transform* column = stacker ? stacker->stackParent.Get() : nullptr;
    const Transform* flight = stacker ? stacker->globalParent.Get() : nullptr;
    pieces = {};
    loose.clear();
    for (const CompoundBase* piece : platform::Engine::Current().GetScene().ComponentsOf<CompoundBase>()) {
        const SceneObject& object = piece->GetSceneObject();
        const Transform& transform = object.GetTransform();
        if (IsUnder(transform, column) || IsUnder(transform, flight)) continue;
        // Counted before the checks below, so the total can exceed the loose list. With one wood
        // on the back, one parented to a building and one on the ground, wood counts 2 and `loose`
        // gets 1.
        ++pieces[static_cast<size_t>(Slot(piece->compoundType))];
        // A parent means carried, in flight, or taken by a building.
        if (!Live(object) || transform.Parent()) continue;
        const platform::Vector3 at = transform.Position();
        // A piece at y -0.5 is left out of `loose` but stays in the count above; one at exactly
        // LOST_BELOW is still listed.
        if (at.y < LOST_BELOW) continue;
        loose.push_back({piece->compoundType, at});
    }
}

void SceneReader::ReadWave() {
    enemies.clear();
    hasLevel = false;
    waveActive = false;
    waveIndex = 0;
    waveCount = 0;
    const LevelManager* manager = LevelManager::instance.Get();
    const LevelContainer* level = manager ? manager->level.Get() : nullptr;
    // Without a manager, or with one that has no level set, the scene's first level container
    // stands in.
    if (!level) level = FindAny<LevelContainer>(platform::Engine::Current().GetScene());
    if (!level) return;
    hasLevel = true;
    waveActive = level->isWaveActive();
    waveIndex = level->currentLevel;
    waveCount = static_cast<int>(level->levels.size());
    if (const Transform* spawnParent = level->spawnParent.Get())
        for (size_t i = 0; i < spawnParent->ChildCount(); ++i) {
            // Only direct children carrying the enemy component are listed. Health is not
            // filtered, so an entry may hold 0.
            const Transform& child = *spawnParent->GetChild(i);
            if (const ::Enemy* enemy = child.GetSceneObject().GetComponent<::Enemy>())
                enemies.push_back({child.Position(), enemy->health});
        }
}

void SceneReader::ReadBridge() {
    bridge = {};
    const MainIsland* island = FindAny<MainIsland>(platform::Engine::Current().GetScene());
    const Transform* deck = island ? island->bridge.Get() : nullptr;
    // An island without its deck reads the same as no island: not present, angle 0, collider
    // false.
    if (!deck) return;
    bridge.present = true;
    bridge.angle = deck->EulerAngles().x;
    const SceneObject* blocker = island->bridgeCollider.Get();
    const auto* collider = blocker ? blocker->GetComponent<platform::Collider>() : nullptr;
    // A blocker with no collider component of its own counts as on while it is active; an inactive
    // one is off whatever its collider says.
    bridge.collider = blocker && blocker->ActiveInHierarchy() && (!collider || collider->Enabled());
}
