#pragma once
// AutoplayFacts: what the machine player knows about the game at one frame: the world as SceneReader
// reads it for the state snapshot too (the character, what it carries, trees, buildings, loose pieces,
// enemies, the wave), and what the screens show (the shop's cards, the end screen, the tutorial's goal
// and hint). Nothing here changes the game. The lists keep their capacity from frame to frame, so reading
// allocates nothing once warm.
#include "app/SceneReader.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <array>
#include <cstdint>
#include <vector>

struct AutoplayFacts : SceneReader {
    static constexpr int MAX_TUTORIAL_STEPS = 1000;
    static constexpr float GOAL_NEAR = 0.6f; // a goal that is no building counts as reached this close

    // One card of the shop: what its current level still asks for, per kind (indexed by Slot).
    struct Card {
        bool maxed = false;
        std::array<int, KINDS> owed{};
        platform::Vector2 button; // screen pixels of the buy button's middle
        bool buttonReady = false; // active, interactable and on screen
        int Owed(Kind kind) const { return owed[static_cast<size_t>(Slot(kind))]; }
    };

    // Time and the run.
    double time = 0; // game seconds since the engine started
    int64_t frame = 0;
    bool sceneReady = false; // the level, the player and the UI exist

    // The character.
    float health = 0;
    bool canMove = false;
    bool fingerHeard = false;        // the play area holds a pressed pointer (the joystick is live)
    int guns = 0;                    // hands holding a gun
    int leftGun = -1, rightGun = -1; // index of the held gun in the weapon order; -1 for none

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

    // Refreshes everything from the running engine's scene.
    void Read();

private:
    void ReadCharacter(); // what the world reading leaves out: health, guns, the finger
    void ReadShop();
    void ReadScreens();
};
