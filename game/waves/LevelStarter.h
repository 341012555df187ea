#pragma once
// LevelStarter: the wave starter pad. Resting on it for TIME_LENGTH starts the offered wave; a clock
// rises above it and runs down meanwhile, and moving off cancels. During the wave its collider is off
// and its text counts the enemies still alive.
#include "game/economy/IBuilding.h"
#include "platform/core/Ref.h"
#include "platform/tween/SequenceHandle.h"

namespace platform {
class MeshRenderer;
class TextMesh;
class Transform;
} // namespace platform

class LevelStarter : public BuildingBehaviour {
public:
    static constexpr float TIME_LENGTH = 1.5f;
    static constexpr const char* ARC_PROPERTY = "_Arc1"; // the clock's drawn arc, degrees 0..360

    platform::Ref<platform::TextMesh> waveText;       // two lines: what the pad offers, and the count
    platform::Ref<platform::TextMesh> waveNumberText; // "WAVE 14", over the sign
    platform::Ref<platform::Transform> timerVisual;
    platform::Ref<platform::TextMesh> timerText;
    platform::Ref<platform::MeshRenderer> clockSpriteRenderer; // a quad drawn with the Clock material
    platform::SequenceHandle seq;
    int totalEnemies = 0;

    void OnPlayerEntered(PlayerController& pc) override;
    void OnPlayerExited(PlayerController& pc) override;
    void Enable();
    void UpdateSurviveText(int remainingEnemies);

private:
    void StartLevel(); // the pad's timer
    void SetPadCollider(bool on);
    void HideClock(float height); // shrinks the clock away to that local height
    void SetArc(float arc);       // the running clock's every update

    float sliderVal = 360; // the running clock's arc
    int shownSecond = -1;  // the second the clock shows, so each new one ticks once
};
