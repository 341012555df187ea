/*
 * Builds the scene that the economy tests share and gives them the means to drive it and read it
 * back. SetUp makes the templates first, then the managers, HUD, carrier and effects in one batch,
 * and runs one frame before the test body. Tests feed pieces in with Spawn and Carry, let time
 * pass with Seconds, and compare the column, the saved text and the counter. These do not change
 * together: the counter rises when a piece is accepted, while the column and the save follow when
 * it lands.
 */
#pragma once
// A small island for the economy: the managers, a HUD with the money label, the carried-resource counter
// and a hidden gun shop, the three piece templates, five played-on-request effects, and a carrier: a
// kinematic body at (2, 0, 3) with a pick-up trigger and the column on its back. The player's own
// component stands at the carrier's place, with the carrier's stack as its `stacker`, and no body of its
// own, so its movement plays no part here.
#include "tests/support/GameFixture.h"
#include "tests/support/MathExpect.h"

#include "game/economy/CompoundBase.h"
#include "game/economy/CompoundChecker.h"
#include "game/economy/CompoundMagnet.h"
#include "game/economy/Stacker.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/services/ParticleManager.h"
#include "game/services/TimerManager.h"
#include "game/shop/CompoundHolder.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace economytest {

using Kind = CompoundBase::CompoundType;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Used both to create the templates and to load them, so the two cannot disagree; wood gives
// "compounds/wood".
inline std::string PiecePath(Kind kind) {
    return "compounds/" + std::string(CompoundBase::NameOf(kind));
}

class EconomyFixture : public testing_support::GameFixture {
protected:
    static constexpr int EFFECTS = 5;
    static inline const Vector3 CARRIER_AT{2, 0, 3};

    void SetUp() override {
        // Goes first, because the store and the engine used by the following lines come from the
        // base fixture.
        GameFixture::SetUp();
        store->SetInt("tutorial", 1); // a finished tutorial keeps the store as the test wrote it
        BuildTemplates();
        // Many links are filled in only after their component was added, such as the stacker's
        // parents or the level's player, so the batch is closed when all of them are in place.
        engine->GetScene().BeginBatch();
        // Comes before BuildCarrier, which writes the player into the level made here.
        BuildManagers();
        BuildHud();
        BuildCarrier();
        BuildEffects();
        engine->GetScene().EndBatch();
        RunFrames(1);
    }

    static void BuildTemplates() {
        for (Kind kind : {Kind::money, Kind::wood, Kind::iron}) {
            SceneObject* piece =
                platform::Resources::CreateTemplate(PiecePath(kind), CompoundBase::NameOf(kind));
            // Only money gets the magnet. It is a CompoundBase as well, so the kind can be set the
            // same way for all three templates.
            CompoundBase* base = kind == Kind::money ? piece->AddComponent<CompoundMagnet>()
                                                     : piece->AddComponent<CompoundBase>();
            // Set on the template, so that every copy made by Spawn already knows its kind.
            base->compoundType = kind;
            piece->AddComponent<platform::Rigidbody>();
            // The edge of 0.3 equals the stack distance set in BuildCarrier, so neighbouring
            // pieces in the column touch without overlapping.
            piece->AddComponent<platform::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
        }
        // The counter's holder: an icon and a number.
        SceneObject* holder = platform::Resources::CreateTemplate(StackerPanel::HOLDER_TEMPLATE, "Holder");
        platform::RectTransform::Ensure(*holder);
        holder->AddComponent<platform::Image>();
        SceneObject* icon = SceneObject::Create("Icon", &holder->GetTransform());
        icon->AddComponent<platform::Image>();
        SceneObject* label = SceneObject::Create("Counter", &holder->GetTransform());
        holder->AddComponent<CompoundHolder>()->counter = label->AddComponent<platform::Text>();
    }

    void BuildManagers() {
        SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
        game = SceneObject::Create("GameManager")->AddComponent<OrvoTemplate::GameManager>();
        SceneObject* levelObject = SceneObject::Create("Level");
        level = levelObject->AddComponent<OrvoTemplate::LevelManager>();
        island = SceneObject::Create("Island")->AddComponent<LevelContainer>();
        // The gun building's wave check depends on this island's spawn parent, which is left unset
        // here and supplied by the test that needs it.
        level->level = island;
        timers = SceneObject::Create("Timers")->AddComponent<TimerManager>();
    }

