// Hand goals and look-at set in OnIK and applied after it, on the fixture's arm (shoulder, elbow,
// hand: 0.4 and about 0.4 long) and head.
#include "tests/platform/animation/AnimatorFixture.h"

#include "platform/core/Behaviour.h"

namespace animtest {
namespace {

using platform::IKGoal;
using platform::Quaternion;
using platform::Vector3;

// Sets the goals from its fields in OnIK, as the game's hands will.
class Reacher : public platform::Behaviour {
public:
    Vector3 goal;
    Quaternion goalRotation = Quaternion::Identity();
    float weight = 1;
    float rotationWeight = 0;
    Vector3 lookAt;
    float lookWeight = 0;
    Vector3 handSeenInIK; // where the hand was when OnIK ran: the animated pose

protected:
    // The hand is read before any goal is set, so handSeenInIK holds the pose without IK, which
    // the weight-zero test compares against. All values are pushed again on each call, so a field
    // changed by a test takes effect in the next frame.
    void OnIK() override {
        auto* animator = GetComponent<platform::Animator>();
        handSeenInIK = GetTransform().Find("Body/ArmL/ElbowL/HandL")->Position();
        animator->SetIKPosition(IKGoal::LeftHand, goal);
        animator->SetIKPositionWeight(IKGoal::LeftHand, weight);
        animator->SetIKRotation(IKGoal::LeftHand, goalRotation);
        animator->SetIKRotationWeight(IKGoal::LeftHand, rotationWeight);
        animator->SetLookAtPosition(lookAt);
        animator->SetLookAtWeight(lookWeight);
    }
};

// Registers the left arm and the head by their paths under the hero, then adds the Reacher whose
// fields the tests change. No graph state is added here, so a test that wants a clip under the IK
// has to add its own.
class AnimatorIK : public AnimatorFixture {
protected:
    void SetUp() override {
        animator->SetArm(IKGoal::LeftHand, "Body/ArmL", "Body/ArmL/ElbowL", "Body/ArmL/ElbowL/HandL");
        animator->SetHead("Body/Head");
        reacher = hero->AddComponent<Reacher>();
    }
    Vector3 ShoulderAt() const { return shoulder->Position(); }
    Reacher* reacher = nullptr;
};

TEST_F(AnimatorIK, AHandReachesAGoalWithinReachAtWeightOne) {
    // The goals lie between 0.2 and about 0.75 from the shoulder at (-0.5, 1.5, 0), inside the
    // arm's length of about 0.803. For example, the first is (0, -0.5, 0.3) away, which is about
    // 0.58. They cover goals below, above, behind, to both sides and close in.
    const Vector3 goals[] = {
        {-0.5f, 1.0f, 0.3f}, {-0.9f, 1.5f, 0.2f}, {-0.3f, 1.2f, 0.4f},  {-0.5f, 0.9f, 0.05f},
        {-0.2f, 1.9f, 0.1f}, {-0.5f, 1.5f, 0.2f}, {-1.1f, 1.1f, -0.2f}, {0.1f, 1.5f, 0.3f},
    };
    for (const Vector3& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal);
        reacher->goal = goal;
        Frames(1);
        EXPECT_TRUE(Near(hand->Position(), goal, 1e-3f));
        EXPECT_TRUE(Near(shoulder->Position(), {-0.5f, 1.5f, 0})) << "bones turn, they do not move";
        // A solver that stretched the upper arm could still put the hand on the goal, so the bone
        // length is checked too.
        EXPECT_NEAR(Vector3::Distance(elbow->Position(), shoulder->Position()), 0.4f, 1e-4f);
    }
}

TEST_F(AnimatorIK, AGoalOutOfReachGetsAStraightArmPointingAtIt) {
    // The goal is 3 in front of the shoulder, far beyond the arm's reach of about 0.8.
    reacher->goal = {-0.5f, 1.5f, 3};
    Frames(1);
    const Vector3 toHand = hand->Position() - ShoulderAt();
    // The forearm is slightly longer than 0.4 because the hand sits 0.05 forward of straight down:
    // sqrt(0.16 + 0.0025) is about 0.403, so the whole arm is about 0.803.
    const float armLength = 0.4f + Vector3(0, -0.4f, 0.05f).Magnitude();
    EXPECT_NEAR(toHand.Magnitude(), armLength, 1e-3f);
    EXPECT_LT(Vector3::Angle(toHand, reacher->goal - ShoulderAt()), 0.5f);
}

TEST_F(AnimatorIK, AtWeightZeroTheHandStaysWhereTheClipPutsIt) {
    auto swing = std::make_shared<platform::AnimationClip>("swing", 1);
    // The clip keeps turning the upper arm, so the hand is compared with a moving pose and not
    // with a fixed one.
    swing->RotationEuler("Body/ArmL", 0, {0, 0, 0}).RotationEuler("Body/ArmL", 1, {0, 0, 60});
    graph->AddState("Swing", swing);
    Start();
    reacher->goal = {-0.5f, 1.0f, 0.3f};
    reacher->weight = 0;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        EXPECT_TRUE(Near(hand->Position(), reacher->handSeenInIK, 1e-5f));
    }
    // Switching the weight on for one frame and off again shows that IK starts from the clip's
    // pose each frame and leaves nothing behind in the bones.
    reacher->weight = 1;
    Frames(1);
    EXPECT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f)) << "the clip and IK work together";
    reacher->weight = 0;
    Frames(1);
    EXPECT_TRUE(Near(hand->Position(), reacher->handSeenInIK, 1e-5f));
    EXPECT_GT(Vector3::Distance(hand->Position(), reacher->goal), 0.1f) << "the IK pose does not stick";
}

