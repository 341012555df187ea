// Tutorial steps played on the real island as a returning player (the island's own first step is
// removed at start, so only the steps a test builds run): how a step starts its actions and hands over
// to the next, what each action shows and waits for, and what the player sees while it runs.
#include "tests/support/MathExpect.h"
#include "tests/support/PlayedIsland.h"

#include "game/economy/GunBuilding.h"
#include "game/economy/Stacker.h"
#include "game/flow/DataManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialBuildingListener.h"
#include "game/tutorial/TutorialButtonPresser.h"
#include "game/tutorial/TutorialDestroyer.h"
#include "game/tutorial/TutorialEnabler.h"
#include "game/tutorial/TutorialEnd.h"
#include "game/tutorial/TutorialGoalSetter.h"
#include "game/tutorial/TutorialObject.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/tutorial/TutorialShowText.h"
#include "game/tutorial/TutorialStackCount.h"
#include "game/tutorial/TutorialTriggerText.h"
#include "game/tutorial/TutorialUpgradePresser.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::UIManager;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using testing_support::Near;
using Kind = CompoundBase::CompoundType;
using Way = TutorialGoalSetter::CompleteWay;

// Builds small tutorial chains on a running island and checks when each step ends and what it
// leaves on the screen. A step starts the actions on its own object, counts those that finish and
// starts the next step once the counts match. Actions that wait for nothing finish within that
// same call, while others wait for a frame, a timer tick or a callback from a button or building.
// A marker step at the end of a chain switches on an object, which shows how far the chain has
// got. Hints share one overlay and goals share one arrow, so steps take these over from each
// other.
class TutorialStepsTest : public testing_support::PlayedIsland {
protected:
    void SetUp() override {
        PlayedIsland::SetUp();
        // The saved stack puts two wood and one iron on the player's back, which the stack count
        // test depends on.
        ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "0,0,1"}}));
        // A fatal failure in SetUp keeps the test body from running, so the helpers below can
        // dereference the manager and its overlay without checks of their own.
        ASSERT_TRUE(UIManager::instance && UIManager::instance->tutorialPanel);
    }

    TutorialPanel& Overlay() const { return *UIManager::instance->tutorialPanel; }
    float OverlayAlpha() const { return Overlay().group()->alpha; }
    std::string ShownText() const { return Overlay().instruction->text; }
    Vector2 HandPoint() const { return Overlay().hand->GetRectTransform()->WorldPosition(); }
    Vector2 TextPoint() const { return Overlay().instruction->GetRectTransform()->WorldPosition(); }
    Vector2 CanvasSize() const { return UIManager::instance->canvasSize; }
    WarningPanel& Warnings() const { return *UIManager::instance->gamePanel->warningPanel; }

    // A step with no actions yet; the test adds them.
    static TutorialObject& NewStep(const char* name) {
        return *SceneObject::Create(name)->AddComponent<TutorialObject>();
    }
    template <class T> static T& Add(TutorialObject& step) {
        // An action must sit on the object of its step, because that is where it looks for the
        // TutorialObject it reports to. On another object it has no step to end.
        return *step.GetSceneObject().AddComponent<T>();
    }
    // An inactive object and a step that switches it on: it shows when the chain has got that far.
    TutorialObject& MarkerStep(Ref<SceneObject>& marker) {
        SceneObject* object = SceneObject::Create("Marker");
        object->SetActive(false);
        // The caller keeps a Ref, which turns false when the object is destroyed, so Shows can be
        // asked at any time without a dangling pointer.
        marker = object;
        TutorialObject& step = NewStep("MarkerStep");
        // The enabler waits for nothing, so the marker shows in the same call in which the step
        // before it ends. The tests can therefore tell ending at once from ending a frame later.
        Add<TutorialEnabler>(step).objs = {object};
        return step;
    }
    static bool Shows(const Ref<SceneObject>& marker) { return marker && marker->ActiveSelf(); }

    // A button on the HUD canvas whose pivot sits on its corner, away from its middle.
    platform::Button& NewButton(Vector2 at) {
        platform::Transform& canvas = UIManager::instance->GetTransform();
        SceneObject* object = SceneObject::Create("TutorialTestButton", &canvas);
        platform::RectTransform& rect = platform::RectTransform::Ensure(*object);
        // With the pivot at the lower left, the middle of the 300 x 150 button is 150 to the right
        // and 75 up. A hand on the pivot would fail the comparison with Middle.
        rect.pivot = {0, 0};
        rect.SetSizeDelta({300, 150});
        rect.SetAnchoredPosition(at);
        object->AddComponent<platform::Image>();
        return *object->AddComponent<platform::Button>();
    }
    static Vector2 Middle(const platform::Button& button) {
        return button.GetSceneObject().GetComponent<platform::RectTransform>()->WorldRect().Center();
    }
};

