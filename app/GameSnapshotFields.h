#pragma once
// The snapshot fields of the play state, read from the game's public fields when a dump is asked for
// (nothing runs per frame). A missing object gives null, an empty list or zero counts, never a crash.
//   "player":    {"position": [x, y, z], "rotationY": degrees in (-180, 180], "velocity": [x, y, z],
//                 "health", "canMove", "aimMode", "leftWeapon", "rightWeapon",
//                 "leftHand"/"rightHand": the held entry's name ("" for none),
//                 "state": the animator's current state ("" without one)}, or null without a character.
//   "stack":     {"pieces": kinds bottom to top (["wood", "iron"]), "inFlight": pieces flying to it,
//                 "max": its capacity}, or null without a stacker.
//   "pieces":    {"money": n, "wood": n, "iron": n: live pieces neither in the column nor in flight,
//                 "loose": [{"kind", "position": [x, y, z]}]: those lying on the land (not taken by a
//                 building nor fallen into the sea)}.
//   "trees":     [{"name", "health", "active", "collider": its collider is enabled, "scale": uniform,
//                 "position": [x, y, z]}].
//   "buildings": [{"name", "kind": "processing" | "disposal" | "gun" | "pad" (the wave pad), "busy",
//                 "position": [x, y, z]}].
//   "bridge":    {"angle": degrees about world x (0 down, -75 raised), "collider": the collider that
//                 closes the home shore is on}, or null without the main island.
//   "shop":      [{"itemNameID", "currentUpgrade", "remainUpgrades": [owed per cost entry]}].
// Pieces, trees, buildings and the bridge are the world's reading (SceneReader), refreshed before each line:
// trees in creation order, buildings by kind in that order.
#include <memory>

class SceneReader;
class StateSnapshot;

void AddGameSnapshotFields(StateSnapshot& snapshot, std::shared_ptr<const SceneReader> world);
