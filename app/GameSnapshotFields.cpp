/*
 * Writes the player, stack, pieces, trees, buildings, bridge and shop parts of a state snapshot as
 * JSON. Player, stack and shop are looked up in the live scene at each dump, first through the
 * game's managers and then by searching the hierarchy. The other writers print what a shared
 * SceneReader has gathered. Objects keep their keys in a fixed order, and a missing player,
 * stacker or bridge becomes null, so a reader always finds the same shape.
 */
#include "app/GameSnapshotFields.h"

#include "app/SceneReader.h"
#include "app/StateSnapshot.h"
#include "app/UiSnapshotFields.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::SceneObject;
using platform::Transform;

namespace {

// Depth first from each root in creation order: the order the hierarchy shows.
void VisitTree(SceneObject& object, const std::function<void(SceneObject&)>& visit) {
    visit(object);
    const Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.ChildCount(); ++i)
        VisitTree(transform.GetChild(i)->GetSceneObject(), visit);
}

void VisitHierarchy(const std::function<void(SceneObject&)>& visit) {
    // The roots are copied into a local list first, so the walk does not depend on the scene's own
    // container.
    std::vector<SceneObject*> roots;
    platform::Engine::Current().GetScene().RootObjects(roots);
    for (SceneObject* root : roots)
        VisitTree(*root, visit);
}

// Returns the first match in hierarchy order, so the same scene gives the same answer each time,
// or null when no object has a T. The walk cannot be cut short: after a match the remaining
// objects are still visited, just not searched.
template <class T> T* FindFirst() {
    T* found = nullptr;
    VisitHierarchy([&](SceneObject& object) {
        if (!found) found = object.GetComponent<T>();
    });
    return found;
}

// Prefers the player the level manager points to, which is cheap and settles the choice if there
// are several. The search covers scenes with no level manager or with an unset reference.
PlayerController* FindPlayer() {
    if (const LevelManager* level = LevelManager::instance.Get())
        if (PlayerController* pc = level->pc.Get()) return pc;
    return FindFirst<PlayerController>();
}

// Goes through the player first so that the stack reported belongs to the player reported; any
// other stacker serves only when the player has none.
Stacker* FindStacker() {
    if (const PlayerController* pc = FindPlayer())
        if (Stacker* stacker = pc->stacker.Get()) return stacker;
    return FindFirst<Stacker>();
}

const std::string& HandName(const platform::Ref<PlayerHand>& hand) {
    // The function returns a reference, so the empty name for a missing hand must outlive the
    // call; a local string would dangle.
    static const std::string none;
    return hand ? hand->CurrentName() : none;
}

void WritePlayer(JsonWriter& json) {
    const PlayerController* pc = FindPlayer();
    if (!pc) {
        json.Null();
        return;
    }
    const Transform& transform = pc->GetTransform();
    const platform::Vector3 position = transform.Position();
    const platform::Animator* animator = pc->anim();
    // The player's own reference may be unset, so the component on the same object is tried next.
    // If that is missing too, state is written as an empty string.
    if (!animator) animator = pc->GetSceneObject().GetComponent<platform::Animator>();

    json.BeginObject();
    json.Key("position");
    json.Numbers({position.x, position.y, position.z});
    json.Key("rotationY");
    // Brings the angle into (-180, 180], so a turn of 270 degrees is written as -90 and one
    // heading has one spelling.
    json.Number(SignedDegrees(transform.EulerAngles().y));
    json.Key("velocity");
    json.Numbers({pc->velocity.x, pc->velocity.y, pc->velocity.z});
    json.Key("health");
    json.Number(pc->health);
    json.Key("canMove");
    json.Bool(pc->canMove);
    json.Key("aimMode");
    json.Bool(pc->aimMode);
    json.Key("leftWeapon");
    json.String(pc->leftWeapon);
    json.Key("rightWeapon");
    json.String(pc->rightWeapon);
    json.Key("leftHand");
    json.String(HandName(pc->leftHand));
    json.Key("rightHand");
    json.String(HandName(pc->rightHand));
    json.Key("state");
    json.String(animator ? animator->CurrentStateName() : std::string());
    json.EndObject();
}

void WriteStack(JsonWriter& json) {
    const Stacker* stacker = FindStacker();
    if (!stacker) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("pieces");
    json.BeginArray();
    // Without a column the array stays empty but is still written, so the key is never missing.
    if (const Transform* column = stacker->stackParent.Get())
        for (size_t i = 0; i < column->ChildCount(); ++i) {
            const CompoundBase* piece = column->GetChild(i)->GetSceneObject().GetComponent<CompoundBase>();
            // A child that is no piece still gets an entry, "", which keeps index i in the array
            // equal to child i of the column.
            json.String(piece ? CompoundBase::NameOf(piece->compoundType) : "");
        }
    json.EndArray();
    json.Key("inFlight");
    const Transform* flight = stacker->globalParent.Get();
    // Pieces on their way hang under this other parent, so they are counted here and do not appear
    // in the list above. A missing parent counts as 0.
    json.Int(flight ? static_cast<int64_t>(flight->ChildCount()) : 0);
    json.Key("max");
    json.Int(stacker->maxStack);
    json.EndObject();
}