TEST_F(TutorialStepsTest, ImmediateStepsRunTheWholeChainInsideOneCall) {
    SceneObject* shown = SceneObject::Create("Shown");
    shown->SetActive(false);
    Ref<SceneObject> removed = SceneObject::Create("Removed");
    TutorialObject& first = NewStep("First");
    Add<TutorialEnabler>(first).objs = {shown};
    Add<TutorialDestroyer>(first).objs = {removed};
    TutorialShowText& text = Add<TutorialShowText>(first);
    text.tutorialText = "Read me";
    text.textPos = {0.5f, 0.6f};
    Add<TutorialComponent>(first); // a bare action waits for nothing without a delay
    // No action will ever report back to this step, so it has to hand over by itself when it
    // starts; waiting for a first completion would stop the chain here.
    TutorialObject& empty = NewStep("Empty");
    TutorialObject& last = NewStep("Last");
    Add<TutorialEnd>(last);
    Ref<SceneObject> marker;
    first.nextTutorial = &empty;
    empty.nextTutorial = &last;
    last.nextTutorial = &MarkerStep(marker);
    ASSERT_NE(platform::Prefs::GetInt("tutorial", 0), 0) << "a returning player";
    // A returning player already has the flag set. It is cleared by hand, so that the 1 found
    // afterwards can only come from the TutorialEnd action.
    platform::Prefs::SetInt("tutorial", 0);

    first.StartTutorial();
    EXPECT_TRUE(Shows(marker)) << "the end of the chain ran inside the first step's start";
    // The enabler, the destroyer, the text and the bare action make four. The next step may start
    // only when the completed count has caught up with this total.
    EXPECT_EQ(first.totalTutorial, 4);
    EXPECT_EQ(first.completedTutorial, 4);
    EXPECT_TRUE(shown->ActiveSelf());
    EXPECT_EQ(platform::Prefs::GetInt("tutorial", 0), 1) << "marked completed";
    EXPECT_EQ(ShownText(), "READ ME");
    EXPECT_TRUE(Near(TextPoint(), Vector2::Scale({0.5f, 0.6f}, CanvasSize()), 1e-2f));
    EXPECT_LT(HandPoint().y, 0) << "a text-only hint: the hand is below the screen";
    EXPECT_TRUE(removed) << "destruction waits for the end of the frame";
    // The object goes at the end of this frame. The Ref makes that visible, where a plain pointer
    // would be left dangling.
    RunFrames(1);
    EXPECT_FALSE(removed);
    RunFrames(30);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1) << "the text stays on screen";
    EXPECT_FALSE(first.GetSceneObject().GetComponent<TutorialComponent>()->Enabled())
        << "finished actions stay switched off";
}

TEST_F(TutorialStepsTest, ADelayHoldsTheStepUntilTheFirstTimerTickAfterIt) {
    struct Case {
        float delay;
        int earliestTick, latestTick; // physics steps after the start when the next step shows
    };
    // 2 s are 100 steps of 0.02 s; the timer fires once less than nothing is left.
    const Case cases[] = {{2, 100, 101}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TutorialObject& step = NewStep("Wait");
        Add<TutorialComponent>(step).delay = c.delay;
        Ref<SceneObject> marker;
        step.nextTutorial = &MarkerStep(marker);
        step.StartTutorial();
        int ticks = 0;
        // The limit of 200 ticks keeps a step that never ends from hanging the test; the count
        // then fails the upper bound. With no delay the marker already shows before the loop, so
        // the body never runs and the count stays 0.
        while (!Shows(marker) && ticks < 200) {
            RunPhysicsSteps(1);
            ++ticks;
        }
        // After 100 steps of 0.02 s the rest of a 2 s delay is zero up to rounding. It may fall
        // just below zero on tick 100 or only on tick 101, so both are accepted.
        EXPECT_GE(ticks, c.earliestTick);
        EXPECT_LE(ticks, c.latestTick);
        EXPECT_EQ(step.completedTutorial, 1);
    }
}

