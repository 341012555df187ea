// Same build, seed and input, same game: the real game played headless for three minutes of game time,
// by a scripted finger and by the machine player, each twice alike and once with its finger one pixel
// elsewhere for one frame. The alike runs agree on the state hash in every frame; the nudged one agrees
// until the nudge and parts from then on. On a mismatch the first differing frame and the first
// differing part of the state are printed.
#include "app/AppOptions.h"
#include "app/GameSession.h"
#include "app/StateHash.h"
#include "app/autoplay/AutoplayBrain.h"
#include "app/autoplay/AutoplayFacts.h"
#include "app/autoplay/AutoplayFinger.h"
#include "tests/support/IsleholdRunFixture.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/TempDir.h"

#include "content/Island.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using Kind = CompoundBase::CompoundType;

constexpr int64_t RUN_FRAMES = 180 * 60; // three minutes at the headless frame time
constexpr int64_t CHECKPOINT_EVERY = 60; // the state part by part, once a game second
constexpr uint32_t SEED = 20261225;
constexpr int FINGER = 0;
constexpr float JOYSTICK_RANGE = 100; // pixels from the press to full deflection

// The finger of a returning player with two pistols: walks to the nearest standing tree and lifts there
// until it falls, gathers the wood, turns it into iron at the processing building, gathers the iron,
// rests on the pad to start a wave and stands while the guns clear it, leaves the iron at the disposal
// building, then starts over; after a death it taps the end panel's button. It reads where things are, as a
// player sees them, and only touches.
class Finger {
public:
    void BeforeFrame() {
        const LevelManager* level = LevelManager::instance.Get();
        if (!level || !level->pc || !level->level) return;
        if (Dead()) {
            Restart();
            return;
        }
        switch (step) {
        case Step::ToTree:
            if (Tree* tree = NearestStandingTree()) {
                if (WalkInto(tree->GetSceneObject())) Next(Step::Chop, 8);
            } else {
                Next(Step::ToProcessing, 0);
            }
            break;
        case Step::Chop:
            if (Done() || !chopped || chopped->health <= 0) Next(Step::GatherWood, 8);
            break;
        case Step::GatherWood:
            if (Gather(Kind::wood)) Next(Carried(Kind::wood) >= 3 ? Step::ToProcessing : Step::ToTree, 12);
            break;
        case Step::ToProcessing:
            if (WalkInto(Building<IronBuilding>())) Next(Step::Process, 6);
            break;
        case Step::Process:
            if (Done() || Carried(Kind::wood) == 0) Next(Step::GatherIron, 8);
            break;
        case Step::GatherIron:
            if (Gather(Kind::iron)) Next(Step::ToPad, 12);
            break;
        case Step::ToPad:
            if (WalkInto(level->level->levelStarter->GetSceneObject())) Next(Step::Fight, 4);
            break;
        case Step::Fight:
            // Standing still: the pad starts the wave, the guns aim and fire by themselves.
            if (level->level->isWaveActive()) deadline = Now() + 1;
            if (Done()) Next(Carried(Kind::iron) > 0 ? Step::ToDisposal : Step::ToTree, 12);
            break;
        case Step::ToDisposal:
            if (WalkInto(Building<DisposeBuilding>())) Next(Step::Dispose, 6);
            break;
        case Step::Dispose:
            if (Done() || Carried(Kind::iron) == 0) Next(Step::ToTree, 12);
            break;
        }
    }

private:
    enum class Step {
        ToTree,
        Chop,
        GatherWood,
        ToProcessing,
        Process,
        GatherIron,
        ToPad,
        Fight,
        ToDisposal,
        Dispose
    };

    PlayerController& Pc() const { return *LevelManager::instance->pc; }
    Vector3 At() const { return Pc().GetTransform().Position(); }
    static float Now() { return static_cast<float>(platform::Time::Now()); }
    static platform::UISystem& Ui() { return platform::UISystem::Get(); }
    static Vector2 Press() {
        return {platform::Device::ScreenWidth() * 0.5f, platform::Device::ScreenHeight() * 0.4f};
    }
    bool Done() const { return Now() >= deadline; }
    void Next(Step next, float seconds) {
        Lift();
        step = next;
        deadline = Now() + seconds;
    }

