// Procedural clips posing the rig through frames: keyframes and function tracks, the channels a clip
// owns, 1D and 2D blends by float parameters, and cross-fades between states.
#include "tests/platform/animation/AnimatorFixture.h"

#include "platform/math/Mathf.h"

#include <cmath>

namespace animtest {
namespace {

using platform::AnimationClip;
using platform::Quaternion;
using platform::Vector3;

// Keys sit at 0 and 1 because key times are fractions of the clip, not seconds: `seconds`
// stretches the same swing without moving its keys. The clip names the shoulder and nothing else,
// so the body and head stay free for other checks.
std::shared_ptr<AnimationClip> Swing(const char* name, float degrees, float seconds = 1) {
    auto clip = std::make_shared<AnimationClip>(name, seconds);
    clip->RotationEuler("Body/ArmL", 0, {0, 0, 0}).RotationEuler("Body/ArmL", 1, {0, 0, degrees});
    return clip;
}

// One key gives a pose that is constant over the whole clip, so time plays no part in the blend
// tests. The body's x and z then show the blend weights directly: 0.25 of a clip at x = 1 mixed
// with 0.75 of one at x = 0 puts the body at 0.25.
std::shared_ptr<AnimationClip> At(const char* name, float x, float z) {
    auto clip = std::make_shared<AnimationClip>(name, 1);
    clip->Position("Body", 0, {x, 1, z});
    return clip;
}

TEST_F(AnimatorFixture, KeyframesInterpolateLinearlyOverNormalisedTime) {
    auto clip = Slide("slide", 2, 2);                   // 2 s, body x 0 -> 2
    clip->RotationEuler("Body/ArmL", 0.5f, {0, 0, 90}); // one key: held all through
    // The second head key lies at 0.25, exactly where the first check lands (0.5 s of 2 s), so the
    // head must have arrived by then and must stay there for the rest of the clip.
    clip->Position("Body/Head", 0, {0, 0.6f, 0}).Position("Body/Head", 0.25f, {0, 1.6f, 0});
    graph->AddState("Slide", clip);
    Start();
    Frames(30); // 0.5 s: a quarter of the clip
    EXPECT_TRUE(Near(body->LocalPosition(), {0.5f, 1, 0}, 1e-3f));
    EXPECT_TRUE(SameRotation(shoulder->LocalRotation(), Quaternion::Euler(0, 0, 90)));
    EXPECT_TRUE(Near(head->LocalPosition(), {0, 1.6f, 0}, 1e-3f)) << "held after its last key";
    // These come on top of the first 30 frames: 90 / 60 = 1.5 s, or 0.75 of the clip, and 0.75 * 2
    // gives x = 1.5.
    Frames(60); // 1.5 s
    EXPECT_TRUE(Near(body->LocalPosition(), {1.5f, 1, 0}, 1e-3f));
    // The offset is the elbow's rest position plus the hand's, (0, -0.4, 0) + (0, -0.4, 0.05). The
    // sum holds because no track turns the elbow; the shoulder's rotation alone swings the hand.
    EXPECT_TRUE(
        Near(hand->Position(), shoulder->Position() + shoulder->Rotation() * Vector3{0, -0.8f, 0.05f}, 1e-3f))
        << "children of an animated bone follow it";
}

// Half of the 1 s clip gives half of 120 degrees. After 75 frames the time is 1.25, which wraps to
// 0.25 and gives 0.25 * 120 = 30; without the wrap the arm would be held at 120.
TEST_F(AnimatorFixture, RotationKeysTakeTheShortWayAndLoopingWrapsTime) {
    graph->AddState("Swing", Swing("swing", 120));
    Start();
    Frames(30);
    EXPECT_TRUE(SameRotation(shoulder->LocalRotation(), Quaternion::Euler(0, 0, 60), 0.1f));
    Frames(45); // 1.25 loops
    EXPECT_TRUE(SameRotation(shoulder->LocalRotation(), Quaternion::Euler(0, 0, 30), 0.1f));
}

// Writes y alone, around the head's rest height of 0.6. At t = 0.25 the sine is 1, so y = 0.7,
// which is what the test expects after 15 frames of a 1 s clip. The rotation parameter is unnamed
// because the track is added without that channel.
void Bob(float t, Vector3& position, Quaternion&) {
    position.y = 0.6f + 0.1f * std::sin(t * 2 * platform::Mathf::PI);
}

TEST_F(AnimatorFixture, AFunctionTrackMovesOnlyTheChannelsItNames) {
    auto clip = std::make_shared<AnimationClip>("bob", 1);
    // The two flags say which channels the function drives: position yes, rotation no. The second
    // one is what lets the rotation set below survive.
    clip->Function("Body/Head", &Bob, true, false);
    graph->AddState("Bob", clip);
    Start();
    // Set after Start and before the frames run, so a track that wrote the rotation would
    // overwrite the 30 degrees and fail the check.
    head->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    Frames(15); // a quarter: the top of the bob
    EXPECT_TRUE(Near(head->LocalPosition(), {0, 0.7f, 0}, 1e-3f));
    EXPECT_TRUE(SameRotation(head->LocalRotation(), Quaternion::Euler(0, 30, 0)))
        << "a rotation the clip does not move is the game's to set";
    // The track's path runs through Body to reach Head, but passing through a bone does not
    // animate it, so the position set here must last.
    body->SetLocalPosition({5, 5, 5});
    Frames(1);
    EXPECT_TRUE(Near(body->LocalPosition(), {5, 5, 5})) << "a bone no clip names is left alone";
}

// 120 frames are two lengths of the clip. The pose stops at the last key, x = 1, while the
// normalised time runs on to 2, so a time above 1 does not by itself mean that the state loops.
TEST_F(AnimatorFixture, AClipThatDoesNotLoopHoldsItsLastPose) {
    graph->AddState("Once", Slide("once", 1), 1, false);
    Start();
    Frames(120);
    EXPECT_TRUE(Near(body->LocalPosition(), {1, 1, 0}));
    EXPECT_NEAR(animator->NormalizedTime(), 2, 1e-3f);
}

TEST_F(AnimatorFixture, StateSpeedAndAnimatorSpeedScalePlayback) {
    graph->AddState("Fast", Slide("fast", 1, 2), 2);
    Start();
    animator->speed = 0.5f;
    Frames(60); // 1 s at 2 x 0.5 of a 2 s clip
    // Tells the product from either factor alone: with the state's 2 the time would be 1, with the
    // animator's 0.5 it would be 0.25.
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-3f);
    EXPECT_TRUE(Near(body->LocalPosition(), {0.5f, 1, 0}, 1e-3f));
}

TEST_F(AnimatorFixture, ABlendByOneParameterWeighsTheTwoNeighbours) {
    graph->AddFloat("MoveX");
    // The clips are listed as -1, 1, 0, out of order on purpose of the check: neighbours have to
    // be found by their threshold, not by their place in the list.
    graph->AddBlend1D(
        "Strafe", "MoveX",
        {{At("left", -1, 0), {-1, 0}}, {At("right", 1, 0), {1, 0}}, {At("still", 0, 0), {0, 0}}});
    Start();
    struct Case {
        float moveX, left, still, right;
    };
    // Between thresholds the weight is linear: 0.25 lies a quarter of the way from still (0) to
    // right (1), hence 0.75 and 0.25. Values beyond the outer clips, 3 and -3, give the end clip
    // full weight and do not extrapolate.
    const Case cases[] = {
        {0, 0, 1, 0},  {0.25f, 0, 0.75f, 0.25f}, {-0.5f, 0.5f, 0.5f, 0}, {1, 0, 0, 1}, {3, 0, 0, 1},
        {-3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moveX);
        animator->SetFloat("MoveX", c.moveX);
        // One frame is enough, because the weights follow the parameter at once with no smoothing
        // from the previous case.
        Frames(1);
        EXPECT_NEAR(animator->ClipWeight("left"), c.left, 1e-5f);
        EXPECT_NEAR(animator->ClipWeight("still"), c.still, 1e-5f);
        EXPECT_NEAR(animator->ClipWeight("right"), c.right, 1e-5f);
        // The clips stand at x = -1, 0 and 1, so the blended x is right minus left: at -0.5 it is
        // 0 - 0.5. This ties the reported weights to the pose itself.
        EXPECT_NEAR(body->LocalPosition().x, c.right - c.left, 1e-5f);
    }
}

TEST_F(AnimatorFixture, ABlendByTwoParametersIsExactOnItsClipsAndSumsToOneBetween) {
    graph->AddFloat("MoveX");
    graph->AddFloat("MoveY");
    graph->AddBlend2D("Run", "MoveX", "MoveY",
                      {{At("idle", 0, 0), {0, 0}},
                       {At("right", 1, 0), {1, 0}},
                       {At("left", -1, 0), {-1, 0}},
                       {At("forward", 0, 1), {0, 1}},
                       {At("back", 0, -1), {0, -1}}});
    Start();
    // Each row checks one clip at one point, so a point appears again for every further clip worth
    // checking there.
    struct Case {
        float x, y;
        const char* clip; // the clip that must carry the given weight
        float weight;
    };
    // At (0.5, 0.5) right and forward get a third each and the opposite clips nothing; with the
    // sum check below, the last third must belong to idle. The point (2, 0) lies outside the clips
    // and still gives right its full weight of 1.
    const Case cases[] = {
        {0, 0, "idle", 1},
        {1, 0, "right", 1},
        {0, -1, "back", 1},
        {0.5f, 0, "right", 0.5f},
        {0.5f, 0, "idle", 0.5f},
        {0, 0.25f, "forward", 0.25f},
        {0.5f, 0.5f, "left", 0},
        {0.5f, 0.5f, "back", 0},
        {0.5f, 0.5f, "right", 1 / 3.0f},
        {0.5f, 0.5f, "forward", 1 / 3.0f},
        {2, 0, "right", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") " << c.clip);
        animator->SetFloat("MoveX", c.x);
        animator->SetFloat("MoveY", c.y);
        Frames(1);
        EXPECT_NEAR(animator->ClipWeight(c.clip), c.weight, 1e-4f);
        // A sum other than 1 would scale the pose, for example pulling the body below its height
        // of 1 even though every clip holds it there.
        const float sum = animator->ClipWeight("idle") + animator->ClipWeight("right") +
                          animator->ClipWeight("left") + animator->ClipWeight("forward") +
                          animator->ClipWeight("back");
        EXPECT_NEAR(sum, 1, 1e-4f);
    }
    // Halfway between idle at x = 0 and left at x = -1, so the body must stand at -0.5 with its
    // height unchanged.
    animator->SetFloat("MoveX", -0.5f);
    animator->SetFloat("MoveY", 0);
    Frames(1);
    EXPECT_TRUE(Near(body->LocalPosition(), {-0.5f, 1, 0}, 1e-4f)) << "between two clips the pose is linear";
}

TEST_F(AnimatorFixture, ACrossFadeBlendsPositionsAndRotationsAndHandsBackTheRestPose) {
    graph->AddBool("Go");
    // A swing of 0 degrees still owns the shoulder's rotation but has no head track, so the head
    // has something to blend with only if its rest pose stands in.
    auto from = Swing("from", 0);
    auto to = std::make_shared<AnimationClip>("to", 1);
    to->RotationEuler("Body/ArmL", 0, {0, 0, 90}).Position("Body/Head", 0, {0, 2, 0});
    graph->AddState("From", from);
    graph->AddState("To", to);
    graph->AddTransition("From", "To").WhenBool("Go", true).Blend(1);
    graph->AddTransition("To", "From").WhenBool("Go", false).Blend(0.5f);
    Start();
    Frames(1);
    animator->SetBool("Go", true);
    // The first of the 31 frames takes the transition and the other 30 advance it, half of the 1 s
    // fade. The shoulder is then halfway from 0 to 90, and the head halfway from its rest height
    // 0.6 to 2, at 1.3.
    Frames(31); // half a second into the fade
    EXPECT_TRUE(SameRotation(shoulder->LocalRotation(), Quaternion::Euler(0, 0, 45), 0.5f));
    EXPECT_TRUE(Near(head->LocalPosition(), {0, 1.3f, 0}, 1e-3f))
        << "the source state holds the head at rest";
    Frames(60);
    EXPECT_TRUE(SameRotation(shoulder->LocalRotation(), Quaternion::Euler(0, 0, 90)));
    animator->SetBool("Go", false);
    // Longer than the 0.5 s fade back, so the checks see From on its own, with no share of To left
    // in the pose.
    Frames(60);
    EXPECT_EQ(animator->CurrentStateName(), "From");
    EXPECT_TRUE(Near(head->LocalPosition(), {0, 0.6f, 0}))
        << "a channel no clip of the state moves returns to rest";
}

TEST_F(AnimatorFixture, ACopiedRigAnimatesItsOwnBones) {
    graph->AddState("Slide", Slide("slide", 2));
    Start();
    Frames(1);
    platform::SceneObject* copy = platform::Instantiate(*hero);
    copy->GetTransform().SetPosition({10, 0, 0});
    copy->GetComponent<platform::Animator>()->Play("Slide"); // the copy took the original's time too
    // The original has now run 30 frames and the copy 29 since its Play restarted it at 0. At 2
    // units per second that is x = 1 against 29/30; the one-frame gap shows that each animator
    // moves its own body.
    Frames(29);
    platform::Transform* copyBody = copy->GetTransform().Find("Body");
    ASSERT_NE(copyBody, nullptr);
    EXPECT_TRUE(Near(body->LocalPosition(), {1, 1, 0}, 1e-3f));
    EXPECT_TRUE(Near(copyBody->LocalPosition(), {29 / 30.0f, 1, 0}, 1e-3f));
    // The world position adds the copy's root at x = 10, so its body hangs under the copy and not
    // under the original hero.
    EXPECT_TRUE(Near(copyBody->Position(), {10 + 29 / 30.0f, 1, 0}, 1e-3f));
}

TEST_F(AnimatorFixture, AMissingChildIsReportedOnceAndTheRestStillPlays) {
    auto clip = Slide("slide", 2);
    clip->Position("Body/Tail", 0, {0, 0, -1});
    graph->AddState("Slide", clip);
    // Opened before Start, so a warning raised while the graph is set or during a later frame is
    // counted either way. The count of 1 after 30 frames shows it is not repeated per frame.
    platform::LogCapture log;
    Start();
    Frames(30);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no child 'Body/Tail' to animate"));
    EXPECT_EQ(log.Count(platform::LogLevel::Warning), 1);
    EXPECT_TRUE(Near(body->LocalPosition(), {1, 1, 0}, 1e-3f));
}

// No controller is set and no frame runs: the clip checks times as keys and events are added, so
// the capture must exist before those calls. A key at 1.5 is stored at 1 and an event at -0.5 at
// 0, both kept rather than dropped.
TEST_F(AnimatorFixture, KeyTimesOutsideTheClipAreClampedAndReported) {
    platform::LogCapture log;
    AnimationClip clip("bad", 1);
    clip.Position("Body", 1.5f, {1, 1, 1}).Event(-0.5f, "Hit");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "AnimationClip 'bad': position key time 1.5"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "event time -0.5"));
    EXPECT_FLOAT_EQ(clip.Tracks()[0].positions[0].time, 1);
    EXPECT_FLOAT_EQ(clip.Events()[0].time, 0);
}

} // namespace
} // namespace animtest