TEST_F(TutorialStepsTest, TheEnablerSetsOnlyTheObjectsOwnFlags) {
    struct Case {
        const char* name;
        bool changeTo;
        bool ownActive;
        bool parentActive;
        bool activeInHierarchy; // afterwards, with the parent as it was
    };
    const Case cases[] = {
        {"switches off an active one", false, true, true, false},
        {"leaves an inactive one off", false, false, true, false},
        {"switches off one hidden by its parent", false, true, false, false},
        {"switches on an inactive one", true, false, true, true},
        {"never switches on the parent", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = SceneObject::Create("Parent");
        SceneObject* object = SceneObject::Create("Object", &parent->GetTransform());
        // The object's own flag is set before its parent is switched off, so the two can differ.
        // An object hidden by its parent still has its own flag on, and the action must clear it,
        // or the object would reappear with the parent.
        object->SetActive(c.ownActive);
        parent->SetActive(c.parentActive);
        TutorialObject& step = NewStep("Enable");
        TutorialEnabler& enabler = Add<TutorialEnabler>(step);
        enabler.objs = {object};
        enabler.changeTo = c.changeTo;
        step.StartTutorial();
        EXPECT_EQ(object->ActiveSelf(), c.changeTo);
        EXPECT_EQ(parent->ActiveSelf(), c.parentActive);
        // Visible only when both flags are on. Turning the object on under an inactive parent
        // therefore leaves it hidden, while its own flag still has to match changeTo.
        EXPECT_EQ(object->ActiveInHierarchy(), c.activeInHierarchy);
        EXPECT_EQ(step.completedTutorial, 1);
    }
}

TEST_F(TutorialStepsTest, AGoalPointsTheArrowAndEndsOnItsCheckInAFrameNeverInItsStart) {
    struct Case {
        const char* name;
        Way way;
        std::function<void(SceneObject& goal)> before; // what stands before the start
        std::function<void(SceneObject& goal)> fulfil; // what the check waits for; none: already met
    };
    PlayerController& pc = Pc();
    // Returns a function that places the goal when it is called, not when the table is built. The
    // offset is copied into it and the player's position is read at the call, so it stays relative
    // to where the player stands then.
    const auto placeNear = [&pc](Vector3 offset) {
        return [&pc, offset](SceneObject& goal) {
            goal.GetTransform().SetPosition(pc.GetTransform().Position() + offset);
        };
    };
    // The limit is 2. The offset 1.5 is within it and 2.5 is not, while (1.2, 0, 1.2) is about
    // 1.70 away and counts as near although its components add up to 2.4. The other two cases
    // first bring about something similar that must not count: a parent switched off, and a goal
    // switched off but not destroyed.
    const Case cases[] = {
        {"the player is already there", Way::Distance, placeNear({0, 1.5f, 0}), nullptr},
        {"the player comes near", Way::Distance, placeNear({0, 2.5f, 0}), placeNear({1.2f, 0, 1.2f})},
        {"the goal is switched off, not just its parent", Way::ActiveSelf,
         [](SceneObject& goal) { goal.GetTransform().Parent()->GetSceneObject().SetActive(false); },
         [](SceneObject& goal) { goal.SetActive(false); }},
        {"the goal is destroyed", Way::Destroy, [](SceneObject& goal) { goal.SetActive(false); },
         [](SceneObject& goal) { platform::DestroyImmediate(&goal); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* holder = SceneObject::Create("GoalHolder");
        SceneObject* goal = SceneObject::Create("Goal", &holder->GetTransform());
        // Far from the player by default, about 28 units, so a case that does not place its goal
        // cannot end by distance.
        goal->GetTransform().SetPosition(pc.GetTransform().Position() + Vector3{20, 0, 20});
        TutorialObject& step = NewStep("Goal");
        TutorialGoalSetter& setter = Add<TutorialGoalSetter>(step);
        setter.goal = &goal->GetTransform();
        setter.completeW = c.way;
        setter.dist = 2; // in 3D: 2.5 above the player is too far
        setter.checkStatus = false;
        Ref<SceneObject> marker;
        step.nextTutorial = &MarkerStep(marker);

        c.before(*goal);
        step.StartTutorial();
        // The arrow is set within the start call, even when the player already stands at the goal;
        // the check that ends the step comes later.
        EXPECT_EQ(Warnings().goal.Get(), &goal->GetTransform()) << "the arrow points at the goal";
        EXPECT_FALSE(Shows(marker)) << "never within its start";
        if (c.fulfil) {
            RunFrames(10);
            EXPECT_FALSE(Shows(marker));
            c.fulfil(*goal);
            EXPECT_FALSE(Shows(marker)) << "only the frame's check ends it";
        }
        RunFrames(1);
        EXPECT_TRUE(Shows(marker));
        EXPECT_FALSE(Warnings().goal) << "the arrow is put away";
        EXPECT_FALSE(setter.Enabled());
        // The condition still holds in these frames. The count stays at 1 only because the setter
        // switched itself off when it finished.
        RunFrames(3);
        EXPECT_EQ(step.completedTutorial, 1) << "it ends once";
        // Also takes away a goal that is still alive under the holder, so the next case starts
        // without leftovers.
        platform::Destroy(holder);
        RunFrames(1);
    }
}

TEST_F(TutorialStepsTest, AGoalReachedHandsTheArrowToTheNextStepsGoal) {
    SceneObject* here = SceneObject::Create("Here");
    here->GetTransform().SetPosition(PlayerPosition());
    SceneObject* there = SceneObject::Create("There");
    there->GetTransform().SetPosition(PlayerPosition() + Vector3{15, 0, 0});
    TutorialObject& first = NewStep("ToHere");
    TutorialGoalSetter& toHere = Add<TutorialGoalSetter>(first);
    toHere.goal = &here->GetTransform();
    toHere.dist = 1;
    TutorialObject& second = NewStep("ToThere");
    TutorialGoalSetter& toThere = Add<TutorialGoalSetter>(second);
    toThere.goal = &there->GetTransform();
    toThere.dist = 1;
    first.nextTutorial = &second;

    // Both steps use the same arrow, so order matters when the first goal is reached: the arrow
    // has to be cleared before the end is reported. Reporting starts the second step in the same
    // call, and clearing afterwards would wipe the goal it has just set.
    first.StartTutorial();
    RunFrames(1);
    EXPECT_EQ(first.completedTutorial, 1);
    EXPECT_EQ(Warnings().goal.Get(), &there->GetTransform()) << "the arrow now shows the way on";
    RunFrames(5);
    // Five more frames show that the finished setter no longer touches the arrow, while the second
    // goal, 15 units away, stays out of reach.
    EXPECT_EQ(Warnings().goal.Get(), &there->GetTransform());
}

TEST_F(TutorialStepsTest, AStackCountEndsAtItsFirstCheckOnceEnoughIsCarried) {
    ASSERT_EQ(Pc().stacker->GetCount(Kind::wood), 2) << "the saved column: two wood, one iron";
    struct Case {
        Kind kind;
        int check;
        bool ends;
    };
    // A step ends when the carried count is at least the wanted one: two wood satisfy 0 and 2 but
    // not 3, one iron satisfies 1 but not 2, and no money fails 1.
    const Case cases[] = {{Kind::wood, 0, true}, {Kind::wood, 2, true},  {Kind::wood, 3, false},
                          {Kind::iron, 1, true}, {Kind::iron, 2, false}, {Kind::money, 1, false}};
    std::vector<TutorialObject*> steps;
    // Sized up front, because MarkerStep writes through a reference to the element it is given.
    std::vector<Ref<SceneObject>> markers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        TutorialObject& step = NewStep("Carry");
        TutorialStackCount& count = Add<TutorialStackCount>(step);
        count.checkType = cases[i].kind;
        count.check = cases[i].check;
        step.nextTutorial = &MarkerStep(markers[i]);
        steps.push_back(&step);
    }
    // All steps are started before a frame runs, so they wait side by side. One that ends must not
    // pull along the others, whose amounts are not reached.
    for (size_t i = 0; i < std::size(cases); ++i) {
        steps[i]->StartTutorial();
        EXPECT_FALSE(Shows(markers[i])) << "case " << i << ": not within its start";
    }
    RunFrames(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Shows(markers[i]), cases[i].ends) << "case " << i;
    // The stack does not change here, so more time must neither end an unmet step nor end a
    // finished one twice.
    RunFrames(30);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Shows(markers[i]), cases[i].ends) << "case " << i;
        EXPECT_EQ(steps[i]->completedTutorial, cases[i].ends ? 1 : 0) << "case " << i;
    }
}