    void Lift() {
        if (!down) return;
        Ui().QueuePointerUp(FINGER, Press());
        down = false;
    }
    void Steer(const Vector3& target) {
        if (!down) {
            Ui().QueuePointerDown(FINGER, Press());
            down = true;
            return;
        }
        Vector3 to = Waypoint(At(), target) - At();
        to.y = 0;
        const float length = std::max(to.Magnitude(), 1e-3f);
        Ui().QueuePointerMove(FINGER, Press() + Vector2{to.x, to.z} * (JOYSTICK_RANGE / length));
    }

    // The grove lies across the bridge: a walk between the islands goes over it, not into the sea.
    static Vector3 Waypoint(const Vector3& from, const Vector3& to) {
        const Vector3 pivot = content::BRIDGE_PIVOT;
        const float middle = pivot.z + content::BRIDGE_LENGTH / 2;
        const bool fromHome = from.z < middle;
        if (fromHome == (to.z < middle)) return to;
        const float nearEnd = fromHome ? pivot.z - 0.6f : pivot.z + content::BRIDGE_LENGTH + 0.6f;
        const float farEnd = fromHome ? pivot.z + content::BRIDGE_LENGTH + 0.6f : pivot.z - 0.6f;
        const bool offTheBridge = fromHome ? from.z < nearEnd : from.z > nearEnd;
        if (offTheBridge && std::abs(from.x - pivot.x) > 0.3f) return {pivot.x, 0, nearEnd};
        return {pivot.x, 0, farEnd};
    }

    bool Reaches(const SceneObject& target) const {
        std::vector<platform::Collider*> found;
        platform::Physics::OverlapSphere(At(), PlayerController::BUILDING_REACH,
                                         platform::LayerMask::GetMask({PlayerController::BUILDING_LAYER}),
                                         found);
        return std::any_of(found.begin(), found.end(),
                           [&](const platform::Collider* c) { return &c->GetSceneObject() == &target; });
    }
    // One frame of walking; true once the building search would find the target (the finger is still
    // down: Next lifts it). Gives up after a while so a blocked path never stalls the run.
    bool WalkInto(const SceneObject& target) {
        if (!walking) {
            walking = true;
            walkEnd = Now() + 15;
        }
        if ((down && Reaches(target)) || Now() >= walkEnd) {
            walking = false;
            chopped = platform::Ref<Tree>(target.GetComponent<Tree>());
            return true;
        }
        Steer(target.GetTransform().Position());
        return false;
    }

    Tree* NearestStandingTree() const {
        Tree* best = nullptr;
        float bestDistance = 0;
        for (Tree* tree : platform::Engine::Current().GetScene().ComponentsOf<Tree>()) {
            if (tree->health <= 0 || !tree->GetSceneObject().ActiveInHierarchy()) continue;
            Vector3 d = tree->GetTransform().Position() - At();
            d.y = 0;
            if (!best || d.SqrMagnitude() < bestDistance) {
                best = tree;
                bestDistance = d.SqrMagnitude();
            }
        }
        return best;
    }
    template <class T> const SceneObject& Building() const {
        for (T* building : platform::Engine::Current().GetScene().ComponentsOf<T>())
            return building->GetSceneObject();
        return Pc().GetSceneObject();
    }
    long Carried(Kind kind) const {
        const platform::Transform* column = Pc().stacker ? Pc().stacker->stackParent.Get() : nullptr;
        long count = 0;
        for (size_t i = 0; column && i < column->ChildCount(); ++i)
            if (auto* piece = column->GetChild(i)->GetSceneObject().GetComponent<CompoundBase>())
                count += piece->compoundType == kind;
        return count;
    }
    // One frame of walking over the nearest loose piece of a kind on land; true when none is left or
    // the time is up.
    bool Gather(Kind kind) {
        const CompoundBase* nearest = nullptr;
        float best = 0;
        for (CompoundBase* piece : platform::Engine::Current().GetScene().ComponentsOf<CompoundBase>()) {
            const platform::Transform& t = piece->GetTransform();
            if (piece->compoundType != kind || t.Parent() || !piece->GetSceneObject().ActiveInHierarchy() ||
                t.Position().y < -0.3f)
                continue;
            Vector3 d = t.Position() - At();
            d.y = 0;
            if (!nearest || d.SqrMagnitude() < best) {
                nearest = piece;
                best = d.SqrMagnitude();
            }
        }
        if (!nearest || Done()) return true;
        Steer(nearest->GetTransform().Position());
        return false;
    }

