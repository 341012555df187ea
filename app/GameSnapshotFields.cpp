#include "app/GameSnapshotFields.h"

#include "app/StateSnapshot.h"
#include "app/UiSnapshotFields.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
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
#include "platform/physics/Collider.h"

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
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
    std::vector<SceneObject*> roots;
    platform::Engine::Current().GetScene().RootObjects(roots);
    for (SceneObject* root : roots)
        VisitTree(*root, visit);
}

template <class T> T* FindFirst() {
    T* found = nullptr;
    VisitHierarchy([&](SceneObject& object) {
        if (!found) found = object.GetComponent<T>();
    });
    return found;
}

bool IsUnder(const Transform& transform, const Transform* parent) {
    if (!parent) return false;
    for (const Transform* up = transform.Parent(); up; up = up->Parent())
        if (up == parent) return true;
    return false;
}

PlayerController* FindPlayer() {
    if (const LevelManager* level = LevelManager::instance.Get())
        if (PlayerController* pc = level->pc.Get()) return pc;
    return FindFirst<PlayerController>();
}

Stacker* FindStacker() {
    if (const PlayerController* pc = FindPlayer())
        if (Stacker* stacker = pc->stacker.Get()) return stacker;
    return FindFirst<Stacker>();
}

const std::string& HandName(const platform::Ref<PlayerHand>& hand) {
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
    if (!animator) animator = pc->GetSceneObject().GetComponent<platform::Animator>();

    json.BeginObject();
    json.Key("position");
    json.Numbers({position.x, position.y, position.z});
    json.Key("rotationY");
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
    if (const Transform* column = stacker->stackParent.Get())
        for (size_t i = 0; i < column->ChildCount(); ++i) {
            const CompoundBase* piece = column->GetChild(i)->GetSceneObject().GetComponent<CompoundBase>();
            json.String(piece ? CompoundBase::NameOf(piece->compoundType) : "");
        }
    json.EndArray();
    json.Key("inFlight");
    const Transform* flight = stacker->globalParent.Get();
    json.Int(flight ? static_cast<int64_t>(flight->ChildCount()) : 0);
    json.Key("max");
    json.Int(stacker->maxStack);
    json.EndObject();
}

void WritePieces(JsonWriter& json) {
    using Kind = CompoundBase::CompoundType;
    const Stacker* stacker = FindStacker();
    const Transform* column = stacker ? stacker->stackParent.Get() : nullptr;
    const Transform* flight = stacker ? stacker->globalParent.Get() : nullptr;
    std::array<std::pair<Kind, int64_t>, CompoundBase::KINDS.size()> counts{};
    for (size_t k = 0; k < counts.size(); ++k)
        counts[k] = {CompoundBase::KINDS[k].type, 0};
    platform::Engine::Current().GetScene().ForEachObject([&](SceneObject& object) {
        const CompoundBase* piece = object.GetComponent<CompoundBase>();
        if (!piece) return;
        const Transform& transform = object.GetTransform();
        if (IsUnder(transform, column) || IsUnder(transform, flight)) return;
        for (auto& [kind, count] : counts)
            if (kind == piece->compoundType) ++count;
    });
    json.BeginObject();
    for (const auto& [kind, count] : counts) {
        json.Key(CompoundBase::NameOf(kind));
        json.Int(count);
    }
    json.EndObject();
}

void WriteTrees(JsonWriter& json) {
    json.BeginArray();
    VisitHierarchy([&](SceneObject& object) {
        const Tree* tree = object.GetComponent<Tree>();
        if (!tree) return;
        const platform::Collider* collider = object.GetComponent<platform::Collider>();
        json.BeginObject();
        json.Key("name");
        json.String(object.name);
        json.Key("health");
        json.Int(tree->health);
        json.Key("active");
        json.Bool(object.ActiveInHierarchy());
        json.Key("collider");
        json.Bool(collider && collider->Enabled());
        json.Key("scale");
        json.Number(object.GetTransform().LocalScale().x);
        json.EndObject();
    });
    json.EndArray();
}

void WriteBuilding(JsonWriter& json, const SceneObject& object, const char* kind, bool busy) {
    json.BeginObject();
    json.Key("name");
    json.String(object.name);
    json.Key("kind");
    json.String(kind);
    json.Key("busy");
    json.Bool(busy);
    json.EndObject();
}

void WriteBuildings(JsonWriter& json) {
    json.BeginArray();
    VisitHierarchy([&](SceneObject& object) {
        if (const auto* processing = object.GetComponent<IronBuilding>())
            WriteBuilding(json, object, "processing", processing->IsBusy());
        if (const auto* disposal = object.GetComponent<DisposeBuilding>())
            WriteBuilding(json, object, "disposal", disposal->IsBusy());
        if (object.GetComponent<GunBuilding>()) WriteBuilding(json, object, "gun", false);
    });
    json.EndArray();
}

const GunShopPanel* FindShop() {
    if (const UIManager* ui = UIManager::instance.Get())
        if (const GamePanel* game = ui->gamePanel.Get())
            if (const GunShopPanel* shop = game->gunShopPanel.Get()) return shop;
    return FindFirst<GunShopPanel>();
}

void WriteShop(JsonWriter& json) {
    json.BeginArray();
    if (const GunShopPanel* shop = FindShop())
        for (const GunShopPanel::ItemInfo& info : shop->items) {
            json.BeginObject();
            json.Key("itemNameID");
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

void AddGameSnapshotFields(StateSnapshot& snapshot) {
    snapshot.AddField("player", &WritePlayer);
    snapshot.AddField("stack", &WriteStack);
    snapshot.AddField("pieces", &WritePieces);
    snapshot.AddField("trees", &WriteTrees);
    snapshot.AddField("buildings", &WriteBuildings);
    snapshot.AddField("shop", &WriteShop);
}