TEST_F(TutorialStepsTest, AButtonPresserPointsAtTheButtonAndEndsOnItsTap) {
    platform::Button& button = NewButton({-100, -300});
    TutorialObject& step = NewStep("Press");
    TutorialButtonPresser& presser = Add<TutorialButtonPresser>(step);
    presser.tutorialText = "Press this";
    presser.button = &button;
    Ref<SceneObject> marker;
    step.nextTutorial = &MarkerStep(marker);

    step.StartTutorial();
    EXPECT_TRUE(Near(HandPoint(), Middle(button), 1e-3f)) << "the hand on the button's middle";
    EXPECT_EQ(ShownText(), "PRESS THIS");
    // The button is new and has no other listeners, so exactly one means that the presser
    // subscribed once.
    EXPECT_EQ(button.onClick.Count(), 1u);
    // Lets the overlay reach full opacity first. The fall to 0 after the tap is then a real fade
    // out and not a hint that never appeared.
    RunFrames(31);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1);
    EXPECT_FALSE(Shows(marker));

    Tap(button);
    // No frame runs between the tap and this check, so the step ends inside the click itself.
    EXPECT_TRUE(Shows(marker));
    EXPECT_EQ(button.onClick.Count(), 0u) << "the listener is gone";
    RunFrames(31);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "the overlay closed";
    Tap(button);
    EXPECT_EQ(step.completedTutorial, 1) << "a second tap counts for nothing";
}

