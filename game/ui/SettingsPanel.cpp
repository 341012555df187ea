/*
 * Opens and closes two toggle buttons and flips the settings they stand for. OnStart records the
 * toggles' authored places before it hides them, and Open later tweens back to those places. Each
 * press of the settings button builds a sequence of two callbacks, which start the real tweens and
 * read stepDuration when they run. The settings live in DataManager and are read back from there
 * for the icons and the sound manager.
 */
#include "game/ui/SettingsPanel.h"

#include "game/flow/DataManager.h"
#include "game/services/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace OrvoTemplate {

using platform::Image;
using platform::RectTransform;
namespace Tween = platform::Tween;
using platform::Vector2;
using platform::Vector3;

namespace {
const std::shared_ptr<platform::Sprite>& Pick(const SettingsSprite& sprites, bool on) {
    return on ? sprites.on : sprites.off;
}
} // namespace

void SettingsPanel::OnStart() {
    if (RectTransform* sound = soundButton.Get()) soundStartPos = sound->AnchoredPosition();
    if (RectTransform* vibration = vibrationButton.Get()) vibrationStartPos = vibration->AnchoredPosition();
    // Both toggles start at the settings button's place, or at zero when there is none.
    const Vector2 hidden = settingsButton ? settingsButton->AnchoredPosition() : Vector2::Zero();
    for (RectTransform* toggle : {soundButton.Get(), vibrationButton.Get()}) {
        if (!toggle) continue;
        toggle->GetTransform().SetLocalScale(Vector3::Zero());
        toggle->SetAnchoredPosition(hidden);
    }
    const DataManager* data = DataManager::instance.Get();
    // Without a DataManager both settings count as on.
    const bool sound = !data || data->sound;
    const bool vibration = !data || data->vibration;
    Image* soundIcon = soundImg.Get();
    Image* vibrationIcon = vibrationImg.Get();
    if (soundIcon) soundIcon->sprite = Pick(soundSprites, sound);
    if (vibrationIcon) vibrationIcon->sprite = Pick(vibrationSprites, vibration);
    if (soundIcon) {
        // The vibration icon takes the sound icon's colour as well as its zero alpha, so the later
        // fades, which change alpha alone, show both in one tint.
        const platform::Color clear = soundIcon->color.WithAlpha(0);
        soundIcon->color = clear;
        if (vibrationIcon) vibrationIcon->color = clear;
    }
}

void SettingsPanel::OnPressSettingsButton() {
    if (isOpen)
        DisappearSettings(0.3f);
    else
        AppearSettings(0.3f);
    isOpen = !isOpen;
}

void SettingsPanel::AppearSettings(float duration) {
    // One full turn, opposite to the closing spin. FastBeyond360 keeps the whole angle, where a
    // shortest-path turn would not move.
    if (RectTransform* icon = settingsIcon.Get())
        Tween::Rotate(icon->GetTransform(), {0, 0, -360}, duration, platform::RotateMode::FastBeyond360);
    // The previous sequence's steps run now, with the duration they were made with.
    if (activeTween.IsActive()) activeTween.Kill(true);
    // Changed only after the kill above, as the steps it may run read this field.
    stepDuration = duration;
    // Holds only the two callbacks and no interval; the tweens they start aren't part of it, so
    // killing the sequence doesn't stop them.
    activeTween = Tween::Sequence()
                      .AppendCallback(platform::Callback::Of<&SettingsPanel::OpenSound>(this))
                      .AppendCallback(platform::Callback::Of<&SettingsPanel::OpenVibration>(this));
}

void SettingsPanel::DisappearSettings(float duration) {
    if (RectTransform* icon = settingsIcon.Get())
        Tween::Rotate(icon->GetTransform(), {0, 0, 360}, duration, platform::RotateMode::FastBeyond360);
    if (activeTween.IsActive()) activeTween.Kill(true);
    stepDuration = duration;
    activeTween = Tween::Sequence()
                      .AppendCallback(platform::Callback::Of<&SettingsPanel::CloseSound>(this))
                      .AppendCallback(platform::Callback::Of<&SettingsPanel::CloseVibration>(this));
}

void SettingsPanel::OpenSound() {
    Open(soundButton.Get(), soundStartPos, soundImg.Get());
}
void SettingsPanel::OpenVibration() {
    Open(vibrationButton.Get(), vibrationStartPos, vibrationImg.Get());
}
void SettingsPanel::CloseSound() {
    Close(soundButton.Get(), soundImg.Get());
}
void SettingsPanel::CloseVibration() {
    Close(vibrationButton.Get(), vibrationImg.Get());
}

void SettingsPanel::Open(RectTransform* button, Vector2 to, Image* icon) {
    if (button) {
        // Movement and scale use half the step and the icon's fade all of it: with 0.3 s the
        // button is in place after 0.15 s.
        Tween::AnchorPos(*button, to, stepDuration * 0.5f);
        Tween::Scale(button->GetTransform(), 1, stepDuration * 0.5f).SetEase(platform::Ease::OutBack);
    }
    if (icon) Tween::Fade(*icon, 1, stepDuration);
}

void SettingsPanel::Close(RectTransform* button, Image* icon) {
    if (button) {
        // The button tucks in half its own height below its anchor, so one 100 units high goes to
        // y -50. Open needs no matching start, as it tweens from wherever the button is.
        Tween::AnchorPos(*button, {0, -0.5f * button->Rect().height}, stepDuration * 0.5f);
        Tween::Scale(button->GetTransform(), 0, stepDuration * 0.5f).SetEase(platform::Ease::InBack);
    }
    if (icon) Tween::Fade(*icon, 0, stepDuration);
}

void SettingsPanel::OnPressSoundButton() {
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->SetSound(!data->sound);
    if (Image* icon = soundImg.Get()) icon->sprite = Pick(soundSprites, data->sound);
    // data->sound already holds the new setting here, so the negation passes true when the sound
    // was just switched off.
    if (SoundManager* sounds = SoundManager::instance.Get()) sounds->AllSound(!data->sound);
}

void SettingsPanel::OnPressVibrationButton() {
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->SetVibration(!data->vibration);
    if (Image* icon = vibrationImg.Get()) icon->sprite = Pick(vibrationSprites, data->vibration);
}

} // namespace OrvoTemplate