    bool Dead() const { return Pc().health <= 0; }
    // The end panel's fail button, once it has popped up, tapped where it shows.
    void Restart() {
        Lift();
        walking = false;
        step = Step::ToTree;
        const OrvoTemplate::EndPanel* end =
            UIManager::instance ? UIManager::instance->endPanel.Get() : nullptr;
        const platform::RectTransform* button = end ? end->fail.continueButton.Get() : nullptr;
        if (!button || !button->GetSceneObject().ActiveInHierarchy()) return;
        if (!diedAt) diedAt = Now();
        if (Now() < *diedAt + 1.5f) return;
        const platform::Canvas* canvas = button->GetCanvas();
        if (!canvas) return;
        const Vector2 at = canvas->CanvasToScreen(button->WorldRect().Center());
        Ui().QueuePointerDown(FINGER + 1, at);
        Ui().QueuePointerUp(FINGER + 1, at);
        diedAt.reset();
    }

    Step step = Step::ToTree;
    float deadline = 0;
    bool down = false;
    bool walking = false;
    float walkEnd = 0;
    platform::Ref<Tree> chopped;
    std::optional<float> diedAt;
};

// Who plays: a finger scripted here, on a returning player's store with two pistols, or the machine
// player on a fresh store (it follows the tutorial, buys its guns, fights the waves).
enum class Player { Finger, Machine };

// What plays every run, called before each frame.
std::function<void()> PlayInput(Player player) {
    if (player == Player::Finger) return [finger = std::make_shared<Finger>()] { finger->BeforeFrame(); };
    struct Bot {
        AutoplayFacts facts;
        AutoplayBrain brain;
        AutoplayFinger finger;
    };
    return [bot = std::make_shared<Bot>()] {
        bot->facts.Read();
        bot->brain.Step(bot->facts, bot->finger);
    };
}

// One difference to a run's input: at the first frame from `frame` on with the joystick pushed well out,
// the finger moves one pixel to the right of where it was, after whatever the input did that frame, and
// the input skips the frame after.
struct Nudge {
    int64_t frame = -1;
};

struct PlayedRun {
    std::vector<uint64_t> hashes;                    // after each frame
    std::vector<std::vector<StateHash::Part>> parts; // after every CHECKPOINT_EVERY-th frame
    int64_t nudgedAt = -1;                           // the frame the nudge went into, or -1
    // What the run got up to, so an idle game cannot pass for a deterministic one.
    int mostCarried = 0; // pieces on the back at once
    int wavesStarted = 0;
    int money = 0;
};

class DeterminismTest : public ::testing::TestWithParam<Player> {
protected:
    void SetUp() override { platform::Log::SetEchoLevel(platform::LogLevel::Warning); }
    void TearDown() override { platform::Log::SetEchoLevel(platform::LogLevel::Info); }