    static SceneObject* UiObject(const char* name, Transform* parent) {
        SceneObject* object = SceneObject::Create(name, parent);
        platform::RectTransform::Ensure(*object);
        return object;
    }

    void BuildHud() {
        SceneObject* canvas = UiObject("Canvas", nullptr);
        canvas->AddComponent<platform::Canvas>();
        ui = canvas->AddComponent<OrvoTemplate::UIManager>();
        SceneObject* gameObject = UiObject("GamePanel", &canvas->GetTransform());
        gameObject->AddComponent<platform::CanvasGroup>();
        gamePanel = gameObject->AddComponent<GamePanel>();
        ui->gamePanel = gamePanel;

        SceneObject* coin = UiObject("Coin", &gameObject->GetTransform());
        UiObject("Icon", &coin->GetTransform());
        SceneObject* labelHolder = UiObject("Amount", &coin->GetTransform());
        // No field hands this label to the panel, which is given only the Coin rectangle above it,
        // so take care when changing the nesting or the order of these children.
        moneyLabel = UiObject("Label", &labelHolder->GetTransform())->AddComponent<platform::Text>();
        gamePanel->coinPanelRect = coin->GetComponent<platform::RectTransform>();

        SceneObject* counterObject = UiObject("StackerPanel", &gameObject->GetTransform());
        counterObject->AddComponent<platform::CanvasGroup>();
        counter = counterObject->AddComponent<StackerPanel>();
        gamePanel->stackerPanel = counter;

        SceneObject* shopObject = UiObject("GunShop", &gameObject->GetTransform());
        shopObject->AddComponent<platform::CanvasGroup>()->alpha = 0;
        shop = shopObject->AddComponent<GunShopPanel>();
        // Inactive and with alpha 0: a test can then see the opening and the fade as two separate
        // changes.
        shopObject->SetActive(false);
        gamePanel->gunShopPanel = shop;
    }

    void BuildCarrier() {
        SceneObject* carrier = SceneObject::Create("Carrier");
        carrier->GetTransform().SetPosition(CARRIER_AT);
        // Kinematic, so the carrier does not fall and its pick-up stays at a known place.
        carrier->AddComponent<platform::Rigidbody>()->SetKinematic(true);
        SceneObject* pickup = SceneObject::Create("Pickup", &carrier->GetTransform());
        auto* trigger = pickup->AddComponent<platform::SphereCollider>();
        trigger->SetRadius(1);
        trigger->SetTrigger(true);
        checker = pickup->AddComponent<CompoundChecker>();
        column = &SceneObject::Create("Back", &carrier->GetTransform())->GetTransform();
        // With the carrier at (2, 0, 3) the column's foot is at (2, 1, 2.5) in the world.
        column->SetLocalPosition({0, 1, -0.5f});
        // At the scene root, apart from the carrier: a flying piece has this as its parent, which
        // is how tests tell it from a landed or a loose one.
        flight = &SceneObject::Create("StackFlight")->GetTransform();
        stacker = carrier->AddComponent<Stacker>();
        stacker->compoundChecker = checker;
        stacker->stackParent = column;
        stacker->globalParent = flight;
        // The capacity test fills exactly this many places, nine landed and one flying, so the two
        // numbers have to change together.
        stacker->maxStack = 10;
        stacker->distBetweenStacks = 0.3f;

        // An object separate from the carrier, so a test can move the player without moving the
        // pick-up.
        SceneObject* player = SceneObject::Create("Player");
        player->GetTransform().SetPosition(CARRIER_AT);
        pc = player->AddComponent<PlayerController>();
        pc->stacker = stacker;
        level->pc = pc;
    }

    void BuildEffects() {
        particles = SceneObject::Create("Particles")->AddComponent<ParticleManager>();
        Transform* effects = &SceneObject::Create("Effects")->GetTransform();
        for (int i = 0; i < EFFECTS; ++i) {
            auto* system = SceneObject::Create("Effect" + std::to_string(i), effects)
                               ->AddComponent<platform::ParticleSystem>();
            system->looping = false;
            // With looping and play on awake both off, an effect that is playing must have been
            // asked for.
            system->playOnAwake = false;
            system->duration = 1; // still playing when a test looks
            particles->particless.push_back({});
            particles->particless.back().particleName = "Effect" + std::to_string(i);
            particles->particless.back().particle = system;
        }
    }

