#pragma once
// TutorialPlayer: a first-time player on the real island, headless, who does what the tutorial says
// with a finger only: walks where the goal arrow points, stops at trees and buildings, picks up what
// lies around and taps where the hand points. The tutorial's state is read from the state snapshot,
// as a tool would read it.
#include "tests/support/PlayedIsland.h"

#include "app/StateSnapshot.h"
#include "content/TutorialChain.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/player/PlayerController.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace testing_support {

class TutorialPlayer : public PlayedIsland {
protected:
    using Kind = CompoundBase::CompoundType;

    nlohmann::json Tutorial() const { return nlohmann::json::parse(snapshot.ToJson())["tutorial"]; }
    std::string Step() const { return Tutorial()["step"].get<std::string>(); }

    TutorialPanel& Overlay() const { return *OrvoTemplate::UIManager::instance->tutorialPanel; }
    std::string Hint() const { return Overlay().instruction->RenderedText(); }
    float OverlayAlpha() const { return Overlay().group() ? Overlay().group()->alpha : 0; }
    platform::Transform* Goal() const {
        return OrvoTemplate::UIManager::instance->gamePanel->warningPanel->goal.Get();
    }
    int Carried(Kind kind) const { return Pc().stacker->GetCount(kind); }

    // The instruction as drawn now: its lines fit the box at the size best fit chose, above the
    // smallest size (below it the text would spill), and the box lies on the canvas.
    void ExpectHintFits(const std::string& step) const {
        const platform::Text& text = *Overlay().instruction;
        float width = 0, height = 0;
        ASSERT_TRUE(text.MeasureAtFontSize(width, height)) << "the font is there to measure with";
        const float size = static_cast<float>(text.ResolvedFontSize());
        const float k = size / static_cast<float>(text.fontSize);
        const platform::Rect box = text.WorldRect();
        EXPECT_GT(size, text.resizeTextMinSize) << step << ": " << text.RenderedText();
        EXPECT_LE(width * k, box.width) << step;
        EXPECT_LE(height * k, box.height) << step;
        const platform::Vector2 canvas = OrvoTemplate::UIManager::instance->canvasSize;
        EXPECT_GE(box.x, 0) << step;
        EXPECT_GE(box.y, 0) << step;
        EXPECT_LE(box.x + box.width, canvas.x) << step;
        EXPECT_LE(box.y + box.height, canvas.y) << step;
    }

    // Frames until the tutorial waits at another step than `step`.
    bool LeaveStep(const std::string& step, float maxSeconds) {
        return RunUntil([&] { return Step() != step; }, maxSeconds);
    }
    bool ReachStep(const char* step, float maxSeconds) {
        return RunUntil([&] { return Step() == step; }, maxSeconds);
    }

    // Holds the finger down and steers toward `target` until `done` (or `maxSeconds` pass); the
    // finger stays down.
    bool WalkUntil(const std::function<platform::Vector3()>& target, const std::function<bool()>& done,
                   float maxSeconds = 12) {
        const platform::Vector2 press = FingerDown();
        const float end = Now() + maxSeconds;
        // Straight at the target; pressed against a wall, a player sidesteps for a moment, the other
        // way each time.
        platform::Vector3 last = PlayerPosition();
        float check = Now() + STUCK_TIME, detourUntil = 0, side = 1;
        while (Now() < end && !done()) {
            platform::Vector3 to = target() - PlayerPosition();
            if (Now() < detourUntil) to = platform::Vector3{to.z, 0, -to.x} * side + to * 0.3f;
            Steer(press, PlayerPosition() + to);
            if (Now() >= check) {
                if ((PlayerPosition() - last).Magnitude() < STUCK_DISTANCE) {
                    side = Now() < detourUntil ? -side : side;
                    detourUntil = Now() + DETOUR_TIME;
                }
                last = PlayerPosition();
                check = Now() + STUCK_TIME;
            }
        }
        return done();
    }
    // Until the character is within `within` of the target (ground distance).
    bool WalkTo(const std::function<platform::Vector3()>& target, float within, float maxSeconds = 12) {
        return WalkUntil(
            target,
            [&] {
                platform::Vector3 d = target() - PlayerPosition();
                d.y = 0;
                return d.Magnitude() <= within;
            },
            maxSeconds);
    }
    // Until the building search would find `place`.
    bool Reach(const platform::SceneObject& place, float maxSeconds = 12) {
        return WalkUntil([&] { return place.GetTransform().Position(); }, [&] { return Reaches(place); },
                         maxSeconds);
    }
    // Follows the goal arrow until it lets go (the player is near enough), as a player does, and
    // lifts the finger there.
    bool FollowGoal(float maxSeconds = 12) {
        if (!Goal()) return true;
        const bool ok = WalkTo(
            [&] {
                platform::Transform* goal = Goal();
                return goal ? goal->Position() : PlayerPosition();
            },
            0, maxSeconds);
        LiftFinger();
        return ok || !Goal();
    }

