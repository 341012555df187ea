#include "content/TutorialChain.h"

#include "content/Character.h"
#include "content/Hud.h"
#include "content/Island.h"
#include "content/Layers.h"
#include "content/ShopData.h"
#include "game/economy/IBuilding.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialBuildingListener.h"
#include "game/tutorial/TutorialButtonPresser.h"
#include "game/tutorial/TutorialComponent.h"
#include "game/tutorial/TutorialDestroyer.h"
#include "game/tutorial/TutorialEnabler.h"
#include "game/tutorial/TutorialEnd.h"
#include "game/tutorial/TutorialGoalSetter.h"
#include "game/tutorial/TutorialObject.h"
#include "game/tutorial/TutorialShowText.h"
#include "game/tutorial/TutorialStackCount.h"
#include "game/tutorial/TutorialTriggerText.h"
#include "game/tutorial/TutorialUpgradePresser.h"
#include "game/ui/GamePanel.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Button.h"

#include <limits>
#include <unordered_set>
#include <vector>

namespace content {
namespace {

using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using Kind = CompoundBase::CompoundType;

// Where step texts stand: high on the screen, above the character and the goal marker hovering over
// what it shows, below the HUD's counters.
constexpr Vector2 TEXT_PLACE{0.5f, 0.79f};
// How near the goal arrow leads before it lets go; the building listener then waits for the rest.
constexpr float TREE_NEAR = 1.6f;
constexpr float BUILDING_NEAR = 3.0f;
constexpr float TRAY_NEAR = 1.2f;
constexpr float PAD_NEAR = 1.5f;
constexpr float SETTLED = 0.1f;    // the interface has measured its canvas by then
constexpr float FIRST_LOOK = 3.0f; // the first text stays this long before the next one
constexpr float SHOP_OPENS = 0.6f; // the shop fades in and lays its cards out first
constexpr float LAST_WORDS = 3.0f; // the closing text, before the overlay goes
constexpr int FALLBACK_WOOD = 3;   // without shop data: what the first gun has always cost

SceneObject* Find(const char* nameOrPath) {
    return platform::Engine::Current().GetScene().FindObject(nameOrPath);
}

// The iron the first gun asks for: one wood turns into one iron, so that is the wood to bring.
int WoodForFirstGun() {
    const auto catalog = platform::Resources::Load<ShopCatalog>(SHOP_CATALOG_PATH);
    if (!catalog || catalog->entries.empty() || !catalog->entries[0].item ||
        catalog->entries[0].item->upgrades.empty())
        return FALLBACK_WOOD;
    int iron = 0;
    for (const CompoundBase::CompundInfo& cost : catalog->entries[0].item->upgrades[0].upgradeCompounds)
        if (cost.compoundType == Kind::iron) iron += cost.amount;
    return iron > 0 ? iron : FALLBACK_WOOD;
}

// The tree closest to where the character starts, among those standing on its island.
Transform* NearestTree() {
    SceneObject* trees = Find(IslandNames::TREES);
    if (!trees) return nullptr;
    Transform* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    const Transform& t = trees->GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) {
        Vector3 to = t.GetChild(i)->Position() - CHARACTER_START;
        to.y = 0;
        if (to.SqrMagnitude() < best) {
            best = to.SqrMagnitude();
            nearest = t.GetChild(i);
        }
    }
    return nearest;
}

class Chain {
public:
    explicit Chain(SceneObject& first) : root(first.GetTransform()) { steps.push_back(&Own(first)); }

    // The next step, linked after the last one.
    TutorialObject& Step(const char* name) {
        SceneObject* object = SceneObject::Create(name, &root);
        TutorialObject& step = Own(*object);
        steps.back()->nextTutorial = &step;
        steps.push_back(&step);
        return step;
    }
    TutorialObject& First() const { return *steps.front(); }

    template <class T> static T& Add(TutorialObject& step) {
        return *step.GetSceneObject().AddComponent<T>();
    }
    static TutorialShowText& Text(TutorialObject& step, std::string text) {
        auto& show = Add<TutorialShowText>(step);
        show.tutorialText = std::move(text);
        show.textPos = TEXT_PLACE;
        return show;
    }
    static void Goal(TutorialObject& step, Transform* goal, float near) {
        auto& setter = Add<TutorialGoalSetter>(step);
        setter.goal = goal;
        setter.completeW = TutorialGoalSetter::CompleteWay::Distance;
        setter.dist = near;
    }
    static void Listen(TutorialObject& step, SceneObject* building) {
        Add<TutorialBuildingListener>(step).listenBuilding = building;
    }
    static void Linger(TutorialObject& step, float seconds) { Add<TutorialComponent>(step).delay = seconds; }

private:
    static TutorialObject& Own(SceneObject& object) { return *object.AddComponent<TutorialObject>(); }
    Transform& root;
    std::vector<TutorialObject*> steps;
};

// A text zone: standing in it shows its text, leaving closes the overlay. Only the character meets it.
SceneObject* Zone(Transform& parent, const char* name, Vector3 at, Vector3 size, const char* text) {
    SceneObject* zone = SceneObject::Create(name, &parent);
    zone->GetTransform().SetPosition(at);
    zone->SetLayer(TUTORIAL_ZONE_LAYER);
    auto* box = zone->AddComponent<platform::BoxCollider>();
    box->SetSize(size);
    box->SetCenter({0, size.y / 2, 0});
    box->SetTrigger(true);
    zone->AddComponent<TutorialTriggerText>()->tutorialText = text;
    return zone;
}

} // namespace

