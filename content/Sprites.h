#pragma once
// The game's icons, drawn in code into small textures and registered as the assets "sprites/<name>".
// Register once after the Engine exists (RegisterContent does); GetSprite fetches one by its name.
#include <memory>
#include <string_view>

namespace platform {
class Sprite;
}

namespace content {

// Sprite names; the asset path is SPRITE_PATH + name, and the sprite's own name is the name alone.
namespace SpriteNames {
constexpr const char* MONEY = "money";               // gold coin
constexpr const char* WOOD = "wood";                 // log seen from the side
constexpr const char* IRON = "iron";                 // grey ingot
constexpr const char* HAND = "hand";                 // pointing hand, finger up, fingertip at the top centre
constexpr const char* GEAR = "gear";                 // cog wheel
constexpr const char* BACKPACK = "backpack";         // a brown pack with straps and a flap
constexpr const char* HEART = "heart";               // a red heart
constexpr const char* SOUND_ON = "sound_on";         // speaker with waves
constexpr const char* SOUND_OFF = "sound_off";       // speaker with a cross
constexpr const char* VIBRATION_ON = "vibration_on"; // phone with shake marks
constexpr const char* VIBRATION_OFF = "vibration_off"; // phone struck through
constexpr const char* ARROW = "arrow";                 // points right (+x)
constexpr const char* ROUNDED = "rounded";             // white rounded box, tinted for panels and buttons
constexpr const char* CIRCLE = "circle";               // white disc
constexpr const char* RING = "ring";                   // white ring with a dot: the joystick under the finger
constexpr const char* GOAL = "goal";                   // gold double chevron pointing right: where to go next
constexpr const char* VIGNETTE = "vignette"; // white at the edges, clear in the middle: the hurt flash
// Guns, side on, muzzle to the right, grip down.
constexpr const char* PISTOL = "pistol";     // slide, barrel and a slanted grip with a trigger guard
constexpr const char* MAC = "mac";           // compact boxy body, a long magazine through the grip
constexpr const char* SCORPION = "scorpion"; // longer body and barrel, curved magazine, wire stock
} // namespace SpriteNames

constexpr std::string_view SPRITE_PATH = "sprites/";

void RegisterSprites();
// The registered sprite, or none with an error in the log.
std::shared_ptr<platform::Sprite> GetSprite(std::string_view name);

} // namespace content
