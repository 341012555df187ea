// The authored tutorial chain: the island's own passes the load check, and small broken chains are
// refused with the step at fault and the reason.
#include "tests/support/GameFixture.h"

#include "content/TutorialChain.h"
#include "game/economy/IBuilding.h"
#include "game/flow/LevelManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialBuildingListener.h"
#include "game/tutorial/TutorialButtonPresser.h"
#include "game/tutorial/TutorialDestroyer.h"
#include "game/tutorial/TutorialEnabler.h"
#include "game/tutorial/TutorialEnd.h"
#include "game/tutorial/TutorialGoalSetter.h"
#include "game/tutorial/TutorialObject.h"
#include "game/tutorial/TutorialShowText.h"
#include "game/tutorial/TutorialStackCount.h"
#include "game/tutorial/TutorialTriggerText.h"
#include "game/tutorial/TutorialUpgradePresser.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

using content::CheckTutorialChain;
using platform::SceneObject;

namespace {

// The smallest building there can be: its empty callbacks satisfy the interface, so the object
// counts as a building and nothing happens when a player steps in or out. In the cases below it is
// the live entry that stands beside a null one in the enabler's list.
class Hut : public BuildingBehaviour {
public:
    void OnPlayerEntered(PlayerController&) override {}
    void OnPlayerExited(PlayerController&) override {}
};

// A tiny authored world: two steps in a row, a hut, a plain rock, a shop with one item.
struct Fixture {
    // Plain pointers to objects that live in the scene of the running engine, so an Engine has to
    // exist before a Fixture is built. A case that destroys one of these objects must not use its
    // pointer afterwards.
    TutorialObject* first = nullptr;
    TutorialObject* second = nullptr;
    SceneObject* hut = nullptr;
    SceneObject* rock = nullptr;
    GunShopPanel* shop = nullptr;