    // Walks over loose pieces of a kind until `count` are carried.
    bool Collect(Kind kind, int count, float maxSeconds) {
        const platform::Vector2 press = FingerDown();
        const float end = Now() + maxSeconds;
        while (Now() < end && Carried(kind) < count) {
            if (CompoundBase* piece = NearestLoose(kind))
                Steer(press, piece->GetTransform().Position());
            else
                RunFrames(1);
        }
        LiftFinger();
        return Carried(kind) >= count;
    }
    // Where the hand's fingertip points, in screen pixels: where a player taps.
    platform::Vector2 HandOnScreen() const {
        const platform::RectTransform& hand = *Overlay().hand->GetRectTransform();
        return OrvoTemplate::UIManager::instance->GetComponent<platform::Canvas>()->CanvasToScreen(
            hand.WorldPosition());
    }

    // One step of the tutorial played as its text asks; false (with a failure) when it cannot be done.
    bool PlayStep(const std::string& step) {
        namespace N = content::TutorialNames;
        if (step == N::CHOP_WOOD) {
            EXPECT_TRUE(FollowGoal()) << "the arrow leads to a tree";
            while (Carried(Kind::wood) < WOOD) {
                Tree* tree = NearestStandingTree();
                if (!tree) return false;
                if (!Reach(tree->GetSceneObject())) return false;
                LiftFinger();
                RunUntil([&] { return tree->health <= 0; }, 10);
                RunSeconds(1.5f); // the chips land
                Collect(Kind::wood, WOOD, 10);
            }
            return true;
        }
        if (step == N::PROCESSING || step == N::GUN_SHOP || step == N::WAVE_PAD) {
            EXPECT_TRUE(FollowGoal()) << step << ": the arrow leads there";
            platform::SceneObject* place = engine->GetScene().FindObject(step == N::PROCESSING ? "Processing"
                                                                         : step == N::GUN_SHOP ? "Gun"
                                                                                               : "WavePad");
            if (!place || !Reach(*place)) return false;
            LiftFinger();
            return true;
        }
        if (step == N::GRAB_IRON) {
            RunUntil([&] { return Carried(Kind::wood) == 0; }, 5); // every wood goes in first
            RunSeconds(1);
            EXPECT_TRUE(FollowGoal()) << "the arrow leads to the tray";
            return Collect(Kind::iron, WOOD, 15);
        }
        if (step == N::BUY_GUN || step == N::CLOSE_SHOP) {
            const std::string hint = step == N::BUY_GUN ? BUY_HINT : CLOSE_HINT;
            if (!RunUntil([&] { return Hint() == hint && OverlayAlpha() == 1; }, 3)) return false;
            TapAt(HandOnScreen());
            // The fading shop still takes touches: the next press must wait for it to go.
            if (step == N::CLOSE_SHOP) RunSeconds(0.6f);
            return true;
        }
        RunFrames(1); // steps that only show or wait
        return true;
    }

    // From wherever the tutorial is to its end, or to the start of step `stopAt`; the game seconds it
    // took. `onStep` hears of each step before it is played.
    float PlayToTheEnd(const std::string& stopAt = "", float maxSeconds = 240) {
        const float start = Now();
        while (!Tutorial()["over"].get<bool>() && Now() - start < maxSeconds) {
            const std::string step = Step();
            if (step == stopAt) break;
            if (onStep && !step.empty()) onStep(step);
            if (!PlayStep(step)) {
                ADD_FAILURE() << "could not play step " << step;
                break;
            }
            if (Step() == step) LeaveStep(step, 20);
        }
        return Now() - start;
    }

    std::function<void(const std::string&)> onStep;
    static constexpr float STUCK_TIME = 0.4f, STUCK_DISTANCE = 0.4f; // a fifth of full speed or less
    static constexpr float DETOUR_TIME = 0.8f;                       // sideways, mostly
    static constexpr int WOOD = 3; // the first gun's iron, so the wood to bring
    static constexpr const char* BUY_HINT = "TAP TO BUY\nYOUR FIRST GUN";
    static constexpr const char* CLOSE_HINT = "NICE!\nNOW CLOSE THE SHOP";
    StateSnapshot snapshot = StateSnapshot::Standard();
};

} // namespace testing_support
