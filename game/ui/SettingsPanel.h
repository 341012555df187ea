#pragma once
// SettingsPanel: the pop-out settings menu. The settings button spins its gear and pops out (or tucks
// away) a sound and a vibration toggle; each toggle flips its saved setting and swaps its icon, and the
// sound toggle mutes or restores every sound.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/tween/SequenceHandle.h"

#include <memory>

namespace platform {
class Image;
class RectTransform;
class Sprite;
} // namespace platform

namespace OrvoTemplate {

// The two icons of one toggle.
struct SettingsSprite {
    std::shared_ptr<platform::Sprite> on;
    std::shared_ptr<platform::Sprite> off;
};

class SettingsPanel : public platform::Behaviour {
public:
    platform::Ref<platform::RectTransform> settingsIcon;
    platform::Ref<platform::RectTransform> settingsButton; // where the toggles hide
    platform::Ref<platform::RectTransform> soundButton;
    platform::Ref<platform::RectTransform> vibrationButton;
    platform::Ref<platform::Image> soundImg;
    platform::Ref<platform::Image> vibrationImg;
    SettingsSprite soundSprites;
    SettingsSprite vibrationSprites;

    platform::Vector2 soundStartPos; // the toggles' open places, as authored
    platform::Vector2 vibrationStartPos;
    bool isOpen = false;
    platform::SequenceHandle activeTween; // the last open or close

    void OnPressSettingsButton();
    void OnPressSoundButton();
    void OnPressVibrationButton();
    void AppearSettings(float duration = 0.3f);
    void DisappearSettings(float duration = 0.3f);

protected:
    void OnStart() override;

private:
    // The steps of an open or close, run by its sequence; they read the duration it was made with.
    void OpenSound();
    void OpenVibration();
    void CloseSound();
    void CloseVibration();
    void Open(platform::RectTransform* button, platform::Vector2 to, platform::Image* icon);
    void Close(platform::RectTransform* button, platform::Image* icon);

    float stepDuration = 0.3f;
};

} // namespace OrvoTemplate
