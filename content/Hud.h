#pragma once
// The island scene's interface: the canvas with its UIManager, the main, in-game and end screens, the
// coin panel, the carried-resource counter, the enemy counter, the warning layer and the settings menu.
// Runs inside the island's builder, after the managers it talks to exist.
namespace platform {
class Transform;
}
namespace OrvoTemplate {
class LevelManager;
}
class GamePanel;

namespace content {

constexpr const char* HUD_CANVAS_NAME = "Canvas";

// Builds the canvas first, then every panel. The level manager gets the wave-start sound.
void BuildHud(OrvoTemplate::LevelManager* levelManager);

// The HUD's canvas in the running scene, or none before BuildHud. Whatever must lie under every HUD
// element (the touch area of the joystick) is made its first child with SetAsFirstSibling.
platform::Transform* HudCanvas();
// The in-game panel, the parent of the HUD panels (the gun shop goes here), or none before BuildHud.
GamePanel* HudGamePanel();

} // namespace content