    PlayedRun Play(const std::string& name, Nudge nudge = {}) {
        PlayedRun run;
        const std::filesystem::path dataDir = root / name;
        if (GetParam() == Player::Finger) {
            // A returning player: the finished tutorial keeps the two pistols.
            std::string error;
            auto seeded = platform::PrefStore::Open(dataDir, &error);
            EXPECT_TRUE(seeded) << error;
            if (!seeded) return run;
            seeded->SetInt("tutorial", 1);
            seeded->SetString(PlayerController::LEFT_GUN, "pistol");
            seeded->SetString(PlayerController::RIGHT_GUN, "pistol");
        }
        std::ostringstream out, err;
        GameSession session(out, err);
        AppOptions options;
        options.headless = true;
        options.dataDir = dataDir;
        options.content = testing_support::ShippedContent();
        options.seed = SEED;
        std::string error;
        EXPECT_TRUE(session.Start(options, &error)) << error;
        if (!session.Started()) return run;

        const std::function<void()> input = PlayInput(GetParam());
        bool waveWasActive = false;
        for (int64_t frame = 0; frame < RUN_FRAMES && !session.Stopped(); ++frame) {
            // The frame after the nudge plays no input, so the finger stays put until a physics step
            // (50 a second against 60 frames: one of the next two frames) has read it.
            if (run.nudgedAt < 0 || frame != run.nudgedAt + 1) input();
            if (nudge.frame >= 0 && run.nudgedAt < 0 && frame >= nudge.frame) {
                const auto* manager = OrvoTemplate::InputManager::instance.Get();
                const platform::PointerEventData* finger =
                    manager && manager->eventData ? &*manager->eventData : nullptr;
                if (finger && (finger->position - finger->pressPosition).Magnitude() > JOYSTICK_RANGE / 2) {
                    platform::UISystem::Get().QueuePointerMove(finger->pointerId,
                                                               finger->position + Vector2{1, 0});
                    run.nudgedAt = frame;
                }
            }
            session.RunFrames(1);
            run.hashes.push_back(StateHash::Current());
            if ((frame + 1) % CHECKPOINT_EVERY == 0) run.parts.push_back(StateHash::Parts());

            const LevelManager* level = LevelManager::instance.Get();
            if (level && level->pc && level->pc->stacker) {
                const platform::Transform* column = level->pc->stacker->stackParent.Get();
                if (column)
                    run.mostCarried = std::max(run.mostCarried, static_cast<int>(column->ChildCount()));
            }
            const bool waveActive = level && level->level && level->level->isWaveActive();
            run.wavesStarted += waveActive && !waveWasActive;
            waveWasActive = waveActive;
        }
        if (const auto* manager = OrvoTemplate::GameManager::instance.Get()) run.money = manager->money;
        EXPECT_TRUE(session.Finish());
        return run;
    }

    // Empty when the runs agree; else where and in what they first part.
    static std::string FirstDifference(const PlayedRun& a, const PlayedRun& b) {
        const size_t frames = std::min(a.hashes.size(), b.hashes.size());
        size_t frame = 0;
        while (frame < frames && a.hashes[frame] == b.hashes[frame])
            ++frame;
        if (frame == frames)
            return a.hashes.size() == b.hashes.size() ? std::string() : "one run stopped early";
        std::string what = "the hashes first differ after frame " + std::to_string(frame + 1);
        const size_t checkpoint = frame / CHECKPOINT_EVERY;
        if (checkpoint < a.parts.size() && checkpoint < b.parts.size()) {
            const auto& pa = a.parts[checkpoint];
            const auto& pb = b.parts[checkpoint];
            size_t i = 0;
            while (i < pa.size() && i < pb.size() && pa[i] == pb[i])
                ++i;
            what += "; after frame " + std::to_string((checkpoint + 1) * CHECKPOINT_EVERY) + " part " +
                    std::to_string(i) + " is '" + (i < pa.size() ? pa[i].name : "(none)") +
                    "' in one run and '" + (i < pb.size() ? pb[i].name : "(none)") + "' in the other";
        }
        return what;
    }

    testing_support::TempDir root{"determinism"};
};

