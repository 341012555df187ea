// The play area's touch input, driven through the UI's pointer queue and real frames, as a finger would.
#include "game/input/InputManager.h"

#include "content/Layers.h"
#include "game/input/CameraManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;
using OrvoTemplate::CameraManager;
using OrvoTemplate::InputManager;
using testing_support::Near;

namespace {

// One physics step per frame, so every frame samples the pointer exactly once.
constexpr float STEP = 0.02f;
// The default headless screen.
constexpr float WIDTH = 540, HEIGHT = 960;
// Offsets from this point may leave the 540 by 960 screen: {-300, 400} puts the finger at {-100,
// 700}. The cases count on such moves being delivered, so presses start on the screen and just the
// later positions stray outside it.
const Vector2 START{200, 300};

// Collects what the input raises, in order. It grows for the length of a test, so the tests read
// the last entry, compare sizes before and after, or clear the lists between cases.
struct Recorder {
    std::vector<Vector2> joystick;
    std::vector<Vector2> dragDelta;
    // Holds -1 for a slide to the left and 1 for one to the right; the vertical list holds -1 for
    // down and 1 for up.
    std::vector<int> horizontal;
    std::vector<int> vertical;
    // A miss is recorded too, as a hit with an empty collider, so the size counts presses rather
    // than objects struck. The same goes for the drags, which gain entries while the finger is
    // held.
    std::vector<RaycastHit> clicks;
    std::vector<RaycastHit> drags;
    std::vector<Ray> dragRays;
    std::vector<std::string> journal; // down, up, tap in the order raised
};

// Counts its picks, so a test can tell a single pick at the press from repeated picks while held.
// OnPick stays virtual, which lets one test derive a version that logs the order instead.
class Pickable : public Behaviour, public OrvoTemplate::IPickable {
public:
    int picks = 0;
    void OnPick() override { ++picks; }
};

class InputManagerTest : public ::testing::Test {
protected:
    // Built anew for every test. The raw pointers below refer to objects in its scene and own
    // nothing, so they are valid just as long as the object they name; the singleton test destroys
    // the one behind input.
    Engine engine;
    Canvas* canvas = nullptr;
    InputManager* input = nullptr;
    RectTransform* cursor = nullptr;
    CameraManager* cameraManager = nullptr;
    Recorder rec;

