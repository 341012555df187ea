/*
 * Drives taps, drags and button clicks through the UI system and checks who receives them. Queued
 * events wait until a frame runs; a down is then hit-tested against the graphics, and the nearest
 * handler at or above the hit holds the press until the up. Probes write what they get into the
 * fixture's shared journal in order of arrival, so tests clear it between gestures and compare
 * whole sequences. The fixture's helpers take canvas units, while calls made directly on the
 * system take screen pixels.
 */
#include "UiTestScene.h"

#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Records every pointer event it gets as "name:kind".
class Probe : public Behaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IDragHandler {
public:
    // Not owned. It points at the fixture's vector and must be set before the first event, since
    // Note writes through it without a check; ProbeOn does that.
    std::vector<std::string>* journal = nullptr;
    // In screen pixels, as the events carry them, and from the latest drag only.
    Vector2 lastDelta;
    Vector2 lastPressPosition;

    void OnPointerDown(PointerEventData& data) override { Note("down", data); }
    void OnPointerUp(PointerEventData& data) override { Note("up", data); }
    void OnPointerClick(PointerEventData& data) override { Note("click", data); }
    void OnDrag(PointerEventData& data) override {
        lastDelta = data.delta;
        Note("drag", data);
    }

private:
    void Note(const char* kind, const PointerEventData& data) {
        lastPressPosition = data.pressPosition;
        journal->push_back(GetSceneObject().name + ":" + kind);
    }
};

class PointerRouting : public uitest::UiScene {
protected:
    std::vector<std::string> journal;

    Probe* ProbeOn(SceneObject* object) {
        auto* probe = object->AddComponent<Probe>();
        probe->journal = &journal;
        return probe;
    }
    // A null parent puts the box directly on the canvas. Inside another box, area counts from that
    // box's lower left corner, so {50, 50} in a box at (200, 200) lands at (250, 250).
    SceneObject* ProbeBox(const char* name, Rect area, Transform* parent = nullptr) {
        SceneObject* object = Box(name, parent, area);
        ProbeOn(object);
        return object;
    }
    using Journal = std::vector<std::string>;
};

TEST_F(PointerRouting, TopmostTargetGetsTheDownAndTheUp) {
    ProbeBox("back", {0, 0, 400, 400});
    SceneObject* front = ProbeBox("front", {200, 200, 400, 400}); // a later sibling draws on top
    ProbeBox("badge", {50, 50, 50, 50}, &front->GetTransform());  // over its parent, at (250, 250)

    Tap({100, 100});
    EXPECT_EQ(journal, (Journal{"back:down", "back:up", "back:click"}));
    journal.clear();
    // This point is also the far corner of badge, which spans 250 to 300. The tap goes to front
    // because a rect's right and upper edges do not count as inside it.
    Tap({300, 300});
    EXPECT_EQ(journal, (Journal{"front:down", "front:up", "front:click"}));
    journal.clear();
    Tap({275, 275});
    EXPECT_EQ(journal, (Journal{"badge:down", "badge:up", "badge:click"}));
    journal.clear();
    Tap({900, 900});
    EXPECT_TRUE(journal.empty());
}

TEST_F(PointerRouting, EventsWaitForThePointerInputStep) {
    ProbeBox("box", {0, 0, 100, 100});
    Down({50, 50});
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(Ui().QueuedEvents(), 1u);
    Frame();
    EXPECT_EQ(journal, (Journal{"box:down"}));
    EXPECT_TRUE(Ui().IsPointerPressed(0));
    Up({50, 50});
    Frame();
    EXPECT_FALSE(Ui().IsPointerPressed(0));
    EXPECT_EQ(Ui().QueuedEvents(), 0u);
}

TEST_F(PointerRouting, HigherSortingOrderCanvasIsOnTop) {
    ProbeBox("low", {0, 0, 200, 200});
    auto* overlay = SceneObject::Create("Overlay")->AddComponent<Canvas>();
    ProbeBox("high", {0, 0, 200, 200}, &overlay->GetTransform());
    Tap({50, 50});
    EXPECT_EQ(journal.front(), "high:down");

    journal.clear();
    overlay->sortingOrder = -1;
    Tap({50, 50});
    EXPECT_EQ(journal.front(), "low:down");

    // A disabled canvas takes no touches at all.
    journal.clear();
    // Raised above the other canvas first, so that only the disabling can explain why the touch
    // goes to low.
    overlay->sortingOrder = 1;
    overlay->SetEnabled(false);
    Tap({50, 50});
    EXPECT_EQ(journal.front(), "low:down");
}

struct HiddenCase {
    const char* name;
    std::function<void(SceneObject& top)> hide;
};

class HiddenTarget : public PointerRouting, public ::testing::WithParamInterface<HiddenCase> {};

