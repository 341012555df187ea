#pragma once
// The wave starter pad: the island's pad disc becomes the LevelStarter, found by the player's building
// search through a trigger on the building layer, with its two-line text on a dark backing behind the
// pad and, above it, the clock (an arc on the Clock material and the seconds left), hidden until the
// player rests on the pad. Every face is tilted to the camera's pitch so it reads square on.
class LevelStarter;

namespace content {

constexpr const char* WAVE_TEXT_NAME = "WaveText";
constexpr const char* TIMER_VISUAL_NAME = "TimerVisual";
// Half the trigger's width: standing anywhere on the disc (radius 1.1) keeps the character within the
// building search's 0.8 of it, yet a step off the disc is out of reach.
constexpr float PAD_TRIGGER_HALF = 0.35f;

// Builds on the island's pad; none (logged) when the island has no pad.
LevelStarter* BuildWavePad();

} // namespace content
