/*
 * Builds sequences out of tweens, intervals and callbacks, plays them through real engine frames
 * and compares positions and callback frames with a timeline worked out by hand. A frame lasts
 * 1/60 s, so frame 30 stands for half a second. The sample tables hold frame numbers counted from
 * the start of the sequence, and the loops run just the difference to the previous sample.
 * Callbacks write into a journal together with the frame count, which shows both their order and
 * their timing. The later tests cover stopping, nesting, dying targets and refused changes.
 */
#include "TweenFixture.h"

#include "platform/core/Behaviour.h"
#include "platform/math/Mathf.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace tweentest;

namespace {

// What the sequence's callbacks said, and in which frame.
struct Journal {
    // Each entry reads "name@frame", such as "end@180", so one vector comparison covers order,
    // timing and the absence of extra calls.
    std::vector<std::string> entries;
    void Mark(const char* what) {
        entries.push_back(std::string(what) + "@" + std::to_string(Time::FrameCount()));
    }
    // The callback keeps a pointer to this journal and to the text, so both must outlive any
    // sequence that can still call it. The tests pass string literals.
    Callback Note(const char* what) {
        return Callback([this, what] { Mark(what); });
    }
};

// Progress of a linear part at the given time: 0 before its start, 1 after its end. For a part
// from 0.5 s lasting 1 s, frame 40 (0.667 s) gives 0.167. The length must not be zero.
float Ramp(float time, float start, float length) {
    return Mathf::Clamp01((time - start) / length);
}

using SequenceTest = TweenFixture;

} // namespace