TEST_F(TutorialStepsTest, WalkingIntoTheGunBuildingAndTappingTheFirstCardRunsTheirSteps) {
    GunBuilding* building = nullptr;
    for (GunBuilding* candidate : FindAll<GunBuilding>())
        building = candidate;
    ASSERT_NE(building, nullptr);
    GunShopPanel& shop = *UIManager::instance->gamePanel->gunShopPanel;
    // The building may have listeners of its own, so the test compares with this count and does
    // not expect an absolute number.
    const size_t listenersBefore = building->OnPlayerEnterCall.Count();

    TutorialObject& enter = NewStep("EnterShop");
    Add<TutorialBuildingListener>(enter).listenBuilding = &building->GetSceneObject();
    TutorialObject& buy = NewStep("BuyPistol");
    TutorialUpgradePresser& presser = Add<TutorialUpgradePresser>(buy);
    presser.upgradeIdx = 0;
    presser.tutorialText = "Buy your first gun";
    presser.delay = GunBuilding::OPEN_DURATION; // the shop lays out its cards when it first opens
    Ref<SceneObject> marker;
    enter.nextTutorial = &buy;
    buy.nextTutorial = &MarkerStep(marker);

    enter.StartTutorial();
    EXPECT_EQ(building->OnPlayerEnterCall.Count(), listenersBefore + 1);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    // The order of the two calls is the point here: walking in alone ends nothing, and the step is
    // completed only when the finger is lifted on the spot.
    EXPECT_EQ(enter.completedTutorial, 0) << "standing is not entering: the finger is still down";
    LiftFinger();
    EXPECT_EQ(enter.completedTutorial, 1);
    EXPECT_EQ(building->OnPlayerEnterCall.Count(), listenersBefore) << "unsubscribed";
    // Has to outlast the presser's delay, because the hint and the subscription to the card's
    // button come only after it.
    RunSeconds(0.6f);
    EXPECT_EQ(ShownText(), "BUY YOUR FIRST GUN");
    ASSERT_TRUE(shop.IsVisible());
    platform::Button* card = shop.GetItemButton(0);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(Near(HandPoint(), Middle(*card), 1e-2f)) << "the hand on the card's button";
    // A card's button can carry other listeners, such as its purchase, so the presser's own
    // callback is looked for instead of counted. The callback is identified by method and object
    // together.
    EXPECT_EQ(card->onClick.Contains(platform::Callback::Of<&TutorialUpgradePresser::EndTutorial>(&presser)),
              true);
    EXPECT_FALSE(Shows(marker));

    Tap(*card);
    EXPECT_TRUE(Shows(marker));
    EXPECT_FALSE(
        card->onClick.Contains(platform::Callback::Of<&TutorialUpgradePresser::EndTutorial>(&presser)));
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0);
    // The card stays in the shop after its step has ended, so it can be tapped again. Without the
    // unsubscribing, that tap would report a second completion.
    Tap(*card);
    EXPECT_EQ(buy.completedTutorial, 1);
}