TEST_F(AnimatorIK, WithoutAClipTheArmReturnsToItsRestPoseWhenTheWeightDrops) {
    // Read before the first frame runs, so no IK has touched the hand yet.
    const Vector3 rest = hand->Position();
    reacher->goal = {-0.9f, 1.5f, 0.2f};
    // With no clip to write the arm each frame, the animator itself has to undo the IK pose.
    // Several frames are run so that the pose to undo is not just one frame old.
    Frames(3);
    ASSERT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f));
    reacher->weight = 0;
    Frames(1);
    EXPECT_TRUE(Near(hand->Position(), rest, 1e-5f));
}

TEST_F(AnimatorIK, HalfWeightReachesHalfWay) {
    const Vector3 rest = hand->Position();
    reacher->goal = {-0.5f, 1.2f, 0.4f};
    reacher->weight = 0.5f;
    Frames(1);
    // The hand is expected at the midpoint of the straight line from rest to goal, which blending
    // the joint angles by half would not give in general.
    EXPECT_TRUE(Near(hand->Position(), Vector3::Lerp(rest, reacher->goal, 0.5f), 1e-3f));
}

TEST_F(AnimatorIK, TheGoalIsReachedWhereverTheCharacterStandsAndFaces) {
    hero->GetTransform().SetPositionAndRotation({3, 0, -3}, Quaternion::Euler(0, 140, 0));
    // Goals are in world space, so a point given relative to the hero is converted after the hero
    // has been moved and turned.
    reacher->goal = hero->GetTransform().TransformPoint({-0.6f, 1.1f, 0.3f});
    Frames(1);
    EXPECT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f));
}

TEST_F(AnimatorIK, AStraightArmStillBends) {
    // Removing the 0.05 forward offset leaves the arm straight, so its pose no longer tells which
    // way the elbow should bend. The goal is about 0.54 from the shoulder, so an arm 0.8 long must
    // bend to reach it.
    hand->SetLocalPosition({0, -0.4f, 0});
    reacher->goal = ShoulderAt() + Vector3{0, -0.5f, 0.2f};
    Frames(1);
    EXPECT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f));
}

TEST_F(AnimatorIK, TheHandTakesTheGoalRotationByItsWeight) {
    reacher->goal = {-0.5f, 1.0f, 0.3f};
    reacher->goalRotation = Quaternion::Euler(10, 80, -30);
    reacher->rotationWeight = 1;
    Frames(1);
    EXPECT_TRUE(SameRotation(hand->Rotation(), reacher->goalRotation));
    EXPECT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f)) << "turning the hand does not move it";
}

TEST_F(AnimatorIK, TheHeadLooksAtItsGoalByItsWeight) {
    // The hand goal is switched off so that only the look-at acts in this test.
    reacher->weight = 0;
    reacher->lookAt = {3, 1.6f, 3};
    reacher->lookWeight = 1;
    Frames(1);
    EXPECT_LT(Vector3::Angle(head->Forward(), reacher->lookAt - head->Position()), 0.1f);
    reacher->lookWeight = 0.5f;
    Frames(1);
    EXPECT_NEAR(Vector3::Angle(head->Forward(), Vector3::Forward()), 22.5f, 0.1f)
        << "half of the 45 degree turn";
    // No clip turns the head here, so at weight zero it has to come back to its rest rotation and
    // not keep the last look.
    reacher->lookWeight = 0;
    Frames(1);
    EXPECT_TRUE(SameRotation(head->LocalRotation(), Quaternion::Identity()));
}

TEST_F(AnimatorIK, AMissingBoneIsReportedAndNothingBreaks) {
    platform::LogCapture log;
    animator->SetArm(IKGoal::RightHand, "Body/ArmR", "Body/ArmR/ElbowR", "Body/ArmR/ElbowR/HandR");
    animator->SetIKPosition(IKGoal::RightHand, {1, 1, 1});
    animator->SetIKPositionWeight(IKGoal::RightHand, 1);
    reacher->goal = {-0.5f, 1.0f, 0.3f};
    // The right arm keeps a goal at full weight although its bones were not found, so both frames
    // run with that broken setup next to the working left arm.
    Frames(2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no child 'Body/ArmR' to animate"));
    EXPECT_TRUE(Near(hand->Position(), reacher->goal, 1e-3f));
}

} // namespace
} // namespace animtest
