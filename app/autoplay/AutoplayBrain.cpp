#include "app/autoplay/AutoplayBrain.h"

#include "app/autoplay/AutoplayFinger.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Vector2;
using platform::Vector3;
using Kind = AutoplayFacts::Kind;
using BuildingKind = AutoplayFacts::BuildingKind;

namespace {

// The island's shape as far as walking goes: the home island, the bridge along x = -1, the grove
// beyond it. A trip to the other side goes by the bridge's two ends.
constexpr float BRIDGE_X = -1;
constexpr float BRIDGE_HALF_WIDTH = 0.3f; // close enough to the bridge's line to walk along it
constexpr float HOME_SHORE_Z = 6.0f, MAIN_SHORE_Z = 12.3f;
constexpr float HOME_END_Z = 5.4f, MAIN_END_Z = 12.9f;
// Where the fight is held: inside the home island's shore, around its middle.
constexpr float FIGHT_MIN_X = -4.5f, FIGHT_MAX_X = 2.5f, FIGHT_MIN_Z = -4.5f, FIGHT_MAX_Z = 4.5f;
constexpr Vector3 FIGHT_CENTRE{-1, 0, 0};
constexpr float FIGHT_ROOM = 4; // how far from the middle the fight may drift before it pulls back hard

constexpr float SLOW_WITHIN = 1.0f; // walking slows down this close to a plain point
constexpr float MIN_DEFLECTION = 0.35f;
constexpr double PROGRESS_EVERY = 0.5; // seconds between checks that a walk gets anywhere
constexpr float MIN_PROGRESS = 0.15f;  // units per check
constexpr double SIDESTEP_TIME = 0.6;
// Turns (degrees from the way ahead) tried in turn while the character is held up.
constexpr float SIDESTEP_TURNS[] = {90, -90, 150, -150, 180, 45, -45};
constexpr float TREE_LOOKAHEAD = 2.0f; // trees nearer ahead than this are walked round
constexpr float TREE_CLEARANCE = 1.0f; // trunk and character, with a little room
constexpr double COLLECT_TIMEOUT = 6;  // seconds after which a piece out of reach is skipped
constexpr double SKIP_TIME = 120;
// Pieces higher than this lie on a roof (or are still hopping): walking cannot get them.
constexpr float GROUND_PIECE_HEIGHT = 0.6f;
constexpr double SHOP_OPEN_WAIT = 3; // seconds at the gun building before giving up on the shop
constexpr double PAD_WAIT = 4;       // seconds on the pad before trying it again
constexpr double WAIT_TIME = 2;
constexpr int MAX_BUY_TAPS = 8; // per visit, should a press change nothing

Vector2 Flat(Vector3 v) {
    return {v.x, v.z};
}

float FlatDistance(Vector3 a, Vector3 b) {
    return Flat(a - b).Magnitude();
}

Vector2 Rotated(Vector2 v, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vector2 Normalised(Vector2 v) {
    const float length = v.Magnitude();
    return length > 1e-4f ? v * (1.0f / length) : Vector2{};
}

enum class Side { Home, Bridge, Main };

Side SideOf(Vector3 p) {
    if (p.z < HOME_SHORE_Z) return Side::Home;
    if (p.z > MAIN_SHORE_Z) return Side::Main;
    return Side::Bridge;
}

// The next point on the way from p to target.
Vector3 Route(Vector3 p, Vector3 target) {
    const Side from = SideOf(p);
    const Side to = SideOf(target);
    if (from == to || to == Side::Bridge) return target;
    const bool onLine = std::abs(p.x - BRIDGE_X) < BRIDGE_HALF_WIDTH;
    if (from == Side::Bridge) return {BRIDGE_X, 0, to == Side::Main ? MAIN_END_Z : HOME_END_Z};
    if (from == Side::Home) {
        if (!onLine || p.z < HOME_END_Z - 0.4f) return {BRIDGE_X, 0, HOME_END_Z};
        return {BRIDGE_X, 0, MAIN_END_Z};
    }
    if (!onLine || p.z > MAIN_END_Z + 0.4f) return {BRIDGE_X, 0, MAIN_END_Z};
    return {BRIDGE_X, 0, HOME_END_Z};
}

} // namespace

const char* AutoplayBrain::Name(State state) {
    switch (state) {
    case State::Starting:
        return "starting";
    case State::Goal:
        return "goal";
    case State::Collect:
        return "collect";
    case State::Chop:
        return "chop";
    case State::Process:
        return "process";
    case State::Dispose:
        return "dispose";
    case State::Buy:
        return "buy";
    case State::Shop:
        return "shop";
    case State::StartWave:
        return "start-wave";
    case State::Fight:
        return "fight";
    case State::Wait:
        return "wait";
    case State::Dead:
        return "dead";
    }
    return "?";
}

AutoplayBrain::Need AutoplayBrain::NextPurchase(const AutoplayFacts& facts) {
    Need need;
    for (const AutoplayFacts::Card& card : facts.cards) {
        if (card.maxed) continue;
        need.money = card.Owed(Kind::money);
        need.wood = card.Owed(Kind::wood);
        need.iron = card.Owed(Kind::iron);
        break;
    }
    return need;
}

void AutoplayBrain::Step(const AutoplayFacts& facts, AutoplayFinger& finger) {
    if (!facts.sceneReady) {
        finger.Lift();
        state = State::Starting;
        return;
    }
    if (React(facts, finger)) return;
    // A press that went down on a fading panel steers nothing: lift it and press again.
    unheard = finger.Down() && !facts.fingerHeard ? unheard + 1 : 0;
    if (unheard > UNHEARD_FRAMES) {
        finger.Lift();
        unheard = 0;
        return;
    }
    if (facts.waveActive && state != State::Fight) Begin(State::Fight, facts);
    if (!facts.waveActive && state == State::Fight) state = State::Starting;
    if (state == State::Starting) Begin(Choose(facts), facts);
    Act(facts, finger);
}

bool AutoplayBrain::React(const AutoplayFacts& facts, AutoplayFinger& finger) {
    if (facts.endShown) {
        finger.Lift();
        state = State::Dead;
        if (facts.continueReady && CanTap(facts)) {
            finger.Tap(facts.continueButton);
            Tapped(facts);
        }
        return true;
    }
    if (state == State::Dead) state = State::Starting;

    // A hand resting on a button asks for a tap; a moving one demonstrates a gesture.
    if (facts.hintOnButton) {
        hintStill = (facts.hintPoint - hintSeen).SqrMagnitude() < 1 ? hintStill + 1 : 0;
        hintSeen = facts.hintPoint;
        if (hintStill >= HINT_STILL_FRAMES && CanTap(facts)) {
            finger.Tap(facts.hintButton);
            Tapped(facts);
            hintStill = 0;
            return true;
        }
    } else {
        hintStill = 0;
    }

    if (facts.shopOpen) {
        finger.Lift();
        if (state != State::Shop) {
            state = State::Shop;
            retries = 0;
            shopOpened = facts.frame;
        }
        ShopTaps(facts, finger);
        return true;
    }
    if (state == State::Shop) state = State::Starting;
    return false;
}

void AutoplayBrain::ShopTaps(const AutoplayFacts& facts, AutoplayFinger& finger) {
    if (!CanTap(facts)) return;
    // The tutorial may want a certain button pressed: its hint gets the first chance.
    if (facts.tutorialRunning && facts.frame - shopOpened < SHOP_HINT_FRAMES) return;
    const int money = facts.Carried(Kind::money);
    const int wood = facts.Carried(Kind::wood);
    const int iron = facts.Carried(Kind::iron);
    for (const AutoplayFacts::Card& card : facts.cards) {
        if (card.maxed) continue;
        const bool payable = (money > 0 && card.Owed(Kind::money) > 0) ||
                             (wood > 0 && card.Owed(Kind::wood) > 0) ||
                             (iron > 0 && card.Owed(Kind::iron) > 0);
        if (payable && card.buttonReady && retries < MAX_BUY_TAPS) {
            finger.Tap(card.button);
            Tapped(facts);
            ++retries;
            return;
        }
        break; // the first level on sale is the one worked for
    }
    if (facts.closeReady) {
        finger.Tap(facts.closeButton);
        Tapped(facts);
    }
}

AutoplayBrain::State AutoplayBrain::Choose(const AutoplayFacts& facts) {
    if (!facts.canMove) return State::Wait;
    if (facts.goalSet && facts.time >= goalPausedUntil) return State::Goal;
    if (NearestUsefulPiece(facts) >= 0) return State::Collect;

    const Need need = NextPurchase(facts);
    const int wood = facts.Carried(Kind::wood);
    const int iron = facts.Carried(Kind::iron);
    const int money = facts.Carried(Kind::money);
    const int ironShort = std::max(0, need.iron - iron);
    const int woodWanted = std::max(0, need.wood + ironShort - wood); // for the shop and for the iron
    const bool treeLeft = NearestTree(facts) >= 0;
    const bool full = facts.Room() <= 0;

    // Iron first: the processing building takes wood off the back, so it goes before the wood is paid.
    if (ironShort > 0 && wood > 0 && facts.Find(BuildingKind::processing) &&
        (wood >= ironShort || full || !treeLeft)) {
        startWood = wood;
        woodToProcess = std::min(wood, ironShort);
        return State::Process;
    }
    if (woodWanted > 0 && !full && treeLeft) return State::Chop;
    const bool payable =
        (money > 0 && need.money > 0) || (wood > 0 && need.wood > 0) || (iron > 0 && need.iron > 0);
    if (payable && facts.Find(BuildingKind::gun)) return State::Buy;
    if (full && facts.Find(BuildingKind::disposal)) return State::Dispose;
    // Without a gun a wave cannot be won; wait for the trees while there is wood to be had.
    if (facts.guns == 0 && woodWanted > 0) return State::Wait;
    if (facts.Find(BuildingKind::pad)) return State::StartWave;
    return State::Wait;
}

void AutoplayBrain::Begin(State next, const AutoplayFacts& facts) {
    state = next;
    taskStart = facts.time;
    standing = false;
    retries = 0;
    progressCheck = facts.time + PROGRESS_EVERY;
    progressDistance = std::numeric_limits<float>::max();
    sidestepUntil = -1;
    sidestepTurn = -1;
    target = next == State::Chop ? NearestTree(facts) : -1;
}

void AutoplayBrain::Act(const AutoplayFacts& facts, AutoplayFinger& finger) {
    const double elapsed = facts.time - taskStart;
    if (state != State::Fight && state != State::Goal && elapsed > TASK_TIMEOUT) {
        state = State::Starting;
        finger.Steer({}); // puts the finger down: whatever the character stood at lets go
        return;
    }
    switch (state) {
    case State::Goal: {
        if (!facts.goalSet) {
            HandOver(facts);
            return;
        }
        if (FlatDistance(facts.goalPosition, goalSeen) > 0.5f) {
            goalSeen = facts.goalPosition;
            goalArrived = -1;
            standing = false;
            taskStart = facts.time; // a new goal gets its own time
        }
        const bool there = Use(facts, finger, facts.goalPosition, facts.goalInReach);
        if (there && goalArrived < 0) goalArrived = facts.time;
        const double waited = there ? facts.time - goalArrived : elapsed - TASK_TIMEOUT;
        if (waited > GOAL_PATIENCE) {
            goalPausedUntil = facts.time + GOAL_BREAK;
            goalArrived = -1;
            state = State::Starting;
        }
        return;
    }
    case State::Collect: {
        const int piece = NearestUsefulPiece(facts);
        if (piece < 0) {
            state = State::Starting;
            return;
        }
        if (elapsed > COLLECT_TIMEOUT) {
            std::erase_if(skipped, [&](const Skip& skip) { return skip.until <= facts.time; });
            skipped.push_back({facts.loose[static_cast<size_t>(piece)].position, facts.time + SKIP_TIME});
            state = State::Starting;
            return;
        }
        Walk(facts, finger, facts.loose[static_cast<size_t>(piece)].position);
        return;
    }
    case State::Chop: {
        if (target < 0 || static_cast<size_t>(target) >= facts.trees.size() ||
            !facts.trees[static_cast<size_t>(target)].choppable) {
            state = State::Starting;
            return;
        }
        const AutoplayFacts::Tree& tree = facts.trees[static_cast<size_t>(target)];
        Use(facts, finger, tree.position, tree.inReach);
        return;
    }
    case State::Process: {
        const AutoplayFacts::Building* building = facts.Find(BuildingKind::processing);
        const int wood = facts.Carried(Kind::wood);
        if (!building || wood == 0 || startWood - wood >= woodToProcess) {
            state = State::Starting;
            return;
        }
        Use(facts, finger, building->position, building->inReach);
        return;
    }
    case State::Dispose: {
        const AutoplayFacts::Building* building = facts.Find(BuildingKind::disposal);
        if (!building || facts.Stacked() == 0) {
            state = State::Starting;
            return;
        }
        Use(facts, finger, building->position, building->inReach);
        return;
    }
    case State::Buy: {
        const AutoplayFacts::Building* building = facts.Find(BuildingKind::gun);
        if (!building) {
            state = State::Starting;
            return;
        }
        if (Use(facts, finger, building->position, building->inReach) &&
            facts.time - standingSince > SHOP_OPEN_WAIT)
            state = State::Starting;
        return;
    }
    case State::StartWave: {
        const AutoplayFacts::Building* pad = facts.Find(BuildingKind::pad);
        if (!pad) {
            state = State::Starting;
            return;
        }
        // Resting on the pad starts the wave; if it did not, step off and onto it again.
        if (Use(facts, finger, pad->position, pad->inReach) && facts.time - standingSince > PAD_WAIT) {
            finger.Steer({});
            standing = false;
        }
        return;
    }
    case State::Fight:
        Fight(facts, finger);
        return;
    case State::Wait:
        // Standing with the finger down: lifting it here could set off whatever building is near.
        finger.Steer({});
        if (elapsed > WAIT_TIME) state = State::Starting;
        return;
    case State::Starting:
    case State::Shop:
    case State::Dead:
        return;
    }
}

void AutoplayBrain::HandOver(const AutoplayFacts& facts) {
    constexpr float SAME_PLACE = 0.5f;
    for (const AutoplayFacts::Building& building : facts.buildings) {
        if (!building.active || FlatDistance(building.position, goalSeen) > SAME_PLACE) continue;
        switch (building.kind) {
        case BuildingKind::processing:
            Begin(State::Process, facts);
            startWood = facts.Carried(Kind::wood);
            woodToProcess = startWood;
            return;
        case BuildingKind::disposal:
            Begin(State::Dispose, facts);
            return;
        case BuildingKind::gun:
            Begin(State::Buy, facts);
            return;
        case BuildingKind::pad:
            Begin(State::StartWave, facts);
            return;
        }
    }
    for (size_t i = 0; i < facts.trees.size(); ++i)
        if (facts.trees[i].choppable && FlatDistance(facts.trees[i].position, goalSeen) < SAME_PLACE) {
            Begin(State::Chop, facts);
            target = static_cast<int>(i);
            return;
        }
    state = State::Starting;
}

void AutoplayBrain::Fight(const AutoplayFacts& facts, AutoplayFinger& finger) {
    const Vector3 p = facts.player;
    Vector2 away;
    float nearest = std::numeric_limits<float>::max();
    for (const AutoplayFacts::Enemy& enemy : facts.enemies) {
        const Vector2 d = Flat(p - enemy.position);
        const float distance = d.Magnitude();
        nearest = std::min(nearest, distance);
        if (distance < KEEP_DISTANCE * 1.5f) away = away + d * (1.0f / (distance * distance + 0.01f));
    }
    const Vector2 toCentre = Flat(FIGHT_CENTRE - p);
    Vector2 direction;
    if (nearest < KEEP_DISTANCE) {
        // Circle away round the middle rather than run straight back: straight back ends in a corner,
        // and the corners have trees in them.
        const Vector2 back = Normalised(away);
        Vector2 round{-back.y, back.x};
        if (Vector2::Dot(round, toCentre) < 0) round = round * -1.0f;
        direction = back * 0.7f + round * 0.8f + toCentre * (0.25f * toCentre.Magnitude() / FIGHT_ROOM);
        if (p.x < FIGHT_MIN_X) direction.x += 1;
        if (p.x > FIGHT_MAX_X) direction.x -= 1;
        if (p.z < FIGHT_MIN_Z) direction.y += 1;
        if (p.z > FIGHT_MAX_Z) direction.y -= 1;
        direction =
            AroundTrees(facts, Normalised(direction), p + Vector3{direction.x, 0, direction.y} * 100.0f);
    } else if (nearest > KEEP_DISTANCE * 2 && toCentre.Magnitude() > 2) {
        // Nobody close: back to the middle, where there is room to give way.
        direction = AroundTrees(facts, Normalised(toCentre), FIGHT_CENTRE) * 0.6f;
    }
    finger.Steer(direction);
}

void AutoplayBrain::Walk(const AutoplayFacts& facts, AutoplayFinger& finger, Vector3 goal) {
    const Vector3 p = facts.player;
    const Vector3 next = Route(p, goal);
    const float remaining = FlatDistance(p, goal);
    if (facts.time >= progressCheck) {
        if (facts.time >= sidestepUntil) {
            if (progressDistance - remaining < MIN_PROGRESS &&
                progressDistance < std::numeric_limits<float>::max()) {
                // Held up: try the ways round in turn, each for a moment, until one gets somewhere.
                sidestepUntil = facts.time + SIDESTEP_TIME;
                sidestepTurn = (sidestepTurn + 1) % static_cast<int>(std::size(SIDESTEP_TURNS));
            } else {
                sidestepTurn = -1;
            }
            progressDistance = remaining;
        }
        progressCheck = facts.time + PROGRESS_EVERY;
    }
    Vector2 direction = Normalised(Flat(next - p));
    if (facts.time < sidestepUntil && sidestepTurn >= 0) {
        direction = Rotated(direction, SIDESTEP_TURNS[sidestepTurn]);
    } else {
        direction = AroundTrees(facts, direction, goal);
    }
    const float toNext = FlatDistance(p, next);
    const float deflection = std::clamp(toNext / SLOW_WITHIN, MIN_DEFLECTION, 1.0f);
    finger.Steer(direction * deflection);
}

Vector2 AutoplayBrain::AroundTrees(const AutoplayFacts& facts, Vector2 direction, Vector3 goal) const {
    const Vector2 p = Flat(facts.player);
    Vector2 bent = direction;
    for (const AutoplayFacts::Tree& tree : facts.trees) {
        if (!tree.solid || FlatDistance(tree.position, goal) < 0.5f) continue;
        const Vector2 to = Flat(tree.position) - p;
        const float ahead = Vector2::Dot(to, direction);
        if (ahead <= 0 || ahead > TREE_LOOKAHEAD) continue;
        const float side = direction.x * to.y - direction.y * to.x; // > 0: the tree is to the left
        const float clearance = std::abs(side);
        if (clearance >= TREE_CLEARANCE) continue;
        // Pass on the side the tree leaves open, harder the more squarely it stands in the way.
        const Vector2 right{direction.y, -direction.x};
        bent = bent +
               right * ((side >= 0 ? 1.0f : -1.0f) * 1.5f * (TREE_CLEARANCE - clearance) / TREE_CLEARANCE);
    }
    return Normalised(bent);
}

bool AutoplayBrain::Use(const AutoplayFacts& facts, AutoplayFinger& finger, Vector3 at, bool inReach) {
    if (standing) {
        // Still there? A push (or a piece landing) may have moved the character off.
        if (!inReach && !finger.Down())
            standing = false;
        else
            return true;
    }
    if (!inReach) {
        Walk(facts, finger, at);
        return false;
    }
    finger.Lift();
    standing = true;
    standingSince = facts.time;
    return true;
}

int AutoplayBrain::NearestTree(const AutoplayFacts& facts) const {
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < facts.trees.size(); ++i) {
        if (!facts.trees[i].choppable) continue;
        const float d = FlatDistance(facts.trees[i].position, facts.player);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

int AutoplayBrain::NearestUsefulPiece(const AutoplayFacts& facts) const {
    const Need need = NextPurchase(facts);
    const int wood = facts.Carried(Kind::wood);
    const int iron = facts.Carried(Kind::iron);
    const bool room = facts.Room() > 0;
    // Any wood or iron helps while the tutorial runs; afterwards only what the next level asks for.
    const bool wantWood = room && (facts.tutorialRunning || wood < need.wood + std::max(0, need.iron - iron));
    const bool wantIron = room && (facts.tutorialRunning || iron < need.iron);
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < facts.loose.size(); ++i) {
        const AutoplayFacts::Piece& piece = facts.loose[i];
        const bool wanted = piece.kind == Kind::money || (piece.kind == Kind::wood && wantWood) ||
                            (piece.kind == Kind::iron && wantIron);
        if (!wanted || piece.position.y > GROUND_PIECE_HEIGHT || Ignored(piece.position, facts.time))
            continue;
        const float d = FlatDistance(piece.position, facts.player);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

bool AutoplayBrain::Ignored(Vector3 at, double now) const {
    for (const Skip& skip : skipped)
        if (skip.until > now && FlatDistance(skip.at, at) < 0.3f) return true;
    return false;
}
