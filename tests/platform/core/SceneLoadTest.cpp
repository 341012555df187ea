// Scene loading: what survives a load, what never calls back, and when the load happens.
#include "CoreTestSupport.h"

#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"

using namespace platform;
using namespace coretest;

namespace {

// What a scene object leaves running: a routine, a delayed call and a repeating one. The counters live
// outside the object so they can be read once it is gone.
struct Tally {
    int routineTicks = 0;
    int invokeCalls = 0;
};

// Starts its background work in OnStart and can ask for a scene load in the middle of a frame,
// from its own OnFrame.
class Worker : public Recorder {
public:
    // Must be set before OnStart runs, because the routine and the delayed call write through it
    // without a null check.
    Tally* tally = nullptr;
    bool requestLoadInFrame = false;
    int loadTarget = 1;

protected:
    void OnStart() override {
        Recorder::OnStart();
        StartRoutine(Tick(tally));
        // The lambda captures this pointer and not the worker, so a call that wrongly outlived its
        // worker would show up in the tally.
        Tally* t = tally;
        Invoke(Callback([t] { ++t->invokeCalls; }), 2.0f);
    }
    void OnFrame() override {
        Recorder::OnFrame();
        if (requestLoadInFrame) {
            // Cleared first so that the worker asks for one load and not one every frame.
            requestLoadInFrame = false;
            SceneManager::LoadScene(loadTarget);
        }
    }

private:
    // Static, so it uses nothing of the worker: a tick after the worker's destruction would be
    // counted and fail the test.
    static Routine Tick(Tally* tally) {
        while (true) {
            co_await Wait(0.1f);
            ++tally->routineTicks;
        }
    }
};

class SceneLoadTest : public CoreTest {
protected:
    // Registers Island as scene 0 and Cave as scene 1. Each builder counts its runs and makes one
    // worker, storing it in the fixture.
    void SetUp() override {
        for (int i = 0; i < 2; ++i) {
            engine.GetSceneLoader().Register(i, i == 0 ? "Island" : "Cave", [this, i] {
                ++builds[i];
                SceneObject* object = SceneObject::Create(i == 0 ? "islandWorker" : "caveWorker");
                worker = AddConfigured<Worker>(*object, [&](Worker& w) {
                    w.label = object->name;
                    w.journal = &journal;
                    w.tally = &sceneTally[i];
                });
            });
        }
    }

    // Loads a scene the way the game does and runs the frame that builds it.
    void Load(int index) {
        // This only files the request. The build happens at the start of the next frame, so worker
        // is not updated until RunFrames returns.
        SceneManager::LoadScene(index);
        RunFrames(1);
    }

    // Gives the kept object a child so that tests can also check that a load spares the tree below
    // it.
    Worker* MakeKeptWorker() {
        SceneObject* kept = SceneObject::Create("kept");
        SceneObject::Create("keptChild", &kept->GetTransform());
        KeepAcrossLoads(*kept);
        return AddConfigured<Worker>(*kept, [&](Worker& w) {
            w.label = "kept";
            w.journal = &journal;
            w.tally = &keptTally;
        });
    }

    int builds[2] = {0, 0};
    Tally sceneTally[2];
    Tally keptTally;
    // The worker of the latest build. Each load replaces it, so tests that outlast one hold a Ref
    // to the old worker.
    Worker* worker = nullptr;
};

struct ReloadCase {
    const char* name;
    bool byName;
    int target;
};

class SceneReloadTest : public SceneLoadTest, public ::testing::WithParamInterface<ReloadCase> {};

// Loading the same scene must still destroy the old worker and build a new one, just as loading
// the other scene does. A kept worker runs alongside to show that its routine and delayed call
// pass through the load.
TEST_P(SceneReloadTest, ObjectsNotKeptAreDestroyedAndNeverCallBack) {
    const ReloadCase& c = GetParam();
    Load(0);
    MakeKeptWorker();
    Ref<Worker> old = worker;
    RunFrames(6, 0.1f);
    ASSERT_GT(sceneTally[0].routineTicks, 0);
    // Only 0.6 s of the 2 s delay has passed, so the call is still pending and the load has
    // something to cancel.
    ASSERT_EQ(sceneTally[0].invokeCalls, 0);
    int oldTicks = sceneTally[0].routineTicks;
    int keptTicks = keptTally.routineTicks;

    if (c.byName)
        SceneManager::LoadScene(c.target == 0 ? "Island" : "Cave");
    else
        SceneManager::LoadScene(c.target);
    // One frame is enough for the old worker to be destroyed and the new scene to be built.
    RunFrames(1, 0.1f);
    EXPECT_FALSE(old);
    EXPECT_EQ(Count(journal, "islandWorker.OnDestroy"), 1);
    // Island was already built once by Load(0), so reloading it makes two builds, while Cave is
    // built for the first time.
    EXPECT_EQ(builds[c.target], c.target == 0 ? 2 : 1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), c.target);
    EXPECT_EQ(SceneManager::ActiveSceneName(), c.target == 0 ? "Island" : "Cave");

    // These 2.5 s go past the 2 s delay of both the kept worker and a rebuilt one, so each of
    // those calls has time to fire.
    RunFrames(25, 0.1f);
    // The old worker's routine and delayed call never ran again; a rebuilt Island's new worker counts
    // into the same tally, once per 0.1 s, and its own delayed call fires once.
    EXPECT_EQ(sceneTally[0].routineTicks - oldTicks, c.target == 0 ? 25 : 0);
    EXPECT_EQ(sceneTally[0].invokeCalls, c.target == 0 ? 1 : 0);
    EXPECT_GT(keptTally.routineTicks, keptTicks + 20) << "the kept object's routine went on";
    EXPECT_EQ(keptTally.invokeCalls, 1);
    EXPECT_NE(engine.GetScene().FindObject("kept/keptChild"), nullptr);
    EXPECT_EQ(engine.GetScene().ObjectCount(), 3u); // kept, its child, the new worker
}