TEST_P(DeterminismTest, TheSameInputPlaysTheSameGameFrameForFrameAndOnePixelPartsIt) {
    const PlayedRun first = Play("first");
    ASSERT_EQ(first.hashes.size(), static_cast<size_t>(RUN_FRAMES));
    EXPECT_GE(first.mostCarried, 3) << "the player carried wood and iron";
    EXPECT_GE(first.wavesStarted, 1) << "the player started a wave";
    EXPECT_EQ(StateHash::Of(first.parts.back()), first.hashes.back()) << "the parts make up the hash";

    const PlayedRun second = Play("second");
    EXPECT_EQ(FirstDifference(first, second), "");

    const int64_t nudgeFrame = 2 * 60;
    const PlayedRun nudged = Play("nudged", {nudgeFrame});
    ASSERT_GE(nudged.nudgedAt, nudgeFrame) << "the finger was down at some frame after the nudge's";
    const size_t at = static_cast<size_t>(nudged.nudgedAt);
    ASSERT_EQ(nudged.hashes.size(), first.hashes.size());
    EXPECT_TRUE(std::equal(first.hashes.begin(), first.hashes.begin() + static_cast<std::ptrdiff_t>(at),
                           nudged.hashes.begin()))
        << "before the nudge the runs are alike: " << FirstDifference(first, nudged);
    // Physics reads the finger before the frame's pointer input: the nudge shows within two frames.
    size_t parted = at;
    while (parted < nudged.hashes.size() && first.hashes[parted] == nudged.hashes[parted])
        ++parted;
    EXPECT_GT(parted, at) << "the frame the nudge went into runs its physics before the finger moves";
    EXPECT_LE(parted, at + 2) << "the nudged run parts soon after the nudge";
    // A restart rebuilds the scene from the store, so a nudge that changed nothing saved may be undone
    // by a death; until then the runs stay apart.
    size_t rejoined = parted;
    while (rejoined < nudged.hashes.size() && first.hashes[rejoined] != nudged.hashes[rejoined])
        ++rejoined;
    EXPECT_GE(rejoined, parted + CHECKPOINT_EVERY) << "a second later the runs are still apart";
    std::printf("nudged at frame %zu, apart from frame %zu to %zu\n", at, parted, rejoined);
    std::printf("most carried %d, waves started %d, money %d; nudged run: money %d\n", first.mostCarried,
                first.wavesStarted, first.money, nudged.money);
}

INSTANTIATE_TEST_SUITE_P(Players, DeterminismTest, ::testing::Values(Player::Finger, Player::Machine),
                         [](const ::testing::TestParamInfo<Player>& info) {
                             return info.param == Player::Finger ? "Finger" : "MachinePlayer";
                         });

// The same across processes, where nothing of one run's memory is left for the next and addresses
// differ: two `islehold` runs of one script and seed print the same snapshots line for line, and a
// third with another seed does not end in the same state.
class DeterminismProcessTest : public testing_support::IsleholdRunFixture {
protected:
    // A returning player with two pistols: rests on the pad through a wave, chops a home tree, carries the
    // wood to the processing building, and starts a second wave; a dump after each.
    static constexpr const char* SCRIPT = R"(
frames 30
down 270 384
move 247 481  # to the pad
wait 1
up
wait 3
dump
wait 12
dump
down 270 384
move 239 289  # to the first tree
wait 2.0
up
wait 5
dump
down 270 384
move 346 449  # to the processing building
wait 1.8
up
wait 3
dump
down 270 384
move 196 452  # back to the pad
wait 1.0
up
wait 4
dump
wait 15
dump
)";

    std::vector<nlohmann::ordered_json> PlayWithSeed(const std::string& name, const std::string& seed) {
        dataDir = root / name;
        SetPref("tutorial", "int", "1");
        SetPref(PlayerController::LEFT_GUN, "string", "pistol");
        SetPref(PlayerController::RIGHT_GUN, "string", "pistol");
        const ProcessResult r = Play(SCRIPT, {"--seed", seed});
        EXPECT_TRUE(r.Exited(0)) << r.err;
        return Snapshots<nlohmann::ordered_json>(r);
    }
};

TEST_F(DeterminismProcessTest, TwoProcessesOfOneScriptAndSeedPrintTheSameSnapshotsAndAnotherSeedDoesNot) {
    const auto first = PlayWithSeed("first", "7");
    const auto second = PlayWithSeed("second", "7");
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE("dump " + std::to_string(i + 1));
        ASSERT_TRUE(first[i]["hash"].is_string());
        EXPECT_EQ(first[i]["hash"], second[i]["hash"]);
        for (const auto& [key, value] : first[i].items())
            EXPECT_EQ(value, second[i][key]) << key;
    }
    EXPECT_GT(first.back()["money"].get<int>(), 0) << "the guns won money in the waves";
    EXPECT_GE(first.back()["wave"]["currentLevel"].get<int>(), 1) << "a wave was cleared";
    EXPECT_FALSE(first[3]["stack"]["pieces"].empty()) << "the processing building gave iron to carry";

    const auto other = PlayWithSeed("other", "8");
    ASSERT_EQ(other.size(), first.size());
    EXPECT_NE(other.back()["hash"], first.back()["hash"]);
}

} // namespace