TutorialObject* BuildTutorialChain() {
    namespace N = TutorialNames;
    Transform* tree = NearestTree();
    SceneObject* processing = Find(IslandNames::PROCESSING);
    SceneObject* disposal = Find(IslandNames::DISPOSAL);
    SceneObject* gun = Find(IslandNames::GUN);
    SceneObject* pad = Find(IslandNames::WAVE_PAD);
    GamePanel* hud = HudGamePanel();
    GunShopPanel* shop = hud ? hud->gunShopPanel.Get() : nullptr;
    Transform* close = shop ? shop->GetTransform().Find("Window/CloseButton") : nullptr;
    platform::Button* closeButton =
        close ? close->GetSceneObject().GetComponent<platform::Button>() : nullptr;
    Transform* tray = processing ? processing->GetTransform().Find("Output") : nullptr;
    if (!tree || !processing || !disposal || !gun || !pad || !closeButton || !tray) {
        platform::Log::Error("The tutorial is left out: the island lacks a tree, a building, the pad or the "
                             "shop's close button");
        return nullptr;
    }

    // The zones: the bin's explains itself whenever the player stops by, except while the tutorial
    // runs (leaving a zone closes the overlay, and with it the step's own hint); the pad's only while
    // the tutorial leads there (during waves its words would be wrong).
    Transform& zones = SceneObject::Create(N::ZONES)->GetTransform();
    SceneObject* binZone = Zone(zones, N::BIN_ZONE, disposal->GetTransform().Position(), {2.6f, 2, 2.6f},
                                "The bin takes\nwhat you carry");
    SceneObject* padZone = Zone(zones, N::PAD_ZONE, pad->GetTransform().Position(), {2.2f, 2, 2.2f},
                                "Stay on the pad\nto call the enemies");
    padZone->SetActive(false);

    const int wood = WoodForFirstGun();
    Chain chain(*SceneObject::Create(N::FIRST_STEP));
    TutorialObject& first = chain.First();
    // The overlay places text by the canvas size, which the interface learns in its own start, after
    // the level has started this step: the first text waits that moment out.
    Chain::Text(first, "Drag anywhere to run\naround your island").delay = SETTLED;
    Chain::Linger(first, FIRST_LOOK);
    auto& quietBin = Chain::Add<TutorialEnabler>(first);
    quietBin.objs = {binZone};
    quietBin.changeTo = false;

    TutorialObject& chop = chain.Step(N::CHOP_WOOD);
    Chain::Text(chop, "Stop by a tree to chop it.\nBring " + std::to_string(wood) + " wood!");
    Chain::Goal(chop, tree, TREE_NEAR);
    auto& woodCount = Chain::Add<TutorialStackCount>(chop);
    woodCount.checkType = Kind::wood;
    woodCount.check = wood;

    TutorialObject& forge = chain.Step(N::PROCESSING);
    Chain::Text(forge, "Take the wood to the\nworkshop to make iron");
    Chain::Goal(forge, &processing->GetTransform(), BUILDING_NEAR);
    Chain::Listen(forge, processing);

    TutorialObject& iron = chain.Step(N::GRAB_IRON);
    Chain::Text(iron, "Grab your iron\nfrom the tray");
    Chain::Goal(iron, tray, TRAY_NEAR);
    auto& ironCount = Chain::Add<TutorialStackCount>(iron);
    ironCount.checkType = Kind::iron;
    ironCount.check = wood;

    TutorialObject& toShop = chain.Step(N::GUN_SHOP);
    Chain::Text(toShop, "Iron buys guns.\nVisit the gun shop");
    Chain::Goal(toShop, &gun->GetTransform(), BUILDING_NEAR);
    Chain::Listen(toShop, gun);

    TutorialObject& buy = chain.Step(N::BUY_GUN);
    auto& card = Chain::Add<TutorialUpgradePresser>(buy);
    card.upgradeIdx = 0;
    card.tutorialText = "Tap to buy\nyour first gun";
    card.delay = SHOP_OPENS;

    TutorialObject& leave = chain.Step(N::CLOSE_SHOP);
    auto& closer = Chain::Add<TutorialButtonPresser>(leave);
    closer.button = closeButton;
    closer.tutorialText = "Nice!\nNow close the shop";

    TutorialObject& wave = chain.Step(N::WAVE_PAD);
    Chain::Text(wave, "Stand on the pad to\nstart the first wave");
    auto& padText = Chain::Add<TutorialEnabler>(wave);
    padText.objs = {padZone};
    Chain::Goal(wave, &pad->GetTransform(), PAD_NEAR);
    Chain::Listen(wave, pad);

    TutorialObject& end = chain.Step(N::END);
    Chain::Add<TutorialEnd>(end);
    Chain::Add<TutorialDestroyer>(end).objs = {padZone};
    Chain::Add<TutorialEnabler>(end).objs = {binZone};
    Chain::Text(end, "Here they come.\nDefend your island!");
    Chain::Linger(end, LAST_WORDS);

    // Closes the overlay; its one action keeps it a step that can be seen to have run.
    TutorialObject& done = chain.Step(N::DONE);
    done.closeTutorialPanel = true;
    Chain::Add<TutorialComponent>(done);
    return &first;
}

