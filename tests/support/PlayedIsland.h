#pragma once
// PlayedIsland: the real island played only with a finger, as a returning player: the joystick steers
// the character into a building, the finger lifts, frames run by game time.
#include "tests/support/GameFixture.h"

#include "game/economy/CompoundBase.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class LevelContainer;
class LevelStarter;
class PlayerController;
class Stacker;
class Tree;

namespace platform {
class Button;
class SceneObject;
class UISystem;
} // namespace platform

namespace testing_support {

class PlayedIsland : public GameFixture {
protected:
    static constexpr float JOYSTICK_RANGE = 100; // pixels from the press to full deflection

    using SavedStrings = std::initializer_list<std::pair<const char*, const char*>>;
    using SavedInts = std::initializer_list<std::pair<const char*, int>>;

    // A returning player: a finished tutorial keeps the saved progress (these keys too) at start.
    bool StartReturning(SavedStrings strings = {}, SavedInts ints = {});

    PlayerController& Pc() const;
    platform::Vector3 PlayerPosition() const;
    platform::UISystem& Ui() const;
    float Now() const;
    // Where the finger goes down: open ground that no HUD element covers.
    platform::Vector2 Press() const;

    Stacker& Stack() const;
    // The kinds on the back, bottom to top.
    std::vector<CompoundBase::CompoundType> Column() const;
    long OnBack(CompoundBase::CompoundType kind) const;
    // Pieces on their way to the back.
    size_t InFlight() const;

    // The buildings the player's search would find from where the character stands.
    std::vector<platform::SceneObject*> InReach() const;
    bool Reaches(const platform::SceneObject& target) const;

    // The candidate nearest the character over the ground (height left out), or none.
    template <class T> T* Nearest(const std::vector<T*>& candidates) const {
        T* best = nullptr;
        float bestDistance = 0;
        for (T* candidate : candidates) {
            platform::Vector3 d = candidate->GetTransform().Position() - PlayerPosition();
            d.y = 0;
            if (!best || d.SqrMagnitude() < bestDistance) {
                best = candidate;
                bestDistance = d.SqrMagnitude();
            }
        }
        return best;
    }
    // The nearest piece of a kind lying loose on land: not on the back, flying to it or taken by a
    // building, nor lost to the sea.
    CompoundBase* NearestLoose(CompoundBase::CompoundType kind) const;
    Tree* NearestStandingTree() const;

    // Puts the finger down at Press() and runs the frame that reads it; returns where it went down.
    platform::Vector2 FingerDown();
    // With the finger down at `press`, pushes the joystick fully toward `target` for one frame.
    void Steer(platform::Vector2 press, platform::Vector3 target);
    // Holds a finger down and steers it toward `target` every frame until the building search would
    // find `target` (or `maxSeconds` pass), then keeps the finger down: the caller lifts it.
    bool WalkInto(const platform::SceneObject& target, float maxSeconds = 12);
    void LiftFinger();
    // Taps the middle of a button where a player sees it, and runs the frame that reads the tap.
    void Tap(const platform::Button& button);
    // A tap at a screen point (another finger than the one that walks), and the frame that reads it.
    void TapAt(platform::Vector2 screen);

    LevelContainer& Level() const;
    // The pad that starts the next wave.
    LevelStarter& Pad() const;
    // Rests on the pad until the wave starts.
    bool StartWaveFromThePad();

    // Frames until `done` holds, for at most `maxSeconds` of game time.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds);
    void RunSeconds(float seconds);
};

} // namespace testing_support
