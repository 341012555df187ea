/*
 * Requests delays, runs frames and compares a journal of the callbacks that ran, in their order.
 * The manager holds one pending request counted in seconds and one counted in frames: the two
 * kinds run side by side, while a new request replaces a waiting one of its own kind. The manager
 * has to be started by one frame before the tests use it, which the setup does.
 */
#include "tests/support/GameFixture.h"

#include "game/services/DelayManager.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"

#include <string>
#include <vector>

using OrvoTemplate::DelayManager;
using platform::Callback;
using platform::SceneObject;

namespace {

class DelayManagerTest : public testing_support::GameFixture {
protected:
    DelayManager* delays = nullptr;
    std::vector<std::string> journal;

    void SetUp() override {
        GameFixture::SetUp();
        delays = SceneObject::Create("DelayManager")->AddComponent<DelayManager>();
        RunFrames(1);
    }
    Callback Note(const char* text) {
        // The callback keeps bare pointers to the journal and to the text, so pass string
        // literals, which outlive any delay.
        auto* log = &journal;
        return Callback([log, text] { log->push_back(text); });
    }
};

TEST_F(DelayManagerTest, CountsFramesAndSeconds) {
    struct Case {
        const char* name;
        bool frames;
        float amount;
        // Counted from the first frame run after the request. A delay of zero therefore gives 1,
        // the same as one frame, and 0.09 s is 5.4 frames at 60 a second, so it is over in the
        // 6th.
        int firesInFrame;
    };
    const Case cases[] = {
        {"0 s", false, 0, 1},
        {"0 frames", true, 0, 1},
        {"1 frame", true, 1, 1},
        {"3 frames", true, 3, 3},
        {"0.09 s at 60 frames a second", false, 0.09f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // The argument's type picks the overload: an int counts frames, a float counts seconds.
        if (c.frames)
            delays->Delay(static_cast<int>(c.amount), Note("done"));
        else
            delays->Delay(c.amount, Note("done"));
        int frame = 0;
        while (journal.empty() && frame < 100) {
            RunFrames(1);
            ++frame;
        }
        EXPECT_EQ(frame, c.firesInFrame);
        RunFrames(3);
        EXPECT_EQ(journal.size(), 1u) << "it runs once";
    }
}

TEST_F(DelayManagerTest, ANewRequestReplacesThePendingOneOfItsKind) {
    delays->Delay(0.05f, Note("first seconds"));
    delays->DelayWithFrameCount(2, Note("frames"));
    delays->DelayWithDuration(0.05f, Note("second seconds"));
    // Two frames pass before 0.05 s, which is about three, so the frame callback comes first.
    RunFrames(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"frames", "second seconds"}));
}

TEST_F(DelayManagerTest, CancelledDelaysNeverRun) {
    delays->Delay(0.f, Note("seconds"));
    delays->Delay(1, Note("frames"));
    delays->CancelAll();
    RunFrames(5);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(delays->duration, 0);
    EXPECT_EQ(delays->frameCount, 0);

    delays->Delay(0.f, Note("seconds"));
    delays->Delay(1, Note("frames"));
    // Only the frame request is dropped; the one in seconds stays pending and runs.
    delays->CancelFrameCount();
    RunFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"seconds"}));
}

// The slot is cleared after its callback, which drops a request of the same kind made inside it.
TEST_F(DelayManagerTest, ARequestFromInsideTheCallbackIsDropped) {
    auto* log = &journal;
    delays->Delay(1, Callback([log] {
                      log->push_back("outer");
                      DelayManager::instance->Delay(1, Callback([log] { log->push_back("inner"); }));
                  }));
    RunFrames(5);
    EXPECT_EQ(journal, (std::vector<std::string>{"outer"}));
}

TEST_F(DelayManagerTest, SurvivesASceneLoadWithItsPendingDelayAndRemovesLaterCopies) {
    // The loaded scene brings a manager of its own, which must give way to the one already
    // registered. The 0.1 s delay is about six frames, so it ends after the load.
    engine->GetSceneLoader().Register(
        1, "Other", [] { SceneObject::Create("DelayManager")->AddComponent<DelayManager>(); });
    delays->Delay(0.1f, Note("after the load"));
    platform::SceneManager::LoadScene(1);
    RunFrames(10);
    EXPECT_EQ(DelayManager::instance.Get(), delays);
    EXPECT_EQ(FindAll<DelayManager>().size(), 1u);
    EXPECT_EQ(journal, (std::vector<std::string>{"after the load"}));
}

} // namespace