    void SetUp() override {
        Log::SetEcho(false);
        content::NameLayers();
        // Nothing here hands the cursor or the camera to InputManager, and the component is added
        // before either of them exists. The batch therefore stays open until the whole hierarchy
        // is in place.
        engine.GetScene().BeginBatch();
        SceneObject* canvasObject = SceneObject::Create("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        RectTransform::Ensure(*canvasObject);

        SceneObject* area = SceneObject::Create("InputArea", &canvasObject->GetTransform());
        // Stretched over the whole canvas, so a press at any point of the screen lands on the
        // input area; the Graphic gives the pointer something to hit there.
        RectTransform::Ensure(*area).Stretch();
        area->AddComponent<Graphic>();
        input = area->AddComponent<InputManager>();

        SceneObject* cursorObject = SceneObject::Create("Cursor", &area->GetTransform());
        cursor = &RectTransform::Ensure(*cursorObject);
        // Both anchors sit in the lower left corner, so the anchored position is measured from
        // there. This is what lets the cursor tests expect simply the finger's share of the screen
        // times the canvas size.
        cursor->SetAnchors({0, 0}, {0, 0});
        // The cursor lies under the finger and in front of the area. If its image took pointer
        // hits, a press could land on the cursor instead of the area behind it.
        cursorObject->AddComponent<Image>()->raycastTarget = false;

        // Above and behind the origin, looking at it.
        SceneObject* cameraObject = SceneObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        // From here the centre of the screen looks along {0, -1, 1}, normalized, and through the
        // origin. The ray tests derive their expected direction and hit point from this pose.
        cameraObject->GetTransform().SetPosition({0, 10, -10});
        cameraObject->GetTransform().LookAt(Vector3::Zero());
        cameraObject->AddComponent<Camera>();
        cameraManager = cameraObject->AddComponent<CameraManager>();
        engine.GetScene().EndBatch();
        // The recorder is attached before the first frame runs, so an event raised while the
        // components start would show up in the lists as well.
        Subscribe();
        Frame(); // starts
    }
    // The echo setting is not part of the engine that is rebuilt for each test, so what SetUp
    // switched off has to be switched on again here.
    void TearDown() override { Log::SetEcho(true); }

    void Subscribe() {
        // The handlers capture a plain pointer to the recorder. It stays valid because the
        // recorder is a member of the fixture and lives as long as the test does.
        Recorder* r = &rec;
        input->onJoystick.Add([r](Vector2 v) { r->joystick.push_back(v); });
        input->onDragDelta.Add([r](Vector2 v) { r->dragDelta.push_back(v); });
        input->horizontalSlide.Add([r](int s) { r->horizontal.push_back(s); });
        input->verticalSlide.Add([r](int s) { r->vertical.push_back(s); });
        input->onClickRaycast.Add([r](const RaycastHit& hit) { r->clicks.push_back(hit); });
        input->onDragRaycast.Add([r](const RaycastHit& hit) { r->drags.push_back(hit); });
        input->onDragRaycastDirection.Add([r](const RaycastHit&, Vector3 origin, Vector3 direction) {
            r->dragRays.push_back({origin, direction});
        });
        input->onDown.Add([r] { r->journal.push_back("down"); });
        input->onUp.Add([r] { r->journal.push_back("up"); });
        input->onTap.Add([r] { r->journal.push_back("tap"); });
    }

    void Frame() { engine.RunFrame(STEP); }
    UISystem& Ui() { return UISystem::Get(); }
    // Each queues one pointer event and plays the frame that delivers it. The frame's physics step comes
    // before the delivery, so it still samples the pointer where it was.
    void Down(Vector2 at, int pointer = 0) {
        Ui().QueuePointerDown(pointer, at);
        Frame();
    }
    void Move(Vector2 to, int pointer = 0) {
        Ui().QueuePointerMove(pointer, to);
        Frame();
    }
    void Up(Vector2 at, int pointer = 0) {
        Ui().QueuePointerUp(pointer, at);
        Frame();
    }
    // Down at START, then held at START + offset until a physics step has sampled it there.
    Vector2 HeldAt(Vector2 offset) {
        // Three frames are needed because a frame samples before it delivers. The first delivers
        // the press, the second samples START and delivers the move, the third samples the new
        // place. A fresh press thus records two vectors, zero and then the one returned. The
        // finger stays down, so a caller that wants another press must lift it first.
        Down(START);
        Move(START + offset);
        Frame();
        return rec.joystick.back();
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& entry : rec.journal)
            n += entry == what;
        return n;
    }
    // With its centre at the origin the box spans -2 to 2 in x and z and -0.5 to 0.5 in y, so a
    // ray from the camera meets its top face at a height of 0.5.
    BoxCollider* GroundBox(int layer = content::GROUND_LAYER) {
        SceneObject* object = SceneObject::Create("GroundBox");
        object->SetLayer(layer);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({4, 1, 4});
        return box;
    }
};

// --- the joystick -------------------------------------------------------------------------------------

TEST_F(InputManagerTest, TheJoystickIsTheOffsetFromThePressPointFullAtAHundredPixels) {
    struct Case {
        Vector2 offset;
        Vector2 expected;
    };
    // The offset is divided by 100 and its length capped at 1, keeping the direction. {80, 60} is
    // exactly 100 long and gives {0.8, 0.6}; {-300, 400} is 500 long and is scaled down to {-0.6,
    // 0.8} rather than clamped on each axis.
    const Case cases[] = {
        {{30, 0}, {0.3f, 0}}, {{250, 0}, {1, 0}},           {{80, 60}, {0.8f, 0.6f}},
        {{0, -100}, {0, -1}}, {{-300, 400}, {-0.6f, 0.8f}}, {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const Vector2 joystick = HeldAt(c.offset);
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
        EXPECT_TRUE(Near(joystick, c.expected));
        EXPECT_TRUE(Near(input->LastJoystick(), c.expected));
        // Lifting the finger ends the press, so the next case gets a new centre at START instead
        // of continuing from this one.
        Up(START + c.offset);
    }
}

TEST_F(InputManagerTest, AFingerHeldStillKeepsRaisingTheSameVectorAndNoDrag) {
    HeldAt({80, 60});
    const size_t sampled = rec.joystick.size();
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(rec.joystick.size(), sampled + 4) << "one joystick event per physics step";
    // Both events are raised once per step, so the same index in the two lists means the same
    // step. The checks below depend on that pairing.
    ASSERT_EQ(rec.dragDelta.size(), rec.joystick.size());
    for (size_t i = sampled; i < rec.joystick.size(); ++i) {
        EXPECT_TRUE(Near(rec.joystick[i], {0.8f, 0.6f}));
        EXPECT_TRUE(Near(rec.dragDelta[i], {0, 0}));
    }
    // The step that first saw the move carried the whole view change.
    EXPECT_TRUE(Near(rec.dragDelta[sampled - 1], {80 / WIDTH, 60 / HEIGHT}));
}

TEST_F(InputManagerTest, SamplingStartsWithTheFirstPhysicsStepAfterTheDownAndEndsWithTheUp) {
    Down(START);
    EXPECT_TRUE(rec.joystick.empty()) << "the press arrived after this frame's physics step";
    EXPECT_TRUE(input->eventData.has_value());
    Frame();
    EXPECT_EQ(rec.joystick.size(), 1u);
    Up(START);
    Frame();
    Frame();
    EXPECT_EQ(rec.joystick.size(), 2u) << "the up's frame sampled once before the up arrived, then nothing";
    EXPECT_FALSE(input->eventData.has_value());

    // Several steps in one long frame each sample.
    Down(START);
    const size_t before = rec.joystick.size();
    // One frame of 0.06 s holds three physics steps of 0.02 s, which shows that sampling follows
    // the steps and not the frames.
    engine.RunFrame(3 * STEP);
    EXPECT_EQ(rec.joystick.size(), before + 3);
}

TEST_F(InputManagerTest, APressReleasedBeforeAnyPhysicsStepRaisesNoJoystick) {
    // Both events wait in the queue and are delivered in the same frame, after its physics step.
    // By the next step the press is over, so nothing is sampled, yet the press still counts as a
    // tap.
    Ui().QueuePointerDown(0, START);
    Ui().QueuePointerUp(0, START);
    Frame();
    Frame();
    EXPECT_TRUE(rec.joystick.empty());
    EXPECT_EQ(rec.journal, (std::vector<std::string>{"down", "up", "tap"}));
}

// --- taps and slides ----------------------------------------------------------------------------------

TEST_F(InputManagerTest, AReleaseNearerThanFiftyPixelsIsATap) {
    struct Case {
        Vector2 offset;
        bool tap;
    };
    // The limit is a straight-line distance and exclusive. {30, 40} is exactly 50 away and is no
    // tap, while {35, 35} is about 49.5 away and still is one, though neither of its axes is near
    // 50.
    const Case cases[] = {{{0, 0}, true},    {{49, 0}, true},  {{50, 0}, false},   {{0, -49.9f}, true},
                          {{30, 40}, false}, {{35, 35}, true}, {{-200, 10}, false}};
    for (const Case& c : cases) {
        rec.journal.clear();
        Down(START);
        Frame();
        // No move is queued before the release, so the distance has to come from the position the
        // up event itself carries.
        Up(START + c.offset);
        SCOPED_TRACE(testing::Message() << "released " << c.offset.x << ", " << c.offset.y << " away");
        EXPECT_EQ(rec.journal, c.tap ? (std::vector<std::string>{"down", "up", "tap"})
                                     : (std::vector<std::string>{"down", "up"}));
    }
}

TEST_F(InputManagerTest, AQuarterScreenDragLeftSlidesOnceForTheWholePress) {
    Down(START + Vector2{200, 0});
    // The press is at x = 400 and the finger goes to x = 265, 135 pixels or a quarter of the width
    // to the left. The later moves, to {600, 300} and {100, 600}, are far enough for a right and
    // an upward slide, so an empty result for them proves the lock and not a short distance.
    Move(START + Vector2{200 - WIDTH / 4, 0});
    Frame();
    EXPECT_EQ(rec.horizontal, (std::vector<int>{-1}));
    Move(START + Vector2{400, 0});
    Frame();
    Move(START + Vector2{-100, 300});
    Frame();
    EXPECT_EQ(rec.horizontal, (std::vector<int>{-1})) << "one slide per press";
    EXPECT_TRUE(rec.vertical.empty());

    Up(START);
    Down(START);
    Move(START + Vector2{WIDTH / 4, 0});
    Frame();
    EXPECT_EQ(rec.horizontal, (std::vector<int>{-1, 1})) << "the next press may slide again";
}

TEST_F(InputManagerTest, SlidesNeedAFifthOfTheScreenWidthOrATenthOfItsHeight) {
    struct Case {
        Vector2 fraction; // of the screen size; negative is left or down
        std::vector<int> horizontal;
        std::vector<int> vertical;
    };
    // On this screen the limits are 108 pixels sideways and 96 up or down. The cases bracket them:
    // 0.18 of the width is 97.2 pixels and too short, 0.22 is 118.8 and enough. The last case
    // misses sideways but goes 115.2 pixels down, so the vertical slide is raised alone.
    const Case cases[] = {
        {{0, 0.15f}, {}, {1}}, {{0, 0.08f}, {}, {}},     {{0, -0.15f}, {}, {-1}},     {{0, -0.08f}, {}, {}},
        {{0, 0.11f}, {}, {1}}, {{0.22f, 0}, {1}, {}},    {{-0.22f, 0}, {-1}, {}},     {{0.18f, 0}, {}, {}},
        {{-0.18f, 0}, {}, {}}, {{0.18f, 0.08f}, {}, {}}, {{0.18f, -0.12f}, {}, {-1}},
    };
    for (const Case& c : cases) {
        rec.horizontal.clear();
        rec.vertical.clear();
        HeldAt(Vector2::Scale(c.fraction, {WIDTH, HEIGHT}));
        // The finger is still past the limit in this extra step, so a slide raised on every step
        // would appear twice in the lists.
        Frame();
        SCOPED_TRACE(testing::Message()
                     << "moved " << c.fraction.x << ", " << c.fraction.y << " of the screen");
        EXPECT_EQ(rec.horizontal, c.horizontal);
        EXPECT_EQ(rec.vertical, c.vertical);
        Up(START);
    }
}

TEST_F(InputManagerTest, WhenBothThresholdsPassInOneStepTheHorizontalSlideWins) {
    // One move of 162 pixels right and 288 up passes both limits in the same step. The further
    // frame checks that the vertical slide is dropped for this press and not merely put off to the
    // next step.
    HeldAt({WIDTH * 0.3f, HEIGHT * 0.3f});
    Frame();
    EXPECT_EQ(rec.horizontal, (std::vector<int>{1}));
    EXPECT_TRUE(rec.vertical.empty());
}

// --- several fingers ----------------------------------------------------------------------------------

TEST_F(InputManagerTest, ASecondFingerMovesTheCentreAndLiftingTheFirstEndsThePress) {
    HeldAt({50, 0});
    const Vector2 second{400, 700};
    // The second press replaces both the centre and the pointer being sampled, so from here 30
    // pixels of the second finger give 0.3 although the first finger is still held 50 pixels from
    // its own centre.
    Down(second, 1);
    Move(second + Vector2{30, 0}, 1);
    Frame();
    EXPECT_TRUE(Near(rec.joystick.back(), {0.3f, 0})); // centred on the second finger
    Move(START + Vector2{-300, 0}, 0);                 // the first finger's moves no longer steer
    Frame();
    EXPECT_TRUE(Near(rec.joystick.back(), {0.3f, 0}));

    Up(START, 0);
    EXPECT_FALSE(input->eventData.has_value()) << "lifting any finger ends the press";
    EXPECT_EQ(Count("up"), 1);
    // Taken after the frame that delivered the up, because that frame's step still sampled once
    // before the press ended.
    const size_t after = rec.joystick.size();
    Move(second + Vector2{90, 0}, 1);
    Frame();
    EXPECT_EQ(rec.joystick.size(), after) << "the second finger is still down but no longer sampled";
    // The up event is raised for this finger too, although its press had already been ended by the
    // other one, hence a count of two.
    Up(second, 1);
    EXPECT_EQ(Count("up"), 2);
}

// --- rays into the scene ------------------------------------------------------------------------------

TEST_F(InputManagerTest, RaysGoThroughTheCameraOnTheSelectedLayersOnly) {
    BoxCollider* ground = GroundBox();
    const Vector2 centre{WIDTH / 2, HEIGHT / 2};

    Down(centre);
    ASSERT_EQ(rec.clicks.size(), 1u);
    EXPECT_FALSE(rec.clicks[0].collider) << "no layer is selected by default";
    Up(centre);

    input->selectedLayers = LayerMask::GetMask({"Ground"});
    Down(centre);
    Frame();
    ASSERT_EQ(rec.clicks.size(), 2u);
    EXPECT_EQ(rec.clicks[1].collider.Get(), ground);
    ASSERT_FALSE(rec.drags.empty());
    EXPECT_EQ(rec.drags.back().collider.Get(), ground);
    EXPECT_EQ(input->hit.collider.Get(), ground);

    // The ray comes from the camera towards the point under the finger: the origin here.
    ASSERT_FALSE(rec.dragRays.empty());
    const Ray ray = rec.dragRays.back();
    EXPECT_TRUE(Near(ray.direction, Vector3{0, -1, 1}.Normalized(), 1e-3f));
    EXPECT_LT(Vector3::Distance(ray.origin, {0, 10, -10}), 1.0f) << "starts at the camera's near plane";
    // From {0, 10, -10} along {0, -1, 1} the ray falls 9.5 units to the top face at y = 0.5 and
    // moves 9.5 units forward meanwhile, which gives z = -0.5.
    EXPECT_TRUE(Near(rec.drags.back().point, {0, 0.5f, -0.5f}, 1e-2f));

    // The finger is still held, so the next step casts again without a new press. The box stays
    // where it is, and its layer alone makes the ray miss.
    ground->GetSceneObject().SetLayer(content::ENEMY_LAYER);
    Frame();
    EXPECT_FALSE(rec.drags.back().collider);
    EXPECT_FALSE(input->hit.collider) << "a miss leaves a hit without a collider";
}

TEST_F(InputManagerTest, TheRayOffsetShiftsWhereTheRayGoes) {
    GroundBox();
    input->selectedLayers = LayerMask::GetMask({"Ground"});
    const Vector2 low{WIDTH / 2, HEIGHT / 2 - 300}; // the ray meets the ground short of the box
    Down(low);
    Up(low);
    // The offset is in pixels and is added to the pointer position: 180 + 300 = 480, the middle of
    // the screen. The first press was made without it, so the two clicks differ in nothing else.
    input->rayOffset = {0, 300};
    Down(low);
    ASSERT_EQ(rec.clicks.size(), 2u);
    EXPECT_FALSE(rec.clicks[0].collider);
    EXPECT_TRUE(rec.clicks[1].collider) << "shifted up to the middle of the screen";
}

TEST_F(InputManagerTest, APickableUnderThePointerIsPickedAtPointerDownWhenPickingIsOn) {
    BoxCollider* ground = GroundBox();
    auto* pickable = ground->GetSceneObject().AddComponent<Pickable>();
    input->selectedLayers = LayerMask::GetMask({"Ground"});
    const Vector2 centre{WIDTH / 2, HEIGHT / 2};

    Down(centre);
    // The finger is held for a further step, where a pick made while dragging would raise the
    // count to 2.
    Frame();
    EXPECT_EQ(pickable->picks, 1) << "only at the down, not while held";
    Up(centre);

    input->enablePick = false;
    Down(centre);
    Up(centre);
    EXPECT_EQ(pickable->picks, 1);
}

TEST_F(InputManagerTest, PointerDownRaisesDownBeforeTakingThePointerThenTheClickThenThePick) {
    BoxCollider* ground = GroundBox();
    input->selectedLayers = LayerMask::GetMask({"Ground"});
    // The two handlers and the pick write into one shared list, so their entries come out in the
    // order in which the calls really happened.
    std::vector<std::string> order;
    std::vector<std::string>* log = &order;
    InputManager* in = input;
    input->onDown.Add(
        [log, in] { log->push_back(in->eventData ? "down after taking the pointer" : "down"); });
    input->onClickRaycast.Add([log, in](const RaycastHit& hit) {
        // The press points are taken only after the click and the pick.
        log->push_back(hit.collider && in->eventData && in->startPointRaw == Vector2{} ? "click"
                                                                                       : "bad click");
    });
    struct OrderedPick : Pickable {
        std::vector<std::string>* log = nullptr;
        void OnPick() override { log->push_back("pick"); }
    };
    ground->GetSceneObject().AddComponent<OrderedPick>()->log = log;

    Down({WIDTH / 2, HEIGHT / 2});
    EXPECT_EQ(order, (std::vector<std::string>{"down", "click", "pick"}));
    EXPECT_EQ(input->startPointRaw, (Vector2{WIDTH / 2, HEIGHT / 2}));
}

TEST_F(InputManagerTest, LayersAreAddedAndRemovedByName) {
    input->AddLayer({"Building", "Enemy"});
    EXPECT_EQ(input->selectedLayers, (1 << 8) | (1 << 10));
    input->AddLayer({"Ground"});
    // Removing a layer that was never added must leave the mask alone. Building is bit 8, Enemy
    // bit 10 and Ground bit 11, so bits 10 and 11 remain; a removal that toggled bits would have
    // switched Player on.
    input->RemoveLayer({"Building", "Player"});
    EXPECT_EQ(input->selectedLayers, (1 << 10) | (1 << 11));
}

// --- the cursor ---------------------------------------------------------------------------------------

TEST_F(InputManagerTest, TheCursorStartsHiddenAndStaysSoWhenNotUsed) {
    EXPECT_TRUE(Near(cursor->GetTransform().LocalScale(), Vector3::Zero()));
    Down(START);
    Frame();
    EXPECT_FALSE(Tween::IsTweening(cursor->GetTransform()));
    Up(START);
    EXPECT_FALSE(Tween::IsTweening(cursor->GetTransform())) << "a hidden, unused cursor starts no tween";
    EXPECT_TRUE(Near(cursor->GetTransform().LocalScale(), Vector3::Zero()));
}

TEST_F(InputManagerTest, AUsedCursorAppearsUnderTheFingerFollowsItAndShrinksAway) {
    input->useCursor = true;
    const Vector2 canvasSize = canvas->CanvasSize();
    Down(START);
    EXPECT_TRUE(Near(cursor->AnchoredPosition(),
                     Vector2::Scale(canvasSize, {START.x / WIDTH, START.y / HEIGHT}), 1e-2f));
    EXPECT_TRUE(Tween::IsTweening(cursor->GetTransform()));
    // Twenty frames are 0.4 s, longer than the 0.3 s the growth takes, so the scale has settled at
    // its final value.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(Near(cursor->GetTransform().LocalScale(), Vector3::One()));

    const Vector2 moved = START + Vector2{100, 50};
    Move(moved);
    Frame();
    EXPECT_TRUE(Near(cursor->AnchoredPosition(),
                     Vector2::Scale(canvasSize, {moved.x / WIDTH, moved.y / HEIGHT}), 1e-2f));
    // Its screen position is the finger's.
    const Vector2 onScreen = canvas->CanvasToScreen(cursor->WorldPosition());
    EXPECT_TRUE(Near(onScreen, moved, 0.5f));

    Up(moved);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(Near(cursor->GetTransform().LocalScale(), Vector3::Zero()));
}

// The cursor grows and shrinks over 0.3 s with the tweening library's default ease (an out-quad).
TEST_F(InputManagerTest, TheCursorGrowsAndShrinksOverAThirdOfASecondAndANewPressEndsTheShrinkFirst) {
    input->useCursor = true;
    // The share of the time is capped at 1, which is reached at frame 15. Frame 1 is at 0.02 /
    // 0.3, about 0.067, and eases to 1 - 0.933 * 0.933, about 0.129.
    auto eased = [](int frames) { return EaseAt(Ease::OutQuad, std::min(1.0f, frames * STEP / 0.3f)); };
    auto scale = [this] { return cursor->GetTransform().LocalScale(); };

    Down(START); // the delivery frame's tween step already moves it one frame's worth
    for (int frame = 1; frame <= 17; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Near(scale(), Vector3::One() * eased(frame)));
        Frame();
    }
    Up(START);
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Near(scale(), Vector3::One() * (1 - eased(frame))));
        Frame();
    }
    // Pressed again mid-shrink: the shrink is finished at once and the growth starts from nothing.
    ASSERT_GT(scale().x, 0.3f);
    Down(START);
    EXPECT_TRUE(Near(scale(), Vector3::One() * eased(1)));
    for (int frame = 0; frame < 15; ++frame)
        Frame();
    EXPECT_TRUE(Near(scale(), Vector3::One()));
}