// Writes a key and its value, so it may only be called between BeginObject and EndObject, not
// directly inside an array.
void WritePosition(JsonWriter& json, const platform::Vector3& at) {
    json.Key("position");
    json.Numbers({at.x, at.y, at.z});
}

void WritePieces(JsonWriter& json, const SceneReader& world) {
    json.BeginObject();
    // The keys come from the KINDS table, in its order, so a kind added there appears here by
    // itself. SceneReader::Slot must then yield a valid index into pieces for it.
    for (const CompoundBase::KindDef& kind : CompoundBase::KINDS) {
        json.Key(kind.name);
        json.Int(world.pieces[static_cast<size_t>(SceneReader::Slot(kind.type))]);
    }
    json.Key("loose");
    json.BeginArray();
    for (const SceneReader::Piece& piece : world.loose) {
        json.BeginObject();
        json.Key("kind");
        json.String(CompoundBase::NameOf(piece.kind));
        WritePosition(json, piece.position);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteTrees(JsonWriter& json, const SceneReader& world) {
    json.BeginArray();
    for (const SceneReader::Tree& tree : world.trees) {
        // The object may be gone while the gathered entry remains. The name is then empty, but the
        // entry is still written, so the number and order of trees match what the reader holds.
        const SceneObject* object = tree.object.Get();
        json.BeginObject();
        json.Key("name");
        json.String(object ? object->name : std::string());
        json.Key("health");
        json.Int(tree.health);
        json.Key("active");
        json.Bool(tree.active);
        json.Key("collider");
        json.Bool(tree.collider);
        json.Key("scale");
        json.Number(tree.scale);
        WritePosition(json, tree.position);
        json.EndObject();
    }
    json.EndArray();
}

void WriteBuildings(JsonWriter& json, const SceneReader& world) {
    json.BeginArray();
    for (const SceneReader::Building& building : world.buildings) {
        // As with trees, a building whose object is gone keeps its entry and loses only its name.
        const SceneObject* object = building.object.Get();
        json.BeginObject();
        json.Key("name");
        json.String(object ? object->name : std::string());
        json.Key("kind");
        json.String(SceneReader::NameOf(building.kind));
        json.Key("busy");
        json.Bool(building.busy);
        WritePosition(json, building.position);
        json.EndObject();
    }
    json.EndArray();
}

void WriteBridge(JsonWriter& json, const SceneReader& world) {
    if (!world.bridge.present) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("angle");
    // A raised bridge stored as 285 degrees is written as -75. Adding positive zero turns a
    // negative zero into a plain one and leaves other values alone.
    json.Number(SignedDegrees(world.bridge.angle) + 0.0f); // never -0
    json.Key("collider");
    json.Bool(world.bridge.collider);
    json.EndObject();
}

// Each link from the UI manager to the panel may be missing; the first gap leads to the search
// through the whole hierarchy.
const GunShopPanel* FindShop() {
    if (const UIManager* ui = UIManager::instance.Get())
        if (const GamePanel* game = ui->gamePanel.Get())
            if (const GunShopPanel* shop = game->gunShopPanel.Get()) return shop;
    return FindFirst<GunShopPanel>();
}

// Unlike the player or the stack, a missing shop gives an empty array and not null.
void WriteShop(JsonWriter& json) {
    json.BeginArray();
    if (const GunShopPanel* shop = FindShop())
        for (const GunShopPanel::ItemInfo& info : shop->items) {
            json.BeginObject();
            json.Key("itemNameID");
            // An entry without an item is still written, with an empty name, so the positions
            // match the shop's own list.
            json.String(info.item ? info.item->itemNameID : std::string());
            json.Key("currentUpgrade");
            json.Int(info.currentUpgrade);
            json.Key("remainUpgrades");
            json.BeginArray();
            for (int owed : info.remainUpgrades)
                json.Int(owed);
            json.EndArray();
            json.EndObject();
        }
    json.EndArray();
}

} // namespace

// Call once per snapshot; the fields are added in the order the help text lists them. Each lambda
// holds its own share of world, so the reader lives as long as the fields do. They only read it,
// so it has to be brought up to date elsewhere before a dump.
void AddGameSnapshotFields(StateSnapshot& snapshot, std::shared_ptr<const SceneReader> world) {
    snapshot.AddField("player", &WritePlayer);
    snapshot.AddField("stack", &WriteStack);
    snapshot.AddField("pieces", [world](JsonWriter& json) { WritePieces(json, *world); });
    snapshot.AddField("trees", [world](JsonWriter& json) { WriteTrees(json, *world); });
    snapshot.AddField("buildings", [world](JsonWriter& json) { WriteBuildings(json, *world); });
    snapshot.AddField("bridge", [world](JsonWriter& json) { WriteBridge(json, *world); });
    snapshot.AddField("shop", &WriteShop);
}
