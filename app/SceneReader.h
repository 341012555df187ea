#pragma once
// SceneReader: the island's world as the app reads it at one frame: the character's place and what it
// carries, the trees, the buildings (the wave pad among them), the resource pieces by where they lie,
// the enemies, the wave and the bridge. Each of these is classified here alone: the state snapshot
// writes a reading out and the machine player decides from one. Nothing here changes the game. The lists
// keep their capacity from one reading to the next, so reading allocates nothing once warm.
#include "game/economy/CompoundBase.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class Collider;
class SceneObject;
} // namespace platform

class SceneReader {
public:
    // The game's kinds; every per-kind array here and in the machine player follows CompoundBase::KINDS,
    // indexed by Slot.
    using Kind = CompoundBase::CompoundType;
    static constexpr int KINDS = static_cast<int>(CompoundBase::KINDS.size());
    static constexpr int Slot(Kind kind) { return std::max(0, CompoundBase::IndexOf(kind)); }

    enum class BuildingKind { processing, disposal, gun, pad };
    static const char* NameOf(BuildingKind kind); // "processing", "disposal", "gun", "pad"

    static constexpr float LOST_BELOW = -0.3f; // pieces below this have gone over the edge into the sea

    struct Tree {
        platform::Ref<platform::SceneObject> object;
        platform::Vector3 position;
        int health = 0;
        float scale = 1;        // its own scale (it shrinks when felled and grows back)
        bool active = false;    // shown in the scene
        bool collider = false;  // its trunk's collider is on
        bool solid = false;     // active with its collider on: it blocks the way
        bool choppable = false; // solid, with health left
        bool inReach = false;   // choppable, and the character's search finds it
    };
    struct Building {
        platform::Ref<platform::SceneObject> object;
        BuildingKind kind = BuildingKind::processing;
        platform::Vector3 position;
        bool active = false;
        bool busy = false; // processing or disposal under way
        bool inReach = false;
    };
    // A piece lying on the land: neither carried nor flying nor taken by a building nor lost.
    struct Piece {
        Kind kind = Kind::wood;
        platform::Vector3 position;
    };
    struct Enemy {
        platform::Vector3 position;
        float health = 0;
    };
    struct Bridge {
        bool present = false;  // the scene has a main island with its bridge
        float angle = 0;       // degrees about world x as the engine gives them: 0 down, 285 raised
        bool collider = false; // the collider that closes the home shore (while the bridge is up) is on
    };

    // The character.
    bool hasPlayer = false;
    platform::Vector3 player;

    // What is carried and owned: the balance for money, the column on the back for the others.
    std::array<int, KINDS> carried{};
    int inFlight = 0; // pieces flying to the back
    int maxStack = 0;

    std::vector<Tree> trees;         // in creation order
    std::vector<Building> buildings; // processing, disposal, gun, then the pad, each in creation order
    std::array<int, KINDS> pieces{}; // per kind, every piece that is neither carried nor flying
    std::vector<Piece> loose;
    std::vector<Enemy> enemies; // under the level's spawn parent

    // The wave.
    bool hasLevel = false;
    bool waveActive = false;
    int waveIndex = 0; // the offered or running wave of the table
    int waveCount = 0; // the table's length

    Bridge bridge;

    int Carried(Kind kind) const { return carried[static_cast<size_t>(Slot(kind))]; }
    int Stacked() const { return Carried(Kind::wood) + Carried(Kind::iron); }
    int Room() const { return maxStack - Stacked() - inFlight; }
    const Building* Find(BuildingKind kind) const; // the first active one of the kind
    // Whether the character's building search (as it makes it when the finger lifts) finds the object
    // or something under it.
    bool InReach(const platform::SceneObject& object) const;

    // Refreshes everything from the running engine's scene.
    void Read();

private:
    void ReadPlayer();
    void ReadTrees();
    void ReadBuildings();
    void ReadPieces();
    void ReadWave();
    void ReadBridge();

    std::vector<platform::Collider*> found;
    std::vector<platform::SceneObject*> reach; // what the building search finds now
};
