/*
 * Turns a stay on the pad into a wave start. OnPlayerEntered starts two things side by side: a
 * timer, whose callback StartLevel begins the wave, and a tween sequence that only draws the
 * clock. OnPlayerExited stops the timer and hides the clock. seq holds the current clock
 * animation, and the old one is killed before another takes its place. After a start the pad's
 * collider stays off until Enable turns it on again.
 */
#include "game/waves/LevelStarter.h"

#include "game/flow/DataManager.h"
#include "game/flow/LevelManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundNames.h"
#include "game/services/TimerManager.h"
#include "game/ui/WaveNumberPanel.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/tween/Tween.h"

#include <cmath>
#include <string>

namespace Tween = platform::Tween;

namespace {

constexpr float CLOCK_TWEEN = 0.5f;
constexpr float CLOCK_UP_HEIGHT = 2.5f;
constexpr float CLOCK_CANCEL_HEIGHT = 2;
constexpr float CLOCK_STARTED_HEIGHT = 1;
constexpr float FULL_ARC = 360;

LevelContainer* Level() {
    const OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    return manager ? manager->level.Get() : nullptr;
}

// With 3 of 8 left, the second line of the sign reads "3/8".
std::string CountLine(const char* head, int remaining, int total) {
    return head + std::to_string(remaining) + "/" + std::to_string(total);
}

} // namespace

void LevelStarter::SetPadCollider(bool on) {
    if (auto* collider = GetComponent<platform::Collider>()) collider->SetEnabled(on);
}

void LevelStarter::Enable() {
    SetPadCollider(true);
    const LevelContainer* level = Level();
    // Kept after the text is set, because UpdateSurviveText uses it as the total throughout the
    // wave. Without a level it is 0.
    totalEnemies = level ? level->GetTotalEnemyCount() : 0;
    if (platform::TextMesh* text = waveText.Get())
        text->text = CountLine("START NEXT WAVE\n", totalEnemies, totalEnemies);
    if (platform::TextMesh* number = waveNumberText.Get())
        number->text = level ? WaveNumberPanel::Label(level->WaveNumber()) : "";
}

void LevelStarter::UpdateSurviveText(int remainingEnemies) {
    if (platform::TextMesh* text = waveText.Get())
        text->text = CountLine("SURVIVE THE WAVE\n", remainingEnemies, totalEnemies);
}

void LevelStarter::OnPlayerEntered(PlayerController&) {
    if (TimerManager* timers = TimerManager::instance.Get())
        timers->SetTimer(TIME_LENGTH, platform::Callback::Of<&LevelStarter::StartLevel>(this));
    // A hiding animation from an earlier exit may still be running; left alive, it would pull the
    // clock down and shrink it while this one raises it.
    seq.Kill();
    sliderVal = FULL_ARC;
    shownSecond = -1; // the clock ticks again from its first second
    seq = Tween::Sequence().SetTarget(*this);
    if (platform::Transform* clock = timerVisual.Get()) {
        seq.Join(Tween::Scale(*clock, 1.0f, CLOCK_TWEEN).SetEase(platform::Ease::OutBack));
        seq.Join(Tween::LocalMoveY(*clock, CLOCK_UP_HEIGHT, CLOCK_TWEEN).SetEase(platform::Ease::OutBack));
    }
    // Linear and as long as the timer, so the arc stays in proportion to the time left. Easing
    // here would make the shown seconds wrong.
    seq.Join(
        Tween::Virtual(FULL_ARC, 0, TIME_LENGTH, platform::Delegate<float>::Of<&LevelStarter::SetArc>(this))
            .SetEase(platform::Ease::Linear));
}

void LevelStarter::OnPlayerExited(PlayerController&) {
    // The callback identifies the timer, so it has to be built from the same method and object as
    // in OnPlayerEntered.
    if (TimerManager* timers = TimerManager::instance.Get())
        timers->StopTimer(platform::Callback::Of<&LevelStarter::StartLevel>(this));
    HideClock(CLOCK_CANCEL_HEIGHT);
}

// Called by the timer once the player has stayed for TIME_LENGTH. The sequence is completed before
// HideClock, which kills it and would otherwise leave the arc wherever it had got to.
void LevelStarter::StartLevel() {
    RaiseOnPlayerEnterCall();
    if (LevelContainer* level = Level()) level->StartLevel();
    SetPadCollider(false);
    OrvoTemplate::DataManager::Vibrate(platform::HapticTypes::Medium);
    seq.Complete(); // the arc reads 0 whichever of the timer and the clock finished first
    HideClock(CLOCK_STARTED_HEIGHT);
    UpdateSurviveText(totalEnemies);
}

// Cancelling and starting share this animation and differ in the height the clock sinks to: 2
// after a cancel, 1 after a start.
void LevelStarter::HideClock(float height) {
    seq.Kill();
    seq = Tween::Sequence().SetTarget(*this);
    if (platform::Transform* clock = timerVisual.Get()) {
        seq.Join(Tween::Scale(*clock, 0.0f, CLOCK_TWEEN).SetEase(platform::Ease::InBack));
        seq.Join(Tween::LocalMoveY(*clock, height, CLOCK_TWEEN).SetEase(platform::Ease::InBack));
    }
}

void LevelStarter::SetArc(float arc) {
    sliderVal = arc;
    // The renderer's own material copy: other clocks sharing the material keep their arc.
    if (platform::MeshRenderer* clock = clockSpriteRenderer.Get())
        if (const std::shared_ptr<platform::Material> material = clock->GetMaterial())
            material->SetFloat(ARC_PROPERTY, arc);
    if (platform::TextMesh* text = timerText.Get()) {
        // Rounded up, so the clock reaches 0 only when the arc does. With TIME_LENGTH at 1.5, an
        // arc of 360 is 1.5 s and shows 2, 240 is 1 s and shows 1, and 120 is half a second and
        // still shows 1.
        const int seconds = static_cast<int>(std::ceil(arc * TIME_LENGTH / FULL_ARC));
        text->text = std::to_string(seconds);
        // SetArc runs many times within a second, so the sound plays only when the number changes.
        // A full countdown ticks at 2 and at 1, and stays silent at 0.
        if (seconds != shownSecond && seconds > 0)
            OrvoTemplate::SoundManager::PlayShared(OrvoTemplate::SoundNames::COUNTDOWN);
        shownSecond = seconds;
    }
}
