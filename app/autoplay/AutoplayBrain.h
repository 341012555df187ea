#pragma once
// AutoplayBrain: the machine player's choices, a small state machine over the frame's facts. Outside a
// wave it works for the next shop level (chop wood, carry it, turn it into iron, pay at the gun shop),
// then starts a wave on the pad; during a wave it stands and lets the guns aim, and circles away round
// the island's middle from enemies that come close; after a death it presses the end screen's button. The
// tutorial comes first: its goal is walked to and used, and a tap hint resting on a button is tapped. Every
// choice depends on the facts and the frame count only, so a seed replays the same game.
#include "app/autoplay/AutoplayFacts.h"

#include <cstdint>
#include <vector>

class AutoplayFinger;

class AutoplayBrain {
public:
    enum class State {
        Starting,
        Goal,
        Collect,
        Chop,
        Process,
        Dispose,
        Buy,
        Shop,
        StartWave,
        Fight,
        Wait,
        Dead
    };
    static const char* Name(State state);

    static constexpr float KEEP_DISTANCE = 3.0f; // enemies nearer than this are walked away from
    static constexpr int TAP_INTERVAL = 20;      // frames between two taps, so each lands on a settled UI
    static constexpr int HINT_STILL_FRAMES = 10; // a hint's hand must rest this long to be a tap hint
    static constexpr double TASK_TIMEOUT = 20;   // game seconds before a task that stalls is dropped
    static constexpr double GOAL_PATIENCE = 15;  // seconds standing at a goal that does not move on
                                                 // (or walking toward one that cannot be reached)
    static constexpr double GOAL_BREAK = 20;     // seconds of own plans before the goal is tried again
    static constexpr int UNHEARD_FRAMES = 3;     // a press that landed on a panel is lifted after this
    static constexpr int SHOP_HINT_FRAMES = 180; // while a tutorial runs, the shop waits this for a hint

    // Reads the facts, decides, and queues this frame's pointer events on the finger.
    void Step(const AutoplayFacts& facts, AutoplayFinger& finger);
    State Current() const { return state; }

private:
    struct Need {
        int money = 0, wood = 0, iron = 0; // still owed for the next level on sale
    };
    static Need NextPurchase(const AutoplayFacts& facts);
    static int WorkedCard(const AutoplayFacts& facts); // the card saved for; -1 when all are maxed

    bool React(const AutoplayFacts& facts, AutoplayFinger& finger); // taps and screens; true when it acted
    void ShopTaps(const AutoplayFacts& facts, AutoplayFinger& finger);
    State Choose(const AutoplayFacts& facts);
    void Begin(State next, const AutoplayFacts& facts);
    void Act(const AutoplayFacts& facts, AutoplayFinger& finger);
    void Fight(const AutoplayFacts& facts, AutoplayFinger& finger);
    // The goal arrow let go near its target: a building or tree there is used as the tutorial meant.
    void HandOver(const AutoplayFacts& facts);

    // Steers toward `target`, round by the bridge when it lies on the other island, and sidesteps
    // whatever holds the character up.
    void Walk(const AutoplayFacts& facts, AutoplayFinger& finger, platform::Vector3 target);
    // The way ahead bent round the trees that stand in it (not the goal itself).
    platform::Vector2 AroundTrees(const AutoplayFacts& facts, platform::Vector2 direction,
                                  platform::Vector3 goal) const;
    // Walks into a building or tree until the character's search finds it, then lifts the finger.
    // True while standing there.
    bool Use(const AutoplayFacts& facts, AutoplayFinger& finger, platform::Vector3 at, bool inReach);

    int NearestTree(const AutoplayFacts& facts) const;
    int NearestUsefulPiece(const AutoplayFacts& facts) const;
    bool Ignored(platform::Vector3 at, double now) const;
    bool CanTap(const AutoplayFacts& facts) const { return facts.frame - lastTap >= TAP_INTERVAL; }
    void Tapped(const AutoplayFacts& facts) { lastTap = facts.frame; }

    State state = State::Starting;
    double taskStart = 0;
    int target = -1;       // the tree or piece the task is about
    int startWood = 0;     // carried wood when processing began
    int woodToProcess = 0; // how much of it should turn into iron
    bool standing = false; // the finger was lifted at the task's target
    double standingSince = 0;
    int retries = 0;

    // Walking: progress checks and side steps around what blocks the way.
    double progressCheck = 0;
    float progressDistance = 0;
    double sidestepUntil = -1;
    int sidestepTurn = -1; // which way round is being tried; -1 while the way ahead works

    // The tutorial's goal, and when the brain last gave up on it.
    platform::Vector3 goalSeen;
    double goalArrived = -1;
    double goalPausedUntil = -1;

    // Taps and hints.
    int64_t lastTap = -1000;
    int unheard = 0; // frames the steering finger has been down without the play area hearing it
    platform::Vector2 hintSeen;
    int hintStill = 0;
    int64_t shopOpened = 0; // the frame the shop was first seen open

    // Loose pieces that could not be reached, skipped for a while.
    struct Skip {
        platform::Vector3 at;
        double until = 0;
    };
    std::vector<Skip> skipped;
};