// Whatever takes the top box out of hit testing, the touch reaches the box below it.
TEST_P(HiddenTarget, TouchFallsThroughToTheTargetBelow) {
    ProbeBox("below", {0, 0, 400, 400});
    SceneObject* holder = SceneObject::Create("holder", &Root());
    SceneObject* top = ProbeBox("top", {0, 0, 400, 400}, &holder->GetTransform());
    Tap({100, 100});
    // Shows that top wins while nothing hides it; without this the second tap could pass for the
    // wrong reason.
    ASSERT_EQ(journal.front(), "top:down");

    journal.clear();
    // This has to be the last use of top, because the destroyed case leaves the pointer dangling.
    GetParam().hide(*top);
    Tap({100, 100});
    EXPECT_EQ(journal, (Journal{"below:down", "below:up", "below:click"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HiddenTarget,
    ::testing::Values(
        HiddenCase{"inactive", [](SceneObject& top) { top.SetActive(false); }},
        HiddenCase{"inactiveParent",
                   [](SceneObject& top) { top.GetTransform().Parent()->GetSceneObject().SetActive(false); }},
        HiddenCase{"notATouchTarget",
                   [](SceneObject& top) { top.GetComponent<Graphic>()->raycastTarget = false; }},
        HiddenCase{"graphicDisabled",
                   [](SceneObject& top) { top.GetComponent<Graphic>()->SetEnabled(false); }},
        HiddenCase{"groupBlocksNoRaycasts",
                   [](SceneObject& top) {
                       auto* group =
                           top.GetTransform().Parent()->GetSceneObject().AddComponent<CanvasGroup>();
                       group->blocksRaycasts = false;
                   }},
        HiddenCase{"destroyed", [](SceneObject& top) { DestroyImmediate(&top); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerRouting, GroupThatIgnoresParentsBlocksAgain) {
    ProbeBox("below", {0, 0, 400, 400});
    SceneObject* holder = SceneObject::Create("holder", &Root());
    holder->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    SceneObject* top = ProbeBox("top", {0, 0, 400, 400}, &holder->GetTransform());
    auto* own = top->AddComponent<CanvasGroup>();
    // Ends the search for groups at this object, so the blocksRaycasts = false on holder no longer
    // reaches top. Once own is disabled, the search goes past it to holder again.
    own->ignoreParentGroups = true;
    Tap({100, 100});
    EXPECT_EQ(journal.front(), "top:down");
    // A disabled group counts for nothing.
    own->SetEnabled(false);
    journal.clear();
    Tap({100, 100});
    EXPECT_EQ(journal.front(), "below:down");
}

TEST_F(PointerRouting, UpGoesToThePressedTargetWhereverThePointerIs) {
    Probe* a = ProbeOn(Box("a", nullptr, {0, 0, 200, 200}));
    ProbeBox("b", {500, 500, 200, 200});
    // All four events are queued and worked through in order within one frame. The press stays
    // with a through both moves, even once the pointer is over b.
    Down({100, 100});
    Move({300, 300});
    Move({600, 600});
    Up({600, 600});
    Frame();
    // No click: the up landed on b, but b never saw a down.
    EXPECT_EQ(journal, (Journal{"a:down", "a:drag", "a:drag", "a:up"}));
    EXPECT_NEAR(a->lastPressPosition.x, Screen({100, 100}).x, 1e-4f);
    EXPECT_NEAR(a->lastDelta.x, Screen({300, 300}).x - Screen({0, 0}).x, 1e-4f); // the last move: 300 units

    // Back onto a before the up: that is a click again.
    journal.clear();
    // A click needs the up to hit the object that took the press; leaving that object in between
    // does not cancel it.
    Down({100, 100});
    Move({600, 600});
    Move({150, 150});
    Up({150, 150});
    Frame();
    EXPECT_EQ(journal, (Journal{"a:down", "a:drag", "a:drag", "a:up", "a:click"}));

    // A move without a press, or with no movement, goes nowhere.
    journal.clear();
    // This move comes before the press, so it gives no drag. The down then sets a new reference
    // point: the move to the same (100, 100) has zero delta although the pointer was last at (120,
    // 120).
    Move({120, 120});
    Down({100, 100});
    Move({100, 100});
    Frame();
    EXPECT_EQ(journal, (Journal{"a:down"}));
}

TEST_F(PointerRouting, NearestHandlerAboveTheTargetTakesThePress) {
    SceneObject* area = ProbeBox("area", {0, 0, 600, 600});
    // A picture with no handler of its own: its parent handles it.
    Box("picture", &area->GetTransform(), {10, 10, 100, 100});
    SceneObject* buttonObject = Box("button", &area->GetTransform(), {300, 300, 100, 100});
    int clicks = 0;
    auto* button = buttonObject->AddComponent<Button>();
    button->onClick.Add(Callback([&clicks] { ++clicks; }));

    Tap({50, 50});
    EXPECT_EQ(journal, (Journal{"area:down", "area:up", "area:click"}));
    journal.clear();
    Tap({350, 350});
    EXPECT_TRUE(journal.empty()); // the button is nearer, and it takes the touch
    EXPECT_EQ(clicks, 1);

    // Down on the picture and up on the button: the press was the area's, so no click for either.
    journal.clear();
    Down({50, 50});
    Up({350, 350});
    Frame();
    EXPECT_EQ(journal, (Journal{"area:down", "area:up"}));
    EXPECT_EQ(clicks, 1);
}

class ButtonClicks : public PointerRouting {
protected:
    Button* button = nullptr;
    int clicks = 0;
    void SetUp() override {
        PointerRouting::SetUp();
        // The floor fills the whole canvas and is made before the button, so it lies underneath
        // and records the presses that the button does not take.
        ProbeBox("floor", {0, 0, 1080, 1920});
        button = Box("play", nullptr, {400, 800, 280, 120})->AddComponent<Button>();
        button->onClick.Add(Callback([this] { ++clicks; }));
    }
};

TEST_F(ButtonClicks, ClickNeedsDownAndUpOnTheButton) {
    Tap({500, 850});
    EXPECT_EQ(clicks, 1);

    Down({500, 850});
    Frame();
    EXPECT_TRUE(button->IsPressed());
    Up({100, 100}); // slid off
    Frame();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(clicks, 1);

    Down({100, 100});
    Up({500, 850}); // slid on
    Frame();
    EXPECT_EQ(clicks, 1);
    // The journal covers all three gestures but holds only the last. The up of the second one
    // landed on the floor, yet it went to the button that had the press.
    EXPECT_EQ(journal, (Journal{"floor:down", "floor:up"}));
}

TEST_F(ButtonClicks, NotInteractableDoesNothingButStillTakesTheTouch) {
    // Not interactable is different from not hittable: the button still ends the search for a
    // handler, which keeps the tap from reaching the floor.
    button->interactable = false;
    Tap({500, 850});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(journal.empty()); // the floor under it saw nothing

    button->interactable = true;
    auto* group = button->GetSceneObject().AddComponent<CanvasGroup>();
    // The button's own flag is true again, so the refusal comes from the group; IsInteractable
    // takes both into account.
    group->interactable = false;
    Tap({500, 850});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsInteractable());

    group->interactable = true;
    Tap({500, 850});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClicks, ButtonDisabledBetweenDownAndUpDoesNotClick) {
    Down({500, 850});
    Frame();
    // Changed while the press is held: interactability counts at the moment of the up, not only at
    // the down.
    button->interactable = false;
    Up({500, 850});
    Frame();
    EXPECT_EQ(clicks, 0);

    // Destroyed while pressed: the up has nowhere to go and nothing breaks.
    button->interactable = true;
    Down({500, 850});
    Frame();
    Destroy(&button->GetSceneObject());
    Frame();
    // With the button gone the floor is topmost here, but an up whose press target no longer
    // exists is not handed to whatever lies under it, hence the empty journal.
    Up({500, 850});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(journal, (Journal{}));
}

TEST_F(ButtonClicks, ScriptedClickOnlyOnInteractableButtonsInAnActiveHierarchy) {
    // ClickButton runs onClick at once, with no frame in between, and returns whether it did. Of
    // the five calls only the first and the last get through, which makes clicks 2.
    EXPECT_TRUE(Ui().ClickButton(*button));
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    EXPECT_FALSE(Ui().ClickButton(*button));
    button->interactable = true;
    button->SetEnabled(false);
    EXPECT_FALSE(Ui().ClickButton(*button));
    button->SetEnabled(true);
    canvas->GetSceneObject().SetActive(false);
    EXPECT_FALSE(Ui().ClickButton(*button));
    canvas->GetSceneObject().SetActive(true);
    EXPECT_TRUE(Ui().ClickButton(*button));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonClicks, TwoFingersPressTwoButtonsAtOnce) {
    int otherClicks = 0;
    auto* other = Box("other", nullptr, {400, 200, 280, 120})->AddComponent<Button>();
    other->onClick.Add(Callback([&otherClicks] { ++otherClicks; }));
    // The press is kept per pointer id, so the up of finger 2 ends only its own press and play
    // stays held by finger 1.
    Down({500, 850}, 1);
    Down({500, 250}, 2);
    Frame();
    EXPECT_TRUE(button->IsPressed());
    EXPECT_TRUE(other->IsPressed());
    Up({500, 250}, 2);
    Frame();
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(clicks, 0);
    Up({500, 850}, 1);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonClicks, SecondDownOfAPointerEndsItsFirstPressWithoutAClick) {
    LogCapture capture;
    Down({500, 850});
    // This down drops the press on the button and starts one on the floor. The up at (500, 850)
    // belongs to the new press, so the button gets no click although it had a down and lies under
    // the up.
    Down({100, 100});
    Up({500, 850});
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "went down twice"));
    EXPECT_EQ(journal, (Journal{"floor:down", "floor:up"}));
}

TEST_F(ButtonClicks, EveryFingerIdWorksAndBadPositionsAreDropped) {
    // Touch screens may hand out a new id for every touch.
    for (int id = 1000; id < 1100; ++id)
        Tap({500, 850}, id);
    EXPECT_EQ(clicks, 100);

    LogCapture capture;
    // Positions are checked when queued: both counts below are read without running a frame, and
    // each rejected event logs one warning. One bad coordinate is enough, whether NaN or infinite.
    Ui().QueuePointerDown(0, {NAN, 10});
    Ui().QueuePointerUp(0, {10, INFINITY});
    EXPECT_EQ(Ui().QueuedEvents(), 0u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
}

TEST_F(ButtonClicks, HitTestingListsTargetsTopmostFirst) {
    std::vector<Graphic*> hits;
    // The system works in pixels, so on the default screen (500, 850) goes in as (250, 425).
    Ui().RaycastAll(Screen({500, 850}), hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->GetSceneObject().name, "play");
    EXPECT_EQ(hits[1]->GetSceneObject().name, "floor");
    EXPECT_EQ(Ui().Raycast(Screen({100, 100}))->GetSceneObject().name, "floor");

    // A graphic that draws nothing is still a touch target.
    SceneObject* shield = Box("shield", nullptr, {0, 0, 1080, 1920}, false);
    shield->AddComponent<Graphic>()->color = Color::Clear();
    EXPECT_EQ(Ui().Raycast(Screen({500, 850}))->GetSceneObject().name, "shield");
    Tap({500, 850});
    EXPECT_EQ(clicks, 0);

    std::vector<Graphic*> drawn;
    // Lists graphics in drawing order, bottom to top, the reverse of RaycastAll. The fully
    // transparent shield is still included.
    Ui().CollectGraphics(drawn);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0]->GetSceneObject().name, "floor");
    EXPECT_EQ(drawn[2]->GetSceneObject().name, "shield");
}

TEST(PointerRoutingAcrossScenes, EachLoadedSceneGetsTheTouches) {
    Log::SetEcho(false);
    Engine engine;
    int clicks[2] = {0, 0};
    auto build = [&clicks](int which) {
        auto* canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
        SceneObject* object = SceneObject::Create("button", &canvas->GetTransform());
        RectTransform::Ensure(*object).SetSizeDelta({300, 300});
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        // The callback runs long after build has returned, so it copies a pointer into the test's
        // array; a reference to the parameter would dangle by then.
        int* counter = &clicks[which];
        button->onClick.Add(Callback([counter] { ++*counter; }));
    };
    engine.GetSceneLoader().Register(0, "First", [&build] { build(0); });
    engine.GetSceneLoader().Register(1, "Second", [&build] { build(1); });
    Vector2 centre{270, 480}; // the middle of the default 540 x 960 screen
    auto tap = [&] {
        UISystem::Get().QueuePointerDown(0, centre);
        UISystem::Get().QueuePointerUp(0, centre);
        engine.RunFrame(1 / 60.0f);
    };
    SceneManager::LoadScene(0);
    tap();
    SceneManager::LoadScene("Second");
    tap(); // queued before the load; delivered to the scene that is there by then
    tap();
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 2);
    // The system is not a scene object.
    EXPECT_EQ(engine.GetScene().FindObject("UISystem"), nullptr);
    Log::SetEcho(true);
}

TEST(PointerRoutingAcrossEngines, EachEngineHasItsOwnSystem) {
    for (int round = 0; round < 2; ++round) {
        Engine engine;
        UISystem& ui = UISystem::Get();
        EXPECT_EQ(ui.QueuedEvents(), 0u) << "nothing left over from the engine before";
        EXPECT_EQ(&UISystem::Get(), &ui);
        // No frame ever processes this event, so the second round would see it if the queue
        // outlived its engine.
        ui.QueuePointerDown(0, {1, 1}); // left queued when the engine goes
        int registered = 0;
        // Get has been called twice in this round by now, and the count shows that the second call
        // registered no further system.
        for (EngineSystem* system : engine.Systems())
            registered += dynamic_cast<UISystem*>(system) != nullptr;
        EXPECT_EQ(registered, 1);
    }
}

} // namespace
