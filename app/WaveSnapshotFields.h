#pragma once
// The snapshot fields of the waves, read from the game's public fields when a dump is asked for (nothing
// runs per frame). A missing object gives null or an empty list, never a crash.
//   "wave":     {"currentLevel", "totalEnemies", "isWaveActive", "alive": children of the spawn parent,
//                "padText": the pad's text (null without a pad or its text), "waves": the table's
//                length}, or null without a level.
//   "enemies":  [{"position": [x, y, z], "health"}]: the living enemies, in the spawn parent's order.
//   "bullets":  {"active": in use, "inStock": waiting to be fired}: pool 0 without its master, by the
//               objects' own active flags (a bullet given back counts as in stock before the pool
//               takes it in), or null without that pool.
//   "warnings": [{"shown": not closing, "position": anchored position [x, y] in canvas units,
//                "angle": the icon's z rotation in degrees, in (-180, 180]}]: the enemy markers in order.
//   "goal":     {"shown": a goal is set and its marker is not closing, "position", "angle"} (position
//               and angle null without a marker), or null without the warning layer.
// Enemies are the world's reading (SceneReader), refreshed before each line.
#include <memory>

class SceneReader;
class StateSnapshot;

void AddWaveSnapshotFields(StateSnapshot& snapshot, std::shared_ptr<const SceneReader> world);