TEST_F(TutorialStepsTest, LeavingATextZoneClosesTheOverlayEvenOverAStepsHint) {
    SceneObject* zone = SceneObject::Create("TextZone");
    // The zone begins well away from the player, so that moving it onto him later is a real entry
    // into the trigger.
    zone->GetTransform().SetPosition(PlayerPosition() + Vector3{30, 0, 30});
    auto* trigger = zone->AddComponent<platform::BoxCollider>();
    trigger->SetSize({3, 3, 3});
    trigger->SetTrigger(true);
    zone->AddComponent<TutorialTriggerText>()->tutorialText = "Chop the trees";
    RunPhysicsSteps(2);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0);

    // The zone is moved and not the player. Physics steps have to follow, because a trigger
    // notices an overlap only in a step, not when the position is set.
    zone->GetTransform().SetPosition(PlayerPosition());
    RunPhysicsSteps(2);
    EXPECT_EQ(ShownText(), "CHOP THE TREES");
    EXPECT_TRUE(Near(TextPoint(), Vector2::Scale({0.5f, 0.3f}, CanvasSize()), 1e-2f));
    EXPECT_LT(HandPoint().y, 0) << "no hand";

    platform::Button& button = NewButton({0, 0});
    TutorialObject& step = NewStep("Press");
    TutorialButtonPresser& presser = Add<TutorialButtonPresser>(step);
    presser.tutorialText = "Press this";
    presser.button = &button;
    // The player is still inside the zone, so the step's hint replaces the zone's text on the same
    // overlay.
    step.StartTutorial();
    RunSeconds(0.6f);
    ASSERT_EQ(ShownText(), "PRESS THIS");
    // The overlay must be fully visible before the zone leaves; otherwise the 0 at the end would
    // not show that leaving closed it.
    ASSERT_FLOAT_EQ(OverlayAlpha(), 1);

    zone->GetTransform().SetPosition(PlayerPosition() + Vector3{30, 0, 30});
    RunPhysicsSteps(2);
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "closed, whatever it showed";
}

