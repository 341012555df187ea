#pragma once
// The game's layers. Buildings sit on the building layer (what the player's proximity test looks
// for), the character on the player layer, enemies on the enemy layer, walkable floors on the
// ground layer and loose resource pieces on the piece layer; game code makes its masks from the names.
// The island's invisible shore walls sit on the wall layer: they stop characters but not pieces, which
// would otherwise come to rest on top of them, hanging in the air.
namespace content {

constexpr int DEFAULT_LAYER = 0;
constexpr int TRANSPARENT_FX_LAYER = 1;
constexpr int IGNORE_RAYCAST_LAYER = 2;
constexpr int WATER_LAYER = 4;
constexpr int UI_LAYER = 5;
constexpr int BUILDING_LAYER = 8;
constexpr int PLAYER_LAYER = 9;
constexpr int ENEMY_LAYER = 10;
constexpr int GROUND_LAYER = 11;
constexpr int PIECE_LAYER = 12;
constexpr int WALL_LAYER = 13;
constexpr int BULLET_LAYER = 14;        // meets enemies only
constexpr int TUTORIAL_ZONE_LAYER = 15; // the tutorial's text zones: meet the character only
constexpr int SENSOR_LAYER = 16;        // the character's enemy detector: meets enemies only

// Gives the running engine the names above: "Default", "TransparentFX", "Ignore Raycast", "Water",
// "UI", "Building", "Player", "Enemy", "Ground", "Piece", "Wall", "Bullet", "TutorialZone", "Sensor", and its
// collision matrix: pieces meet the ground, each other, the player, the buildings' walls and the shore walls
// (so wood hopping out of a tree by the shore stays on land), but pass through trees (a chopped log must not
// come to rest in a crown) and enemies (which must not shove the money they drop); bullets meet enemies and
// nothing else, so a shot passes over pieces, walls and the character that fired it; a text zone feels only
// the character, and the wide enemy detector only enemies (else every text zone within its reach would
// speak). RegisterContent does it.
void NameLayers();

} // namespace content
