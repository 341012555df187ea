/*
 * Plays single tweens through real engine frames and checks what they do to their targets, their
 * handles and their callbacks. A frame lasts 1/60 s, so most expected values are a frame count
 * divided by the duration, and many tests run one frame more than the duration to keep rounding
 * out of the result. Listeners count the updates and completions they hear about. The tests go
 * from plain moves, loops and stops, through delays, pauses, destroyed targets and punch, shake
 * and jump motions, to pool reuse, scene loads, engine lifetime and the place of the tween step
 * within a frame.
 */
#include "TweenFixture.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace tweentest;

namespace {

// Counts what a tween tells it; member callbacks, so its death silences them.
class Listener : public Behaviour {
public:
    int updates = 0;
    int completions = 0;
    float lastValue = 0;
    void Updated() { ++updates; }
    void Completed() { ++completions; }
    void SetValue(float v) { lastValue = v; }
};

// The listener belongs to its scene object, so the reference is good only until that object is
// destroyed.
Listener& MakeListener(const char* name = "listener") {
    return *SceneObject::Create(name)->AddComponent<Listener>();
}

using TweenTest = TweenFixture;

} // namespace

TEST_F(TweenTest, MoveEasesOutByDefaultAndLandsOnTheTarget) {
    Transform& box = Make("box");
    Listener& l = MakeListener();
    TweenHandle h = Tween::Move(box, {10, 0, 0}, 1).OnComplete(Callback::Of<&Listener::Completed>(&l));
    Frames(30);
    // OutQuad is three quarters of the way at half time.
    EXPECT_NEAR(box.Position().x, 7.5f, 1e-3f);
    EXPECT_TRUE(h.IsActive());
    // Elapsed counts seconds, not a fraction of the duration; with a one-second tween the two
    // would look alike.
    EXPECT_NEAR(h.Elapsed(), 0.5f, 1e-4f);
    Frames(30);
    // Exact equality: the last step has to set the target value itself, not something a rounding
    // error away from it.
    EXPECT_EQ(box.Position(), Vector3(10, 0, 0));
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(l.completions, 1);
    // The extra frames would reveal a second completion or a tween that never left the active
    // count.
    Frames(10);
    EXPECT_EQ(l.completions, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, EveryKindOfValueReachesItsEnd) {
    // The parent sits off the origin so that a local move differs from a world move: the child's
    // local (0, 2, 0) is (5, 2, 0) in the world.
    Transform& parent = Make("parent", {5, 0, 0});
    Transform& child = SceneObject::Create("child", &parent)->GetTransform();
    Vector2 v2{0, 0};
    Color colour = Color::Black();
    Quaternion q = Quaternion::Identity();
    float f = 1;
    Listener& l = MakeListener();

    struct Case {
        const char* name;
        // Wrapped in a function so that each tween is made when its turn comes. The cases share
        // the parent and child, so their order matters: the child's world position is checked
        // before the parent moves along z, is scaled or turns.
        std::function<TweenHandle()> start;
        std::function<bool()> landed;
    };
    const Case cases[] = {
        {"LocalMove",
         [&] {
             return Tween::LocalMove(child, {0, 2, 0}, 0.5f);
         },
         [&] {
             return Near(child.Position(), {5, 2, 0}, 1e-3f);
         }},
        {"MoveZ", [&] { return Tween::MoveZ(parent, 3, 0.5f); },
         [&] {
             return Near(parent.Position(), {5, 0, 3}, 1e-3f);
         }},
        {"Scale", [&] { return Tween::Scale(parent, 2, 0.5f); },
         [&] {
             return Near(parent.LocalScale(), {2, 2, 2}, 1e-3f);
         }},
        {"Rotate",
         [&] {
             return Tween::Rotate(parent, {0, 90, 0}, 0.5f);
         },
         [&] { return Near(parent.Forward(), Vector3::Right(), 1e-3f); }},
        {"LocalRotate",
         [&] {
             return Tween::LocalRotate(child, {-90, 0, 0}, 0.5f);
         },
         [&] { return Near(child.Forward(), Vector3::Up(), 1e-3f); }},
        {"Vector2",
         [&] {
             return Tween::To([&v2] { return v2; }, [&v2](Vector2 v) { v2 = v; }, {3, -4}, 0.5f);
         },
         [&] { return v2 == Vector2(3, -4); }},
        {"Color",
         [&] { return Tween::To([&] { return colour; }, [&](Color c) { colour = c; }, Color::Red(), 0.5f); },
         [&] { return colour == Color::Red(); }},
        {"Quaternion",
         [&] {
             return Tween::To([&] { return q; }, [&](Quaternion v) { q = v; }, Quaternion::Euler(0, 0, 90),
                              0.5f);
         },
         [&] { return Quaternion::Angle(q, Quaternion::Euler(0, 0, 90)) < 0.01f; }},
        {"Float", [&] { return Tween::Float([&] { return f; }, [&](float v) { f = v; }, -2, 0.5f); },
         [&] { return f == -2; }},
        {"Virtual", [&] { return Tween::Virtual(4, 8, 0.5f, Delegate<float>::Of<&Listener::SetValue>(&l)); },
         [&] { return l.lastValue == 8; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenHandle h = c.start();
        Frames(15);
        EXPECT_TRUE(h.IsActive());
        // Rules out a case that passes because its value was at the target all along.
        EXPECT_FALSE(c.landed());
        // 31 frames in all, one past the half second.
        Frames(16);
        EXPECT_FALSE(h.IsActive());
        EXPECT_TRUE(c.landed());
    }
}

TEST_F(TweenTest, RotationBeyond360SpinsAsManyTimesAsAsked) {
    struct Case {
        RotateMode mode;
        Vector3 to;
        float turnedDegrees; // summed over the frames, as the player sees it turn
    };
    const Case cases[] = {
        {RotateMode::FastBeyond360, {0, 720, 0}, 720},
        {RotateMode::FastBeyond360, {0, -450, 0}, -450},
        {RotateMode::Fast, {0, 720, 0}, 0},   // the shortest way to 720 is not to turn at all
        {RotateMode::Fast, {0, 270, 0}, -90}, // and to 270 it is a quarter turn back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.y);
        Transform& spinner = Make("spinner");
        Tween::Rotate(spinner, c.to, 1, c.mode).SetEase(Ease::Linear);
        float turned = 0;
        Vector3 last = spinner.Forward();
        // A full turn leaves the direction unchanged, so the turning is summed frame by frame. 720
        // degrees over 60 frames is 12 a frame, far below the 180 at which the sign of an angle
        // becomes ambiguous.
        for (int i = 0; i < 61; ++i) {
            Frames(1);
            turned += Vector3::SignedAngle(last, spinner.Forward(), Vector3::Up());
            last = spinner.Forward();
        }
        EXPECT_NEAR(turned, c.turnedDegrees, 0.5f);
        // Compares the angles modulo 360: a turn of -450 ends at 270, which counts as the same
        // heading.
        EXPECT_NEAR(Mathf::DeltaAngle(spinner.EulerAngles().y, c.to.y), 0, 0.1f);
    }
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    // A half-second cycle from 0 to 10, linear, so frame k of a cycle is at k/30 of the way.
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        int frames;
        float value;
        bool active;
    };
    // Frame 40 is ten frames into the second cycle, a third of the way. Restart is then at 10/3,
    // yoyo on its way back at 10 - 10/3 = 20/3, and incremental, which starts each cycle where the
    // last one ended, at 10 + 10/3. Frame 400 is 13 full cycles plus ten frames, and cycle 13,
    // counted from 0, runs backwards in a yoyo.
    const Case cases[] = {
        {"restart, inside the second cycle", 3, LoopType::Restart, 40, 10 / 3.f, true},
        {"restart, at a cycle boundary", 3, LoopType::Restart, 30, 0, true},
        {"restart, after the last cycle", 3, LoopType::Restart, 91, 10, false},
        {"yoyo, at the turn", 2, LoopType::Yoyo, 30, 10, true},
        {"yoyo, coming back", 2, LoopType::Yoyo, 40, 20 / 3.f, true},
        {"yoyo, even count ends at the start", 2, LoopType::Yoyo, 61, 0, false},
        {"yoyo, odd count ends at the end", 3, LoopType::Yoyo, 91, 10, false},
        {"incremental, at a boundary", 3, LoopType::Incremental, 30, 10, true},
        {"incremental, inside the second cycle", 3, LoopType::Incremental, 40, 10 + 10 / 3.f, true},
        {"incremental, after the last cycle", 3, LoopType::Incremental, 91, 30, false},
        {"endless restart", -1, LoopType::Restart, 400, 10 / 3.f, true},
        {"endless yoyo, an odd cycle", -1, LoopType::Yoyo, 400, 20 / 3.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener& l = MakeListener();
        TweenHandle h = Tween::Virtual(0, 10, 0.5f, Delegate<float>::Of<&Listener::SetValue>(&l))
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnComplete(Callback::Of<&Listener::Completed>(&l));
        Frames(c.frames);
        EXPECT_NEAR(l.lastValue, c.value, 1e-3f);
        EXPECT_EQ(h.IsActive(), c.active);
        // Completion is reported once for the whole tween, not at each cycle boundary.
        EXPECT_EQ(l.completions, c.active ? 0 : 1);
        if (c.loops < 0) {
            // The integer division is intended: 13 cycles are complete and the fourteenth is under
            // way.
            EXPECT_EQ(h.CompletedLoops(), 400 / 30);
        }
        // Several cases stop in the middle or never end, and would otherwise play on into the next
        // ones.
        h.Kill();
    }
}

TEST_F(TweenTest, KillCompleteAndTheirByTargetForms) {
    struct Case {
        const char* name;
        std::function<void(Transform&, TweenHandle)> stop;
        // Jumping and completing are separate flags because Tween::Complete(target, false) puts
        // the box at the end without calling OnComplete.
        bool jumpsToEnd;
        bool completes;
    };
    const Case cases[] = {
        {"Kill", [](Transform&, TweenHandle h) { h.Kill(); }, false, false},
        {"Kill(complete)", [](Transform&, TweenHandle h) { h.Kill(true); }, true, true},
        {"Complete", [](Transform&, TweenHandle h) { h.Complete(); }, true, true},
        {"Tween::Kill(target)", [](Transform& t, TweenHandle) { EXPECT_EQ(Tween::Kill(t), 1); }, false,
         false},
        {"Tween::Kill(target, complete)",
         [](Transform& t, TweenHandle) { EXPECT_EQ(Tween::Kill(t, true), 1); }, true, true},
        {"Tween::Complete(target)", [](Transform& t, TweenHandle) { EXPECT_EQ(Tween::Complete(t), 1); }, true,
         true},
        {"Tween::Complete(target, no callbacks)",
         [](Transform& t, TweenHandle) { EXPECT_EQ(Tween::Complete(t, false), 1); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& box = Make("box");
        Listener& l = MakeListener();
        TweenHandle h = Tween::Move(box, {10, 0, 0}, 1)
                            .SetEase(Ease::Linear)
                            .OnComplete(Callback::Of<&Listener::Completed>(&l))
                            .OnUpdate(Callback::Of<&Listener::Updated>(&l));
        Frames(15);
        EXPECT_TRUE(Tween::IsTweening(box));
        // A quarter of the way, about 2.5. A plain Kill must leave the box right here.
        const float stoppedAt = box.Position().x;
        c.stop(box, h);
        EXPECT_FALSE(h.IsActive());
        EXPECT_FALSE(Tween::IsTweening(box));
        EXPECT_EQ(l.completions, c.completes ? 1 : 0);
        EXPECT_FLOAT_EQ(box.Position().x, c.jumpsToEnd ? 10.0f : stoppedAt);
        // Read after the stop, so an update sent by the stop itself is allowed, but none may
        // follow it.
        const int updates = l.updates;
        Frames(60);
        EXPECT_FLOAT_EQ(box.Position().x, c.jumpsToEnd ? 10.0f : stoppedAt);
        EXPECT_EQ(l.updates, updates);
        EXPECT_EQ(l.completions, c.completes ? 1 : 0);
        // A second stop through the stale handle changes nothing.
        h.Complete();
        EXPECT_EQ(l.completions, c.completes ? 1 : 0);
    }
}

TEST_F(TweenTest, CompletingAnEndlessLoopFinishesTheCycleUnderWay) {
    Listener& l = MakeListener();
    TweenHandle h = Tween::Virtual(0, 10, 0.5f, Delegate<float>::Of<&Listener::SetValue>(&l))
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Yoyo)
                        .OnComplete(Callback::Of<&Listener::Completed>(&l));
    Frames(40); // in the second (backwards) cycle
    h.Complete();
    // The cycle under way runs from 10 back to 0, so finishing it means 0. The 10 given as the end
    // value would be wrong here.
    EXPECT_EQ(l.lastValue, 0);
    EXPECT_EQ(l.completions, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, OnUpdateFollowsEveryChangeAndNotTheDelay) {
    Listener& l = MakeListener();
    Transform& box = Make("box");
    // 0.26 s ends between frames 15 (0.25 s) and 16 (0.267 s), so rounding cannot move the first
    // update to another frame.
    Tween::Move(box, {1, 0, 0}, 0.5f).SetDelay(0.26f).OnUpdate(Callback::Of<&Listener::Updated>(&l));
    Frames(15);
    EXPECT_EQ(l.updates, 0);
    // One per frame from the first frame past the delay (16) through the one that ends it (46).
    Frames(100);
    EXPECT_EQ(l.updates, 31);
}

TEST_F(TweenTest, DelayHoldsTheStartUntilItEnds) {
    Transform& box = Make("box");
    TweenHandle h = Tween::Move(box, {10, 0, 0}, 1).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(20);
    EXPECT_EQ(box.Position().x, 0);
    // Elapsed leaves the delay out and is still zero after 20 frames of waiting.
    EXPECT_EQ(h.Elapsed(), 0);
    // Moved by someone else while waiting: the tween starts from where the box is when it begins.
    box.SetPosition({4, 0, 0});
    // Ten frames use up the delay and thirty are half of the move. From 4 to 10 the middle is 7; a
    // start value read when the tween was made would give 5.
    Frames(10 + 30);
    EXPECT_NEAR(box.Position().x, 7, 1e-3f);
    Frames(31);
    EXPECT_EQ(box.Position().x, 10);
}

TEST_F(TweenTest, UnscaledTweensPlayThroughAPause) {
    Transform& scaled = Make("scaled");
    Transform& unscaled = Make("unscaled");
    Tween::Move(scaled, {1, 0, 0}, 0.5f);
    TweenHandle menu = Tween::Move(unscaled, {1, 0, 0}, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(31);
    EXPECT_EQ(scaled.Position().x, 0);
    EXPECT_EQ(unscaled.Position().x, 1);
    EXPECT_FALSE(menu.IsActive());
    // The scaled tween has not advanced at all. At double speed its half second passes in 15
    // frames.
    Time::SetTimeScale(2);
    Frames(15);
    EXPECT_EQ(scaled.Position().x, 1);
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, PauseFreezesAndPlayResumes) {
    Transform& box = Make("box");
    TweenHandle h = Tween::Move(box, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    // A paused tween does not count as tweening its target, though its handle can still resume it.
    EXPECT_FALSE(Tween::IsTweening(box));
    // Twice the duration, so a pause that merely slowed the tween would be noticed.
    Frames(60);
    EXPECT_NEAR(box.Position().x, 0.5f, 1e-4f);
    h.Play();
    // Exactly the 15 frames that were left at the pause: the time spent paused is not made up.
    Frames(15);
    EXPECT_EQ(box.Position().x, 1);
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
    Transform& doomed = Make("doomed");
    Transform& survivor = Make("survivor");
    Listener& l = MakeListener();
    TweenHandle onDoomed = Tween::Move(doomed, {1, 0, 0}, 1)
                               .OnUpdate(Callback::Of<&Listener::Updated>(&l))
                               .OnComplete(Callback::Of<&Listener::Completed>(&l));
    // Waiting in its delay when its target goes.
    TweenHandle delayed =
        Tween::Scale(doomed, 3, 1).SetDelay(2).OnComplete(Callback::Of<&Listener::Completed>(&l));
    TweenHandle onSurvivor = Tween::Move(survivor, {1, 0, 0}, 1);
    Frames(10);
    Destroy(&doomed.GetSceneObject());
    Frames(1); // destruction happens at the end of this frame
    // The tween may still have moved the target in the frame that destroyed it, so the count is
    // read after that frame.
    const int updates = l.updates;
    // 131 frames in all, or 2.18 s. That is past the two-second delay, so the waiting scale would
    // have begun on its dead target by now.
    Frames(120);
    EXPECT_FALSE(onDoomed.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    EXPECT_EQ(l.updates, updates);
    EXPECT_EQ(l.completions, 0);
    EXPECT_EQ(survivor.Position().x, 1);
    EXPECT_FALSE(onSurvivor.IsActive());
    // Stale handles of the dead target stay harmless.
    onDoomed.Kill(true);
    // Setters on a stale handle return something that can be chained on, so a call chain needs no
    // check in between.
    onDoomed.SetEase(Ease::InBack).SetLoops(3);
    EXPECT_EQ(l.completions, 0);
}

TEST_F(TweenTest, HandlerOwnerDyingSilencesAValueTween) {
    Listener& owner = MakeListener("owner");
    Listener& other = MakeListener("other");
    // This tween has no target transform. Its life hangs on the owner of the value handler, and
    // the completion goes to another listener that stays alive, so the silence cannot come from a
    // dead receiver.
    TweenHandle h = Tween::Virtual(0, 1, 1, Delegate<float>::Of<&Listener::SetValue>(&owner))
                        .OnComplete(Callback::Of<&Listener::Completed>(&other));
    Frames(5);
    Destroy(&owner.GetSceneObject());
    Frames(70);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(other.completions, 0);
}

TEST_F(TweenTest, PunchSwingsAndComesBack) {
    struct Case {
        const char* name;
        std::function<TweenHandle(Transform&)> start;
        // The rotation case divides by its 45 degree punch, which puts its result on a scale where
        // the shared threshold of 0.3 makes sense.
        std::function<float(Transform&)> distance; // from the resting placement
    };
    const Case cases[] = {
        {"position",
         [](Transform& t) {
             return Tween::PunchPosition(t, {0, 2, 0}, 1);
         },
         [](Transform& t) {
             return Vector3::Distance(t.LocalPosition(), {1, 1, 1});
         }},
        {"scale",
         [](Transform& t) {
             return Tween::PunchScale(t, {0.5f, 0.5f, 0.5f}, 1, 6, 0.5f);
         },
         [](Transform& t) {
             return Vector3::Distance(t.LocalScale(), {1, 1, 1});
         }},
        {"rotation",
         [](Transform& t) {
             return Tween::PunchRotation(t, {0, 45, 0}, 1);
         },
         [](Transform& t) { return Quaternion::Angle(t.LocalRotation(), Quaternion::Identity()) / 45.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rests away from the origin, so a punch that swung around zero instead of the starting
        // position would be seen.
        Transform& t = Make("punched", {1, 1, 1});
        TweenHandle h = c.start(t).SetEase(Ease::Linear);
        float furthest = 0;
        // 59 of the 60 frames: the loop stays within the swing, and the single frame after it must
        // end the tween back at rest.
        for (int i = 0; i < 59; ++i) {
            Frames(1);
            furthest = std::max(furthest, c.distance(t));
        }
        EXPECT_GT(furthest, 0.3f);
        Frames(1);
        EXPECT_FALSE(h.IsActive());
        EXPECT_NEAR(c.distance(t), 0, 1e-4f);
    }
}

TEST_F(TweenTest, ShakeStaysWithinStrengthReturnsAndRepeatsWithTheSeed) {
    auto play = [&](uint32_t seed) {
        // The shake takes its randomness from the global generator, so it is seeded right before
        // the tween is made. The same seed must then give the same path.
        Random::InitState(seed);
        Transform& t = Make("shaken", {0, 1, 0});
        Tween::ShakePosition(t, 1, {1, 0, 1}, 20);
        std::vector<Vector3> path;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            path.push_back(t.LocalPosition());
        }
        // Not recorded: the path stays at 60 entries, of which the last is the moment the shake
        // ends.
        Frames(1);
        return path;
    };
    const std::vector<Vector3> first = play(7);
    const std::vector<Vector3> again = play(7);
    const std::vector<Vector3> other = play(8);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    float furthest = 0;
    for (Vector3 p : first) {
        EXPECT_EQ(p.y, 1); // no strength on y: it stays put
        furthest = std::max(furthest, Vector3::Distance(p, {0, 1, 0}));
        EXPECT_LE(std::abs(p.x), 1.0f + 1e-4f);
        EXPECT_LE(std::abs(p.z), 1.0f + 1e-4f);
    }
    // A shake that never moved would meet the upper limits above, so a lower one is needed too.
    EXPECT_GT(furthest, 0.4f);
    EXPECT_TRUE(Near(first.back(), {0, 1, 0}, 1e-4f));
}

TEST_F(TweenTest, JumpHopsAndLandsOnTheTarget) {
    Transform& frog = Make("frog", {0, 0, 0});
    // Three hops of height 2 in 1.5 s, that is 30 frames a hop and 90 in all.
    TweenHandle h = Tween::Jump(frog, {6, 0, 0}, 2, 3, 1.5f).SetEase(Ease::Linear);
    int landings = 0;
    float highest = 0;
    float previousY = 0;
    bool rising = false;
    for (int i = 0; i < 91; ++i) {
        Frames(1);
        const float y = frog.Position().y;
        highest = std::max(highest, y);
        // Counts the first lower frame after a rise. The flag is cleared on the way down, so each
        // hop adds one.
        if (rising && y < previousY) ++landings; // counts each apex
        rising = y > previousY;
        previousY = y;
        // Linear along x all the way.
        EXPECT_NEAR(frog.Position().x, std::min(6.0f, 6.0f * (i + 1) / 90.0f), 1e-3f);
    }
    EXPECT_EQ(landings, 3);
    // The apex may fall slightly between two frames, hence the tolerance.
    EXPECT_NEAR(highest, 2, 0.02f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(frog.Position(), Vector3(6, 0, 0));
}

TEST_F(TweenTest, FromAndRelative) {
    Transform& from = Make("from", {1, 1, 1});
    // From swaps the roles: the given value becomes the start, and the place where the object
    // stood becomes the end.
    Tween::Move(from, {5, 1, 1}, 0.5f).From();
    // Applied at once, before any frame.
    EXPECT_EQ(from.Position(), Vector3(5, 1, 1));
    Frames(31);
    EXPECT_EQ(from.Position(), Vector3(1, 1, 1));

    Transform& by = Make("by", {1, 1, 1});
    // The value is an offset to add: (1, 1, 1) plus (1, 2, 3) gives (2, 3, 4).
    Tween::Move(by, {1, 2, 3}, 0.5f).SetRelative();
    Frames(31);
    EXPECT_TRUE(Near(by.Position(), {2, 3, 4}, 1e-5f));

    Transform& turn = Make("turn");
    turn.SetEulerAngles({0, 30, 0});
    // Relative angles add up as well: 30 + 60 = 90.
    Tween::Rotate(turn, {0, 60, 0}, 0.5f).SetRelative();
    Frames(31);
    EXPECT_NEAR(turn.EulerAngles().y, 90, 0.05f);
}

namespace {
// Chains tweens from completion callbacks, as game code does.
class Chainer : public Behaviour {
public:
    TweenHandle victim;
    int hops = 0;
    // Runs inside the completion of the previous move. The first hop kills a tween that is still
    // playing, later ones repeat the kill on a stale handle, which does nothing. Hops one and two
    // start moves to 2 and 3; the third starts none, and the chain ends.
    void Hop() {
        victim.Kill();
        if (++hops < 3) Tween::MoveX(GetTransform(), static_cast<float>(hops + 1), 0.25f).OnComplete(Next());
    }
    Callback Next() { return Callback::Of<&Chainer::Hop>(this); }
};
} // namespace

TEST_F(TweenTest, CompletionCallbacksMayMakeAndKillTweens) {
    auto* chainer = SceneObject::Create("chainer")->AddComponent<Chainer>();
    Transform& bystander = Make("bystander");
    // Ten seconds long, so it cannot end by itself during the test. If it is inactive, Hop killed
    // it.
    chainer->victim = Tween::Move(bystander, {100, 0, 0}, 10);
    Tween::MoveX(chainer->GetTransform(), 1, 0.25f).OnComplete(chainer->Next());
    Frames(16);
    EXPECT_EQ(chainer->hops, 1);
    EXPECT_FALSE(chainer->victim.IsActive());
    const float bystanderX = bystander.Position().x;
    // 56 frames in all. Three moves of 15 frames need 45, and the rest is slack for the frames in
    // which the chain passes from one move to the next.
    Frames(40);
    EXPECT_EQ(chainer->hops, 3);
    EXPECT_EQ(chainer->GetTransform().Position().x, 3);
    EXPECT_EQ(bystander.Position().x, bystanderX);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, CompleteFromItsOwnUpdateHappensOnce) {
    Listener& l = MakeListener();
    Transform& box = Make("box");
    // Declared before the tween is made because the callback captures it by reference. The
    // callback first runs in a later frame, when the handle has been assigned.
    TweenHandle h;
    h = Tween::Move(box, {1, 0, 0}, 1)
            .OnUpdate(Callback([&h] { h.Complete(); }))
            .OnComplete(Callback::Of<&Listener::Completed>(&l));
    // The first update completes the tween from within, so a one-second move is at its end after
    // one frame, and the step that was under way must not complete it again.
    Frames(1);
    EXPECT_EQ(box.Position().x, 1);
    EXPECT_EQ(l.completions, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, RecycledSlotsDoNotWakeStaleHandles) {
    Transform& box = Make("box");
    std::vector<TweenHandle> old;
    for (int i = 0; i < 50; ++i)
        old.push_back(Tween::MoveX(box, 1, 0.05f));
    // The tweens last three frames, so all fifty slots are free again after five.
    Frames(5);
    const size_t pool = TweenSystem::Existing()->PoolSize();
    // If finished tweens did not give their slots back, the pool would grow with these 250 further
    // tweens.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 50; ++i)
            Tween::MoveX(box, 1, 0.05f);
        Frames(5);
    }
    EXPECT_EQ(TweenSystem::Existing()->PoolSize(), pool);
    // Most likely to take over a slot that one of the old handles still refers to. Killing through
    // those handles must not reach it.
    TweenHandle fresh = Tween::MoveX(box, 2, 1);
    for (TweenHandle h : old) {
        EXPECT_FALSE(h.IsActive());
        h.Kill();
    }
    EXPECT_TRUE(fresh.IsActive());
}

TEST_F(TweenTest, CallbacksMayMakeHundredsOfTweensWhileTheirOwnKeepsPlaying) {
    // Each burst outgrows the pool from inside a running tween's callback: a record that moved under
    // it would show here, and under the sanitizers.
    Transform& mover = Make("mover");
    Transform& crowd = Make("crowd");
    std::vector<TweenHandle> first, second;
    // Lets the one burst function fill either list; the completion callback switches it to the
    // second list before calling burst again.
    std::vector<TweenHandle>* into = &first;
    auto burst = [&] {
        for (int i = 0; i < 600; ++i)
            into->push_back(Tween::LocalMoveZ(crowd, 5, 0.2f));
    };
    int updates = 0, completions = 0;
    Tween::Sequence()
        .Append(Tween::MoveX(mover, 1, 0.5f).SetEase(Ease::Linear).OnUpdate(Callback([&updates, &burst] {
            // The increment comes after the comparison, so the burst happens in the first update
            // only.
            if (updates++ == 0) burst();
        })))
        .Append(Tween::MoveY(mover, 2, 0.5f).SetEase(Ease::Linear))
        .OnComplete(Callback([&completions, &into, &second, &burst] {
            ++completions;
            into = &second;
            burst();
        }));
    // 0.1 s in: the mover is a fifth of the way along x, and the burst tweens, which last 0.2 s,
    // are still playing.
    Frames(6);
    EXPECT_NEAR(mover.Position().x, 0.2f, 1e-3f);
    ASSERT_EQ(first.size(), 600u);
    EXPECT_TRUE(std::all_of(first.begin(), first.end(), [](TweenHandle h) { return h.IsActive(); }));
    // Taken once the first burst is in, as the size the second one must not exceed.
    const size_t pool = TweenSystem::Existing()->PoolSize();

    // Frame 61 in all. The sequence ended in frame 60 and made its second burst there, while the
    // first burst had finished long before and freed its slots.
    Frames(55); // just past the end of the sequence
    EXPECT_TRUE(Near(mover.Position(), {1, 2, 0}));
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(second.size(), 600u);
    EXPECT_EQ(TweenSystem::Existing()->PoolSize(), pool) << "the second burst reuses the first one's slots";
    EXPECT_TRUE(std::none_of(first.begin(), first.end(), [](TweenHandle h) { return h.IsActive(); }));
    EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](TweenHandle h) { return h.IsActive(); }));

    // The second burst needs 12 frames, so nothing may be left active after these.
    Frames(15);
    EXPECT_EQ(crowd.LocalPosition().z, 5);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, BadValuesAreReportedAndSafe) {
    LogCapture log;
    Transform& box = Make("box");
    // Both bad values are reported and then count as zero, so the tween lands in the first frame.
    TweenHandle h = Tween::Move(box, {1, 0, 0}, -1).SetDelay(std::nanf(""));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "delay"));
    Frames(1);
    EXPECT_EQ(box.Position().x, 1);
    EXPECT_FALSE(h.IsActive());
    // A zero-length endless loop must not spin forever.
    TweenHandle spin = Tween::MoveY(box, 1, 0).SetLoops(-1);
    // One frame is enough: a loop without length is ended after reaching its target, even though
    // it was asked to repeat endlessly.
    Frames(1);
    EXPECT_FALSE(spin.IsActive());
    EXPECT_EQ(box.Position().y, 1);
}

TEST_F(TweenTest, SceneLoadEndsTweensOfTheOldScene) {
    int built = 0;
    engine.GetSceneLoader().Register(0, "Island", [&built] { ++built; });
    Listener& keptListener = MakeListener("kept");
    // Lets this object survive the load. Its tween must go on, while the one on the ordinary
    // object ends with the scene.
    KeepAcrossLoads(keptListener.GetSceneObject());
    Transform& kept = keptListener.GetTransform();
    Transform& local = Make("local");
    float loose = 0;
    TweenHandle onKept = Tween::Move(kept, {1, 0, 0}, 1);
    TweenHandle onLocal = Tween::Move(local, {1, 0, 0}, 1);
    // Tied to no object at all. The variable it changes would still be there after the load, but
    // the tween must end all the same.
    TweenHandle untargeted = Tween::Float([&loose] { return loose; }, [&loose](float v) { loose = v; }, 1, 1);
    Frames(5);
    SceneManager::LoadScene(0);
    Frames(1);
    // Read after the load frame, since the tween may still have advanced within it.
    const float looseAtLoad = loose;
    // 76 frames in all, enough for the surviving one-second move to finish.
    Frames(70);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(kept.Position().x, 1);
    EXPECT_FALSE(onKept.IsActive());
    EXPECT_FALSE(onLocal.IsActive());
    EXPECT_FALSE(untargeted.IsActive());
    EXPECT_EQ(loose, looseAtLoad);
}

TEST(TweenEngines, ANewEngineGetsAFreshSystemAndOldHandlesStayInert) {
    // This test makes its own engines and has no fixture, so it turns the log echo off and on
    // itself.
    Log::SetEcho(false);
    TweenHandle old;
    {
        Engine first;
        Transform& t = SceneObject::Create("a")->GetTransform();
        // Ten seconds long, so it is still playing when its engine is destroyed at the end of the
        // block.
        old = Tween::Move(t, {1, 0, 0}, 10);
        first.RunFrame(FRAME);
        EXPECT_TRUE(old.IsActive());
    }
    EXPECT_FALSE(old.IsActive()); // no engine at all
    {
        Engine second;
        // The second engine has its own tween system, and the old handle must not match anything
        // in it, neither here nor after new tweens are made.
        EXPECT_FALSE(old.IsActive());
        old.Kill(true);
        Transform& t = SceneObject::Create("b")->GetTransform();
        TweenHandle h = Tween::Move(t, {2, 0, 0}, 0.1f);
        // Seven frames, one more than the 0.1 s move needs.
        for (int i = 0; i < 7; ++i)
            second.RunFrame(FRAME);
        EXPECT_EQ(t.Position().x, 2);
        EXPECT_FALSE(h.IsActive());
        // Making a tween must find or add the tween system once and not register another one.
        EXPECT_EQ(std::count(second.Systems().begin(), second.Systems().end(), TweenSystem::Existing()), 1);
    }
    LogCapture log;
    // Both engines are gone here. The call logs an error and returns an inactive handle, so
    // callers can go on using the result.
    TweenHandle none = Tween::Virtual(0, 1, 1, Delegate<float>());
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no Engine"));
    Log::SetEcho(true);
}

namespace {
// Looks at a tweened box from both sides of the engine's tween step.
class Watcher : public Behaviour {
public:
    // Must be set before the first frame, because OnFrame reads the box through it.
    Ref<Transform> box;
    std::vector<float> seenInFrame, seenLate;

protected:
    void OnFrame() override {
        // Recorded before the tween is made, so the first entry is the untouched position.
        seenInFrame.push_back(box->Position().x);
        // Starts the tween in the first frame only; later frames just look.
        if (seenInFrame.size() == 1) Tween::MoveX(*box, 1, 0.5f).SetEase(Ease::Linear);
    }
    void OnLateFrame() override { seenLate.push_back(box->Position().x); }
};
} // namespace

TEST_F(TweenTest, TweensAdvanceAfterFrameHooksAndBeforeLateOnes) {
    Transform& box = Make("box");
    auto* watcher = SceneObject::Create("watcher")->AddComponent<Watcher>();
    watcher->box = &box;
    Frames(2);
    ASSERT_EQ(watcher->seenLate.size(), 2u);
    // Made in OnFrame, the tween already moved by that frame's time when OnLateFrame looks.
    EXPECT_EQ(watcher->seenInFrame[0], 0);
    // One frame of 1/60 s in a half-second linear move from 0 to 1 is 1/30 of the way.
    EXPECT_NEAR(watcher->seenLate[0], 1 / 30.f, 1e-5f);
    // The next frame hook still sees the old position: the tween step comes after it, and the late
    // hook then sees 2/30.
    EXPECT_NEAR(watcher->seenInFrame[1], 1 / 30.f, 1e-5f);
    EXPECT_NEAR(watcher->seenLate[1], 2 / 30.f, 1e-5f);
}