    // Builds the sound chain that each case then spoils: Walk shows a text and leads to Finish,
    // and Finish carries the TutorialEnd. A change that makes this chain faulty fails every row at
    // once, at the first assertion of the test.
    Fixture() {
        first = SceneObject::Create("Walk")->AddComponent<TutorialObject>();
        first->GetSceneObject().AddComponent<TutorialShowText>();
        second = SceneObject::Create("Finish", &first->GetTransform())->AddComponent<TutorialObject>();
        second->GetSceneObject().AddComponent<TutorialEnd>();
        // The only link in the chain. The link of `second` stays unset, and that is how a chain
        // ends.
        first->nextTutorial = second;
        hut = SceneObject::Create("Hut");
        hut->AddComponent<Hut>();
        rock = SceneObject::Create("Rock");
        shop = SceneObject::Create("Shop")->AddComponent<GunShopPanel>();
        // One item makes index 0 the last valid one, so an upgradeIdx of 1 is the first that
        // points past the shop.
        shop->items.emplace_back();
    }
    // Adds a fresh action to a step's object and hands it back, so a case can spoil one field in
    // the same expression. Cases that ignore the result rely on the unset fields being the fault.
    template <class T> T& On(TutorialObject* step) { return *step->GetSceneObject().AddComponent<T>(); }
};

// One row of the table: a single way to break the fixture and the refusal it must cause. The name
// becomes the suffix of the test's name, so it has to be unique and made of letters and digits.
struct BadChain {
    const char* name;
    std::function<void(Fixture&)> spoil;
    const char* step;   // the object named in the refusal
    const char* reason; // a part of the reason
};

class TutorialChainCheck : public ::testing::TestWithParam<BadChain> {
protected:
    // Built anew for each row, before the test body creates its Fixture, and destroyed after that
    // Fixture is gone.
    platform::Engine engine;
};

TEST_P(TutorialChainCheck, RefusesTheChainNamingTheStepAndWhy) {
    Fixture f;
    // An empty result means no fault. Checking before the spoiling proves that whatever is
    // reported afterwards comes from this row's change alone.
    ASSERT_FALSE(CheckTutorialChain(f.first, engine.GetScene())) << "the fixture itself is sound";
    GetParam().spoil(f);
    const auto fault = CheckTutorialChain(f.first, engine.GetScene());
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->step, GetParam().step);
    // Only a fragment is compared, so the wording around it may change without touching the table.
    // The step's name above must match exactly.
    EXPECT_NE(fault->reason.find(GetParam().reason), std::string::npos) << fault->reason;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TutorialChainCheck,
    ::testing::Values(
        BadChain{"actionOffAnyStep",
                 [](Fixture&) { SceneObject::Create("Loose")->AddComponent<TutorialEnd>(); }, "Loose",
                 "no step"},
        BadChain{"listenerOnAPlainObject",
                 [](Fixture& f) { f.On<TutorialBuildingListener>(f.first).listenBuilding = f.rock; }, "Walk",
                 "'Rock', which is no building"},
        BadChain{"listenerOnNothing", [](Fixture& f) { f.On<TutorialBuildingListener>(f.second); }, "Finish",
                 "nothing, which is no building"},
        BadChain{"goalSetterWithoutGoal", [](Fixture& f) { f.On<TutorialGoalSetter>(f.second); }, "Finish",
                 "no goal"},
        BadChain{"goalGone",
                 [](Fixture& f) {
                     // Unlike the row before, the goal was set once and then lost. Both must be
                     // refused with the same reason, so the check has to notice a target that no
                     // longer exists. The address is taken first, while the rock is still alive.
                     f.On<TutorialGoalSetter>(f.first).goal = &f.rock->GetTransform();
                     platform::DestroyImmediate(f.rock);
                 },
                 "Walk", "no goal"},
        BadChain{"buttonPresserWithoutButton", [](Fixture& f) { f.On<TutorialButtonPresser>(f.first); },
                 "Walk", "no button"},
        BadChain{"upgradePresserPastTheShop",
                 [](Fixture& f) { f.On<TutorialUpgradePresser>(f.first).upgradeIdx = 1; }, "Walk",
                 "shop item 1"},
        BadChain{"upgradePresserWithoutShop",
                 [](Fixture& f) {
                     // The index keeps its default, which the expected "shop item 0" shows to be
                     // 0. With the fixture's shop that item would exist, so the refusal comes from
                     // the missing shop.
                     f.On<TutorialUpgradePresser>(f.first);
                     platform::DestroyImmediate(&f.shop->GetSceneObject());
                 },
                 "Walk", "shop item 0"},
        BadChain{"enablerListsAGoneObject",
                 [](Fixture& f) {
                     // The live hut comes first, so a check that stopped at the first entry would
                     // miss the null behind it.
                     f.On<TutorialEnabler>(f.first).objs = {f.hut, nullptr};
                 },
                 "Walk", "enabler"},
        BadChain{"destroyerListsAGoneObject",
                 [](Fixture& f) { f.On<TutorialDestroyer>(f.second).objs = {nullptr}; }, "Finish",
                 "destroyer"},
        BadChain{"loopBackToTheStart", [](Fixture& f) { f.second->nextTutorial = f.first; }, "Walk", "loop"},
        BadChain{"stepPointingAtItself", [](Fixture& f) { f.second->nextTutorial = f.second; }, "Finish",
                 "loop"},
        BadChain{"neverMarkedFinished",
                 [](Fixture& f) {
                     // The link is cut before Finish is destroyed, so the chain simply stops at
                     // Walk. The only TutorialEnd goes with Finish, and Walk, now the last step,
                     // is the one named.
                     f.first->nextTutorial = nullptr;
                     platform::DestroyImmediate(&f.second->GetSceneObject());
                 },
                 "Walk", "marks the tutorial finished"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no step at all there is no name to compare, so only the reason is looked at.
TEST(TutorialChainCheckStart, NoFirstStepIsRefused) {
    platform::Engine engine;
    const auto fault = CheckTutorialChain(nullptr, engine.GetScene());
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->reason.find("no first step"), std::string::npos);
}

class IslandTutorialChain : public testing_support::GameFixture {};

TEST_F(IslandTutorialChain, TheIslandsChainPassesItsCheckAndUsesEveryKindOfAction) {
    // Opened before the island starts, so that errors logged while it loads are counted too.
    platform::LogCapture log;
    ASSERT_TRUE(StartIsland());
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    const TutorialObject* first = OrvoTemplate::LevelManager::instance->startTutorial.Get();
    ASSERT_TRUE(first) << "a first run has its tutorial";
    EXPECT_FALSE(CheckTutorialChain(first, engine->GetScene()));

    namespace N = content::TutorialNames;
    const std::vector<std::string> expected = {N::FIRST_STEP, N::CHOP_WOOD, N::PROCESSING, N::GRAB_IRON,
                                               N::GUN_SHOP,   N::BUY_GUN,   N::CLOSE_SHOP, N::WAVE_PAD,
                                               N::END,        N::DONE};
    std::vector<std::string> names;
    std::vector<TutorialComponent*> actions;
    // The limit of 20 lies well above the ten expected steps. A chain that loops therefore ends in
    // a failed comparison of names and not in an endless test.
    for (const TutorialObject* step = first; step && names.size() < 20; step = step->nextTutorial.Get()) {
        names.push_back(step->GetSceneObject().name);
        // The search for kinds below needs the actions of all the steps, so this call has to add
        // to the list on every round.
        step->GetSceneObject().GetComponents(actions);
    }
    EXPECT_EQ(names, expected);
    // typeid compares the exact dynamic type, so a derived action does not count as its base. That
    // is why TutorialComponent in the list below needs an object of just that type.
    auto uses = [&](const std::type_info& kind) {
        for (const TutorialComponent* action : actions)
            if (typeid(*action) == kind) return true;
        return false;
    };
    for (const std::type_info* kind :
         {&typeid(TutorialBuildingListener), &typeid(TutorialButtonPresser), &typeid(TutorialDestroyer),
          &typeid(TutorialEnabler), &typeid(TutorialEnd), &typeid(TutorialGoalSetter),
          &typeid(TutorialShowText), &typeid(TutorialStackCount), &typeid(TutorialUpgradePresser),
          &typeid(TutorialComponent)})
        EXPECT_TRUE(uses(*kind)) << kind->name();
    // Text zones are looked for in the whole scene, since they are not among the kinds expected on
    // the steps.
    EXPECT_FALSE(FindAll<TutorialTriggerText>().empty()) << "text zones on the island";
}

} // namespace