TEST_F(InputManagerTest, TheRayOffsetShiftsTheCursorByItsShareOfTheScreen) {
    input->useCursor = true;
    // These are 54 pixels right and 192 down. On the canvas that becomes a tenth of its width and
    // a fifth of its height, whatever the canvas size is.
    input->rayOffset = {WIDTH / 10, -HEIGHT / 5};
    const Vector2 canvasSize = canvas->CanvasSize();
    const Vector2 shift = Vector2::Scale(canvasSize, {0.1f, -0.2f});
    Down(START);
    EXPECT_TRUE(Near(cursor->AnchoredPosition(),
                     Vector2::Scale(canvasSize, {START.x / WIDTH, START.y / HEIGHT}) + shift, 1e-2f));
    const Vector2 moved = START + Vector2{-60, 120};
    Move(moved);
    Frame();
    EXPECT_TRUE(Near(cursor->AnchoredPosition(),
                     Vector2::Scale(canvasSize, {moved.x / WIDTH, moved.y / HEIGHT}) + shift, 1e-2f));
}

TEST_F(InputManagerTest, AShownCursorShrinksOnReleaseEvenOnceItIsNoLongerUsed) {
    input->useCursor = true;
    Down(START);
    for (int i = 0; i < 20; ++i)
        Frame();
    // Switched off while the cursor is at full size. Following stops at once, but the release
    // still has to shrink what is visible; an unused cursor that was never shown starts no tween
    // on release.
    input->useCursor = false;
    const Vector2 placed = cursor->AnchoredPosition();
    Move(START + Vector2{100, 0});
    Frame();
    EXPECT_TRUE(Near(cursor->AnchoredPosition(), placed)); // an unused cursor no longer follows
    Up(START);
    EXPECT_TRUE(Tween::IsTweening(cursor->GetTransform()));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(Near(cursor->GetTransform().LocalScale(), Vector3::Zero()));
}

// --- the singleton ------------------------------------------------------------------------------------

TEST_F(InputManagerTest, TheFirstLiveInputManagerIsTheInstance) {
    EXPECT_EQ(InputManager::instance.Get(), input);
    SceneObject* extra = SceneObject::Create("Extra");
    extra->AddComponent<InputManager>();
    EXPECT_EQ(InputManager::instance.Get(), input) << "a second one stays unregistered";
    // Afterwards the input pointer must not be used again. The extra manager is still alive but is
    // not promoted, so the instance is empty until another one is created.
    Destroy(&input->GetSceneObject());
    Frame();
    EXPECT_FALSE(InputManager::instance);
    InputManager* fresh = SceneObject::Create("Fresh")->AddComponent<InputManager>();
    EXPECT_EQ(InputManager::instance.Get(), fresh);
}

} // namespace
