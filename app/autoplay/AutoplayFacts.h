#pragma once
// AutoplayFacts: what the machine player knows about the game at one frame, read from the scene the way
// the state snapshot reads it (the player, the carried column, trees, buildings, loose pieces, enemies,
// the pad, the shop's cards, the end screen, the tutorial's goal and hint). Nothing here changes the
// game. The lists keep their capacity from frame to frame, so reading allocates nothing once warm.
#include "game/economy/CompoundBase.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {
class Collider;
class SceneObject;
} // namespace platform

struct AutoplayFacts {
    // The game's kinds; the per-kind arrays follow CompoundBase::KINDS, indexed by Slot.
    using Kind = CompoundBase::CompoundType;
    static constexpr int KINDS = static_cast<int>(CompoundBase::KINDS.size());
    static constexpr int Slot(Kind kind) { return CompoundBase::IndexOf(kind); }
    static constexpr int MAX_TUTORIAL_STEPS = 1000;
    static constexpr float GOAL_NEAR = 0.6f; // a goal that is no building counts as reached this close

    enum class BuildingKind { processing, disposal, gun, pad };

    struct Tree {
        platform::Vector3 position;
        bool choppable = false; // standing, with health left
        bool solid = false;     // its trunk blocks the way
        bool inReach = false;
    };
    struct Building {
        BuildingKind kind = BuildingKind::processing;
        platform::Vector3 position;
        bool busy = false;
        bool inReach = false;
    };
    struct Piece {
        Kind kind = Kind::wood;
        platform::Vector3 position;
    };
    // One card of the shop: what its current level still asks for, per kind.
    struct Card {
        std::string_view id; // the item's, as the shop data names it
        int level = 0;       // levels bought
        bool maxed = false;
        std::array<int, KINDS> owed{};
        platform::Vector2 button; // screen pixels of the buy button's middle
        bool buttonReady = false; // active, interactable and on screen
    };

    // Time and the run.
    double time = 0; // game seconds since the engine started
    int64_t frame = 0;
    bool sceneReady = false; // the level, the player and the UI exist

    // The character.
    platform::Vector3 player;
    float health = 0;
    bool canMove = false;
    bool fingerHeard = false;        // the play area holds a pressed pointer (the joystick is live)
    int guns = 0;                    // hands holding a gun
    int leftGun = -1, rightGun = -1; // index of the held gun in the weapon order; -1 for none

    // What is carried and owned.
    std::array<int, KINDS> carried{}; // on the back (money is the balance)
    int inFlight = 0;                 // pieces flying to the back
    int maxStack = 0;

    std::vector<Tree> trees;
    std::vector<Building> buildings;
    std::vector<Piece> loose; // on the land, neither carried nor flying nor taken by a building
    std::vector<platform::Vector3> enemies;

    // The wave.
    bool waveActive = false;
    int waveIndex = 0;  // the offered or running wave of the table
    int waveCount = 0;  // the table's length
    int waveNumber = 0; // the offered or running wave, counted over the whole save from 1

    // The gun shop.
    bool shopOpen = false; // shown and taking touches
    std::vector<Card> cards;
    platform::Vector2 closeButton;
    bool closeReady = false;

    // The end screen.
    bool endShown = false;
    platform::Vector2 continueButton;
    bool continueReady = false;

    // The tutorial: whether a step is under way, the goal arrow's target, and a tap hint on a button.
    bool tutorialRunning = false;
    bool goalSet = false;
    platform::Vector3 goalPosition;
    bool goalInReach = false; // the building search finds the goal (or the goal is where the player is)
    bool hintShown = false;
    platform::Vector2 hintPoint; // screen pixels of the hand's fingertip
    bool hintOnButton = false;   // a ready button is under the fingertip
    platform::Vector2 hintButton;

    const Building* Find(BuildingKind kind) const;
    int Stacked() const { return carried[1] + carried[2]; }
    int Room() const { return maxStack - Stacked() - inFlight; }

    // Refreshes everything from the running engine's scene.
    void Read();

private:
    std::vector<platform::Collider*> found;
    std::vector<platform::SceneObject*> reach; // what the building search finds now
    bool InReach(const platform::SceneObject& object) const;
    void ReadPlayer();
    void ReadWorld();
    void ReadShop();
    void ReadScreens();
};