TEST_F(TutorialStepsTest, MissingPartsAreReportedOnceAndNothingBreaks) {
    platform::Log::SetEcho(false);
    struct Case {
        const char* name;
        std::function<void(TutorialObject& step)> build;
        // A part of the expected message. It is specific to the missing thing, while the step's
        // name is checked separately for every case.
        const char* said;
    };
    const Case cases[] = {
        {"building listener without a building", [](TutorialObject& s) { Add<TutorialBuildingListener>(s); },
         "cannot end"},
        {"building listener on something else",
         [](TutorialObject& s) {
             Add<TutorialBuildingListener>(s).listenBuilding = SceneObject::Create("Rock");
         },
         "\"Rock\" is no building"},
        {"button presser without a button", [](TutorialObject& s) { Add<TutorialButtonPresser>(s); },
         "cannot end"},
        {"upgrade presser on a card that is not there",
         [](TutorialObject& s) { Add<TutorialUpgradePresser>(s).upgradeIdx = 99; }, "card 99"},
        {"goal that was never set", [](TutorialObject& s) { Add<TutorialGoalSetter>(s); }, "no goal"},
        {"goal that is gone",
         [](TutorialObject& s) {
             SceneObject* goal = SceneObject::Create("Gone");
             // The goal is assigned first and destroyed afterwards, so the setter starts with a
             // reference to something that no longer exists. It must report this as it does a goal
             // that was never set, and not treat it as reached.
             Add<TutorialGoalSetter>(s).goal = &goal->GetTransform();
             platform::DestroyImmediate(goal);
         },
         "no goal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captured anew for each case, so the count of exactly one error belongs to this step
        // alone.
        platform::LogCapture log;
        TutorialObject& step = NewStep("Broken");
        c.build(step);
        Ref<SceneObject> marker;
        step.nextTutorial = &MarkerStep(marker);
        step.StartTutorial();
        // Ten frames are enough to expose an action that repeats its complaint at each check; a
        // single report from the start must remain the only one.
        RunFrames(10);
        EXPECT_FALSE(Shows(marker)) << "the step waits for what can never come";
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Tutorial step \"Broken\""));
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.said));
    }

    // An action away from any step ends into nothing; a chain that loops without waiting stops.
    platform::LogCapture log;
    SceneObject* stray = SceneObject::Create("Stray");
    // The action is started directly, without a step. Its own work can be done, but when it ends
    // it finds no TutorialObject on its object and has to say so.
    stray->AddComponent<TutorialEnabler>()->StartTutorial();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no TutorialObject"));
    TutorialObject& ping = NewStep("Ping");
    TutorialObject& pong = NewStep("Pong");
    ping.nextTutorial = &pong;
    pong.nextTutorial = &ping;
    Add<TutorialComponent>(pong);
    // Ping has no actions and Pong's bare action waits for nothing, so each would start the other
    // inside its own start call without end. Ping has to notice that it is already starting and
    // break the loop, or the stack would overflow.
    ping.StartTutorial();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "\"Ping\" is started again"));
    RunFrames(2);
    platform::Log::SetEcho(true);
}

// The level manager starts the first step of the chain, unless the saved flag says it was finished.
class FirstStepTest : public testing_support::GameFixture {};

TEST_F(FirstStepTest, AFinishedTutorialRemovesTheFirstStepBeforeAnyActionRuns) {
    struct Case {
        const char* name;
        bool finished;
    };
    for (const Case c : {Case{"finished", true}, Case{"not yet", false}}) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, and an emptied store as well, since otherwise the flag saved
        // by the first case would make the second player a returning one too.
        NewEngine();
        store->DeleteAll();
        if (c.finished) store->SetInt("tutorial", 1);
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
        SceneObject* marker = SceneObject::Create("Marker");
        marker->SetActive(false);
        auto* first = SceneObject::Create("FirstStep")->AddComponent<TutorialObject>();
        first->GetSceneObject().AddComponent<TutorialEnabler>()->objs = {marker};
        // Follows the step through its removal; the plain pointer must not be used once the frames
        // have run.
        Ref<TutorialObject> step = first;
        SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>()->startTutorial =
            first;
        // The level manager has its first step and the enabler has its marker before the batch
        // closes, so the frames that follow find the chain fully connected.
        scene.EndBatch();
        RunFrames(2);
        // With the flag set to 1 the step is gone and the marker stays off. Without it the step is
        // still there and has switched the marker on. Checking both shows that removal came before
        // the start, not after the action had already run.
        EXPECT_EQ(static_cast<bool>(step), !c.finished);
        EXPECT_EQ(marker->ActiveSelf(), !c.finished) << "its action ran only for a new player";
    }
}

} // namespace