    // A loose piece of the kind, as a creator drops it.
    static SceneObject* Spawn(Kind kind, Vector3 at) {
        // The kind must have a template from BuildTemplates, as the result is used without a null
        // check.
        const SceneObject* original = platform::Resources::Load(PiecePath(kind));
        return platform::Instantiate(*original, at, platform::Quaternion::Identity());
    }

    // Puts pieces on the column through the stack's own path: each accepted at its slot, landed at once.
    void Carry(const std::vector<Kind>& kinds) {
        for (Kind kind : kinds) {
            // Accepted pieces stay in flight until the frame below, so both parents are counted:
            // on an empty column the third piece sees none landed and two flying, and is placed at
            // slot 2.
            const int next = static_cast<int>(column->ChildCount() + flight->ChildCount());
            stacker->AddToTheStack(*Spawn(kind, stacker->SlotPosition(next)));
        }
        // One frame lands them all, since each already stands at its slot. Pieces beyond maxStack
        // would be refused and stay loose.
        RunFrames(1);
    }

    // Kinds on the column, bottom first.
    std::vector<Kind> Column() const {
        std::vector<Kind> kinds;
        // Expects a CompoundBase on every child of the column; any other object put there would be
        // a null access.
        for (size_t c = 0; c < column->ChildCount(); ++c)
            kinds.push_back(column->GetChild(c)->GetSceneObject().GetComponent<CompoundBase>()->compoundType);
        return kinds;
    }

    // Loose pieces of a kind lying in the world (at the scene root, not carried, not leaving).
    std::vector<SceneObject*> Loose(Kind kind) const {
        std::vector<SceneObject*> found;
        for (CompoundBase* piece : FindAll<CompoundBase>()) {
            SceneObject& object = piece->GetSceneObject();
            // Having no parent excludes pieces that are flying, carried or held by a building, and
            // the last test excludes those already destroyed but still found by the search.
            if (piece->compoundType == kind && !object.GetTransform().Parent() && !object.IsDestroyed())
                found.push_back(&object);
        }
        return found;
    }

    // The fallback text keeps a key that was never written apart from an empty column that was
    // saved.
    std::string Saved() const { return store->GetString(Stacker::STACK_SAVE, "<none>"); }

    // What the carried-resource counter shows for a kind ("" while its holder is hidden).
    std::string Shown(Kind kind) const {
        // The kind's number is the child index, wood 0 and iron 1, so the holders must stay in
        // that order. Money is -1 and has no holder to ask for.
        const Transform* holder = counter->GetTransform().GetChild(static_cast<size_t>(kind));
        if (!holder || !holder->GetSceneObject().ActiveSelf()) return "";
        return holder->GetSceneObject().GetComponent<CompoundHolder>()->counter->text;
    }

    // The instance of an effect that its first play of a frame uses.
    platform::ParticleSystem& Effect(int index) const {
        // BuildEffects fills in only the name and the source system, so the instance list must
        // have been filled by the manager before this is called.
        return *particles->particless[index].particles[0].Get();
    }

    // Adding a half rounds to the nearest frame; plain truncation could lose one when the division
    // comes out just below a whole number. A wait shorter than half a frame runs none.
    void Seconds(float seconds) { RunFrames(static_cast<int>(seconds / FRAME + 0.5f)); }

    // These pointers own nothing: they refer to scene objects and hold only while those objects
    // exist.
    OrvoTemplate::GameManager* game = nullptr;
    OrvoTemplate::LevelManager* level = nullptr;
    LevelContainer* island = nullptr;
    TimerManager* timers = nullptr;
    OrvoTemplate::UIManager* ui = nullptr;
    GamePanel* gamePanel = nullptr;
    platform::Text* moneyLabel = nullptr;
    StackerPanel* counter = nullptr;
    GunShopPanel* shop = nullptr;
    CompoundChecker* checker = nullptr;
    Stacker* stacker = nullptr;
    Transform* column = nullptr;
    Transform* flight = nullptr;
    PlayerController* pc = nullptr;
    ParticleManager* particles = nullptr;
};

} // namespace economytest