INSTANTIATE_TEST_SUITE_P(Loads, SceneReloadTest,
                         ::testing::Values(ReloadCase{"OtherSceneByIndex", false, 1},
                                           ReloadCase{"OtherSceneByName", true, 1},
                                           ReloadCase{"SameSceneByIndex", false, 0},
                                           ReloadCase{"SameSceneByName", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The request comes from a worker's OnFrame, when tearing the scene down at once would destroy the
// object that is still executing.
TEST_F(SceneLoadTest, ALoadRequestedDuringAFrameHappensAtTheStartOfTheNext) {
    Load(0);
    Ref<Worker> requester = worker;
    worker->requestLoadInFrame = true;
    journal.clear();
    RunFrames(1);
    // The rest of the frame ran on the old scene.
    EXPECT_TRUE(requester);
    EXPECT_EQ(builds[1], 0);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    EXPECT_EQ(Count(journal, "islandWorker.OnLateFrame"), 1);
    EXPECT_TRUE(engine.GetSceneLoader().LoadPending());

    // Emptied so that the first entry afterwards is the first thing the loading frame did.
    journal.clear();
    RunFrames(1);
    EXPECT_FALSE(requester);
    EXPECT_EQ(builds[1], 1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
    // Torn down before anything of the new frame ran.
    EXPECT_EQ(journal.front(), "islandWorker.OnDisable");
    EXPECT_EQ(Count(journal, "islandWorker.OnFrame"), 0);
    EXPECT_EQ(Count(journal, "caveWorker.OnFrame"), 1);
}

// byName picks which of index and sceneName is used; the other is only a filler. The message is a
// piece of the error text that must be logged.
struct BadLoadCase {
    const char* name;
    bool byName;
    int index;
    const char* sceneName;
    const char* message;
};

class BadLoadTest : public SceneLoadTest, public ::testing::WithParamInterface<BadLoadCase> {};

// A bad request is refused when it is made, so the error is there before any frame runs and no
// load is left pending.
TEST_P(BadLoadTest, AnUnknownSceneIsReportedAndChangesNothing) {
    const BadLoadCase& c = GetParam();
    Load(0);
    Ref<Worker> current = worker;
    LogCapture capture;
    if (c.byName)
        SceneManager::LoadScene(c.sceneName);
    else
        SceneManager::LoadScene(c.index);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, c.message));
    EXPECT_FALSE(engine.GetSceneLoader().LoadPending());
    RunFrames(3);
    EXPECT_TRUE(current);
    EXPECT_EQ(builds[0], 1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);
    // The one load counted is the Load(0) above.
    EXPECT_EQ(engine.GetSceneLoader().LoadCount(), 1);

    // Nor does it cancel a good request made before it.
    SceneManager::LoadScene(1);
    if (c.byName)
        SceneManager::LoadScene(c.sceneName);
    else
        SceneManager::LoadScene(c.index);
    RunFrames(1);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
}

INSTANTIATE_TEST_SUITE_P(Requests, BadLoadTest,
                         ::testing::Values(BadLoadCase{"UnknownIndex", false, 7, "", "build index 7"},
                                           BadLoadCase{"NegativeIndex", false, -1, "", "build index -1"},
                                           BadLoadCase{"UnknownName", true, 0, "Nowhere", "Nowhere"},
                                           BadLoadCase{"EmptyName", true, 0, "", "No scene named"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first call reuses a taken index with a new name, the second a taken name with a new index.
// Either clash alone must be refused, which makes two errors, and neither new builder may ever
// run.
TEST_F(SceneLoadTest, RegisteringASceneTwiceIsReportedAndKeepsTheFirst) {
    LogCapture capture;
    int otherBuilds = 0;
    engine.GetSceneLoader().Register(0, "Elsewhere", [&] { ++otherBuilds; });
    engine.GetSceneLoader().Register(5, "Cave", [&] { ++otherBuilds; });
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    Load(0);
    Load(1);
    EXPECT_EQ(otherBuilds, 0);
    EXPECT_EQ(builds[0], 1);
    EXPECT_EQ(builds[1], 1);
}

// Only the leaf is passed in, yet the root gets marked too, with a warning because more is kept
// than was asked for.
TEST_F(SceneLoadTest, KeepingAChildKeepsItsWholeTree) {
    Load(0);
    SceneObject* root = SceneObject::Create("root");
    SceneObject* leaf = SceneObject::Create("leaf", &root->GetTransform());
    LogCapture capture;
    KeepAcrossLoads(*leaf);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "whole tree"));
    EXPECT_TRUE(root->IsKeptAcrossLoads());
    Ref<SceneObject> leafRef = leaf;
    Load(1);
    EXPECT_TRUE(leafRef);
    EXPECT_EQ(engine.GetScene().FindObject("root/leaf"), leaf);
}

// The timer belongs to the kept object and must neither be dropped nor run out early. The load's
// frame uses little of the 0.5 s, and six frames of 0.1 s then go past it.
TEST_F(SceneLoadTest, AKeptObjectsDelayedDestructionSurvivesALoad) {
    Load(0);
    Worker* kept = MakeKeptWorker();
    Ref<Worker> keptRef = kept;
    Destroy(&kept->GetSceneObject(), 0.5f);
    Load(1);
    EXPECT_TRUE(keptRef);
    RunFrames(6, 0.1f);
    EXPECT_FALSE(keptRef);
}

} // namespace
