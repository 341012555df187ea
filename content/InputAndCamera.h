#pragma once
// The island's follow camera, the joystick's touch area (first child of the HUD canvas, so every HUD
// button lies on top of it) with its cursor. The camera follows the character named PLAYER_NAME,
// built here when the builder has not made it yet. Runs inside the island's builder, after the HUD.
namespace content {

constexpr const char* PLAYER_NAME = "Player";
constexpr const char* CAMERA_NAME = "Main Camera";
constexpr const char* INPUT_AREA_NAME = "InputArea";

void BuildInputAndCamera();

} // namespace content