TEST_F(SequenceTest, AppendJoinInsertAndCallbacksKeepTheirTimes) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    Journal journal;
    // With the prepended half second the parts run at: x of a 0.5 to 1.5, y 0.5 to 1.0, z 2.0 to
    // 3.0, and x of b 0.75 to 1.25. These are the starts and lengths given to Ramp below.
    SequenceHandle seq = Tween::Sequence()
                             .Append(Tween::LocalMoveX(a, 10, 1).SetEase(Ease::Linear))  // 0 .. 1
                             .Join(Tween::LocalMoveY(a, 10, 0.5f).SetEase(Ease::Linear)) // 0 .. 0.5
                             .AppendInterval(0.5f)                                       // to 1.5
                             .Append(Tween::LocalMoveZ(a, 10, 1).SetEase(Ease::Linear))  // 1.5 .. 2.5
                             .Insert(0.25f, Tween::LocalMoveX(b, 4, 0.5f).SetEase(Ease::Linear))
                             .InsertCallback(1.01f, journal.Note("mid"))
                             .AppendCallback(journal.Note("end"))
                             .PrependInterval(0.5f) // everything half a second later
                             .OnComplete(journal.Note("done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 3.0f);

    int played = 0;
    // Frame 15 lies in the prepended gap, where nothing may have moved yet, and frame 100 in the
    // interval between the x and z moves.
    for (int frame : {15, 40, 60, 80, 100, 130, 170}) {
        SCOPED_TRACE(frame);
        Frames(frame - played);
        played = frame;
        const float t = frame / 60.0f;
        EXPECT_NEAR(a.Position().x, 10 * Ramp(t, 0.5f, 1), 1e-3f);
        EXPECT_NEAR(a.Position().y, 10 * Ramp(t, 0.5f, 0.5f), 1e-3f);
        EXPECT_NEAR(a.Position().z, 10 * Ramp(t, 2.0f, 1), 1e-3f);
        EXPECT_NEAR(b.Position().x, 4 * Ramp(t, 0.75f, 0.5f), 1e-3f);
        EXPECT_TRUE(seq.IsActive());
    }
    // 190 frames in all, ten past the end, so a callback that fired twice would show up in the
    // journal.
    Frames(20);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(a.Position(), Vector3(10, 10, 10));
    // 1.01 + 0.5 falls in frame 91; the end at 3.0 in frame 180, before the sequence completes.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"mid@91", "end@180", "done@180"}));
}

TEST_F(SequenceTest, PartsStartFromWhereTheyFindTheirTarget) {
    Transform& a = Make("a");
    Tween::Sequence()
        .Append(Tween::MoveX(a, 10, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::MoveX(a, 20, 0.5f).SetEase(Ease::Linear))
        .Append(Tween::MoveX(a, 5, 0.5f).SetRelative().SetEase(Ease::Linear));
    // Frame 45 is halfway through the second part. 15 is right only if that part took its start
    // from the 10 the first one left behind; starting from 0 it would be at 10.
    Frames(45);
    EXPECT_NEAR(a.Position().x, 15, 1e-3f);
    // Frame 91 is just past the 1.5 s timeline. The relative part adds its 5 to the 20 it finds,
    // hence 25 and not 5.
    Frames(46);
    EXPECT_EQ(a.Position().x, 25);
}

TEST_F(SequenceTest, LoopsRestartOrPlayBackwards) {
    struct Sample {
        // Counted from the start of the sequence, not from the previous sample.
        int frame;
        float x;
        int ends; // times the callback at the end of the timeline fired
    };
    struct Case {
        const char* name;
        LoopType type;
        std::vector<Sample> samples;
        float finalX;
        int finalEnds;
    };
    // One cycle is 60 frames. At frame 75 the second cycle is a quarter done: a restart is at 5
    // again, while a yoyo has come back from 20 to 15.
    const Case cases[] = {
        {"restart", LoopType::Restart, {{45, 15, 0}, {60, 0, 1}, {75, 5, 1}, {105, 15, 1}}, 20, 2},
        // Backwards the callback does not fire again.
        {"yoyo", LoopType::Yoyo, {{45, 15, 0}, {60, 20, 1}, {75, 15, 1}, {105, 5, 1}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& a = Make("a");
        int ends = 0;
        SequenceHandle seq = Tween::Sequence()
                                 .Append(Tween::MoveX(a, 10, 0.5f).SetEase(Ease::Linear))
                                 .Append(Tween::MoveX(a, 20, 0.5f).SetEase(Ease::Linear))
                                 .AppendCallback(Callback([&ends] { ++ends; }))
                                 .SetLoops(2, c.type);
        int played = 0;
        for (const Sample& s : c.samples) {
            SCOPED_TRACE(s.frame);
            Frames(s.frame - played);
            played = s.frame;
            EXPECT_NEAR(a.Position().x, s.x, 1e-3f);
            EXPECT_EQ(ends, s.ends);
        }
        // 121 frames is one more than the two cycles take, which leaves room for rounding in the
        // summed frame times.
        Frames(121 - played);
        EXPECT_FALSE(seq.IsActive());
        EXPECT_NEAR(a.Position().x, c.finalX, 1e-4f);
        EXPECT_EQ(ends, c.finalEnds);
    }
}

TEST_F(SequenceTest, EndlessUnscaledSequenceKeepsCallingBack) {
    int beats = 0;
    SequenceHandle seq = Tween::Sequence()
                             .AppendInterval(0.25f)
                             .AppendCallback(Callback([&beats] { ++beats; }))
                             .SetLoops(-1)
                             .SetUpdate(true);
    // Scaled time stands still from here on, so the beats can come only from the unscaled time
    // chosen with SetUpdate(true).
    Time::SetTimeScale(0);
    // 61 frames are just over one second, which holds four quarter-second beats; the spare frame
    // keeps the fourth clear of rounding.
    Frames(61);
    EXPECT_EQ(beats, 4);
    EXPECT_TRUE(seq.IsActive());
    seq.Kill();
    Frames(30);
    EXPECT_EQ(beats, 4);
}

TEST_F(SequenceTest, KillLeavesEverythingWhereItIsCompleteFinishesEverything) {
    struct Case {
        const char* name;
        std::function<void(SequenceHandle, Transform&)> stop;
        bool completes;
    };
    // The by-target forms report 1 although both parts animate the same transform: the sequence
    // and its parts count as one.
    const Case cases[] = {
        {"Kill", [](SequenceHandle s, Transform&) { s.Kill(); }, false},
        {"Kill by target", [](SequenceHandle, Transform& t) { EXPECT_EQ(Tween::Kill(t), 1); }, false},
        {"Kill(complete)", [](SequenceHandle s, Transform&) { s.Kill(true); }, true},
        {"Complete", [](SequenceHandle s, Transform&) { s.Complete(); }, true},
        {"Complete by target", [](SequenceHandle, Transform& t) { EXPECT_EQ(Tween::Complete(t), 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& a = Make("a");
        Journal journal;
        TweenHandle first = Tween::MoveX(a, 10, 1).SetEase(Ease::Linear);
        TweenHandle second = Tween::MoveY(a, 5, 1).OnComplete(journal.Note("second"));
        SequenceHandle seq = Tween::Sequence()
                                 .Append(first)
                                 .AppendCallback(journal.Note("between"))
                                 .Append(second)
                                 .SetTarget(a)
                                 .OnComplete(journal.Note("done"));
        // Half of the first part is done, so x is 5, and neither the callback between the parts
        // nor the second part has been reached.
        Frames(30);
        EXPECT_TRUE(first.IsActive());
        EXPECT_TRUE(Tween::IsTweening(a));
        // The frame count runs on from case to case, so the expected frame is taken here.
        // Completing must fire the outstanding callbacks within the stop call itself, that is,
        // still in this frame.
        const std::string now = "@" + std::to_string(Time::FrameCount());
        c.stop(seq, a);
        EXPECT_FALSE(seq.IsActive());
        EXPECT_FALSE(first.IsActive());
        EXPECT_FALSE(second.IsActive());
        // Longer than the whole two-second timeline, so anything still playing after the stop
        // would reach its end and be noticed.
        Frames(150);
        if (c.completes) {
            EXPECT_EQ(a.Position(), Vector3(10, 5, 0));
            // Completing plays out the rest of the timeline in order: the callback between the
            // parts, the second part's own completion, then that of the sequence.
            EXPECT_EQ(journal.entries,
                      (std::vector<std::string>{"between" + now, "second" + now, "done" + now}));
        } else {
            EXPECT_NEAR(a.Position().x, 5, 1e-3f);
            EXPECT_EQ(a.Position().y, 0);
            EXPECT_TRUE(journal.entries.empty());
        }
    }
}

TEST_F(SequenceTest, NestedSequencesLoopInsideTheirParent) {
    Transform& a = Make("a");
    Journal journal;
    SequenceHandle inner = Tween::Sequence()
                               .Append(Tween::MoveX(a, 1, 0.25f).SetEase(Ease::Linear))
                               .Append(Tween::MoveX(a, 0, 0.25f).SetEase(Ease::Linear))
                               .SetLoops(2);
    SequenceHandle outer =
        Tween::Sequence()
            .Append(inner)
            .Append(Tween::MoveY(a, 3, 0.5f).SetEase(Ease::Linear).OnComplete(journal.Note("y")))
            .OnComplete(journal.Note("outer"));
    // Two inner loops of 0.5 s make 1 s, followed by the 0.5 s move along y.
    EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
    const struct {
        int frame;
        float x, y;
    } samples[] = {{15, 1, 0}, {24, 0.4f, 0}, {45, 1, 0}, {75, 0, 1.5f}};
    int played = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.frame);
        Frames(s.frame - played);
        played = s.frame;
        EXPECT_NEAR(a.Position().x, s.x, 1e-3f);
        EXPECT_NEAR(a.Position().y, s.y, 1e-3f);
    }
    Frames(20);
    EXPECT_EQ(a.Position(), Vector3(0, 3, 0));
    // Both end in frame 90, and the part reports before the sequence that holds it.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"y@90", "outer@90"}));
}

TEST_F(SequenceTest, APartWhoseTargetDiesDropsOutAndTheRestPlays) {
    Transform& doomed = Make("doomed");
    Transform& survivor = Make("survivor");
    Journal journal;
    SequenceHandle seq = Tween::Sequence()
                             .Append(Tween::MoveX(doomed, 10, 1).OnComplete(journal.Note("doomed")))
                             .Join(Tween::MoveX(survivor, 10, 1))
                             .AppendCallback(journal.Note("after"))
                             .OnComplete(journal.Note("done"));
    Frames(10);
    // The first part dies a sixth of the way in. Its own completion must not be reported, but the
    // timeline keeps its length, so the rest still ends in frame 60.
    Destroy(&doomed.GetSceneObject());
    Frames(60);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(survivor.Position().x, 10);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"after@60", "done@60"}));
}

TEST_F(SequenceTest, MisuseIsReportedAndChangesNothing) {
    LogCapture log;
    Transform& a = Make("a");
    TweenHandle part = Tween::MoveX(a, 10, 0.5f);
    SequenceHandle seq = Tween::Sequence().Append(part);

    // A part is driven by its sequence and cannot be stopped alone, so it stays active after the
    // warning.
    part.Kill();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "belongs to a sequence"));
    EXPECT_TRUE(part.IsActive());

    Tween::Sequence().Append(part);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already belongs"));

    seq.Append(seq);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "itself"));

    // The length of a part is fixed once it is in a sequence, so loops have to be set before
    // adding it.
    part.SetLoops(3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "before adding"));

    TweenHandle running = Tween::MoveY(a, 1, 1);
    // This frame starts the loose tween and also the sequence above, which is why both are refused
    // below.
    Frames(1);
    Tween::Sequence().Append(running);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "started playing"));

    seq.AppendInterval(5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cannot change"));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);

    // An endless part has no end, so the sequence could have no length.
    Tween::Sequence().Append(Tween::MoveZ(a, 1, 1).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "endless"));

    // 31 frames in all, just past the half second. The first sequence still finishes normally, so
    // none of the refused calls disturbed it.
    Frames(30);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(part.IsActive());
    EXPECT_EQ(a.Position().x, 10);
}