namespace {

std::string Named(const SceneObject* object) {
    return object ? "'" + object->name + "'" : "nothing";
}

std::optional<TutorialFault> CheckStep(const TutorialObject& step, const std::vector<GunShopPanel*>& shops) {
    const SceneObject& object = step.GetSceneObject();
    auto fault = [&](std::string reason) { return TutorialFault{object.name, std::move(reason)}; };

    std::vector<TutorialBuildingListener*> listeners;
    object.GetComponents(listeners);
    for (const TutorialBuildingListener* listener : listeners) {
        const SceneObject* building = listener->listenBuilding.Get();
        if (!building || !building->GetComponent<IBuilding>())
            return fault("its building listener listens to " + Named(building) + ", which is no building");
    }
    std::vector<TutorialGoalSetter*> setters;
    object.GetComponents(setters);
    for (const TutorialGoalSetter* setter : setters)
        if (!setter->goal) return fault("its goal setter has no goal");
    std::vector<TutorialButtonPresser*> pressers;
    object.GetComponents(pressers);
    for (const TutorialButtonPresser* presser : pressers)
        if (!presser->button) return fault("its button presser has no button");
    std::vector<TutorialUpgradePresser*> cards;
    object.GetComponents(cards);
    for (const TutorialUpgradePresser* card : cards) {
        const bool listed = !shops.empty() && card->upgradeIdx >= 0 &&
                            static_cast<size_t>(card->upgradeIdx) < shops.front()->items.size();
        if (!listed)
            return fault("its upgrade presser points at shop item " + std::to_string(card->upgradeIdx) +
                         ", which the gun shop does not list");
    }
    std::vector<TutorialEnabler*> enablers;
    object.GetComponents(enablers);
    for (const TutorialEnabler* enabler : enablers)
        for (const auto& target : enabler->objs)
            if (!target) return fault("its enabler lists an object that is not there");
    std::vector<TutorialDestroyer*> destroyers;
    object.GetComponents(destroyers);
    for (const TutorialDestroyer* destroyer : destroyers)
        for (const auto& target : destroyer->objs)
            if (!target) return fault("its destroyer lists an object that is not there");
    return std::nullopt;
}

} // namespace

std::optional<TutorialFault> CheckTutorialChain(const TutorialObject* first, const platform::Scene& scene) {
    if (!first) return TutorialFault{"", "there is no first step"};
    std::vector<TutorialComponent*> actions;
    std::vector<GunShopPanel*> shops;
    scene.ForEachObject([&](SceneObject& object) {
        object.GetComponents(actions);
        object.GetComponents(shops);
    });
    // An action reports to the step on its own object; elsewhere its end would never be counted.
    for (const TutorialComponent* action : actions)
        if (!action->GetSceneObject().GetComponent<TutorialObject>())
            return TutorialFault{action->GetSceneObject().name,
                                 "it holds a tutorial action but is no step (it has no TutorialObject)"};

    std::unordered_set<const TutorialObject*> seen;
    bool ends = false;
    for (const TutorialObject* step = first; step; step = step->nextTutorial.Get()) {
        if (!seen.insert(step).second)
            return TutorialFault{step->GetSceneObject().name, "the chain comes back to it: a loop"};
        if (auto fault = CheckStep(*step, shops)) return fault;
        ends = ends || step->GetSceneObject().GetComponent<TutorialEnd>();
    }
    // Without the end mark the tutorial never counts as finished, and every start wipes the saves.
    if (!ends)
        return TutorialFault{first->GetSceneObject().name,
                             "no step of the chain marks the tutorial finished"};
    return std::nullopt;
}

} // namespace content
