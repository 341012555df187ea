/*
 * Plays short HUD effects by restarting tweens on objects that already exist. Each effect first
 * stops what still runs on its object, then sets the starting look and tweens away from it.
 * PlayerHurt reaches the registered panel through `instance`, while pops take their labels in turn
 * through nextPop.
 */
#include "game/ui/FeedbackPanel.h"

#include "game/input/CameraManager.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace Tween = platform::Tween;
using platform::Vector2;
using platform::Vector3;

void FeedbackPanel::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void FeedbackPanel::FlashHurt() {
    if (platform::Image* flash = hurtFlash.Get()) {
        // A second hit during the fade starts again at full strength; the old fade would otherwise
        // keep lowering the alpha.
        Tween::Kill(*flash);
        platform::Color c = flash->color;
        c.a = FLASH_ALPHA;
        flash->color = c;
        Tween::Fade(*flash, 0, FLASH_TIME).SetEase(platform::Ease::InQuad);
    }
    if (OrvoTemplate::CameraManager* cameras = OrvoTemplate::CameraManager::instance.Get())
        cameras->Shake(SHAKE_TIME, SHAKE_SIZE);
}

void FeedbackPanel::PlayerHurt() {
    if (FeedbackPanel* panel = instance.Get()) panel->FlashHurt();
}

void FeedbackPanel::Pop(const platform::RectTransform& counter, int amount) {
    if (pops.empty() || amount == 0) return;
    // The index wraps round the set: with 3 labels, a nextPop of 4 picks label 1.
    platform::Text* label = pops[nextPop % pops.size()].Get();
    ++nextPop;
    if (!label) return;
    platform::RectTransform& rect = platform::RectTransform::Ensure(label->GetSceneObject());
    const platform::Rect at = counter.WorldRect();
    const Vector2 start{at.x + at.width + rect.SizeDelta().x * 0.3f, at.y + at.height * 0.5f};
    // The rise, the fade and the scale run on three different targets, so a reused label needs all
    // three stopped.
    Tween::Kill(rect);
    Tween::Kill(*label);
    Tween::Kill(rect.GetTransform());
    label->text = (amount > 0 ? "<b>+" : "<b>") + std::to_string(amount) + "</b>";
    platform::Color c = label->color;
    c.a = 1;
    label->color = c;
    rect.SetAnchoredPosition(start);
    rect.GetTransform().SetLocalScale(Vector3::One() * 0.5f);
    label->GetSceneObject().SetActive(true);
    Tween::Scale(rect.GetTransform(), 1, POP_TIME * 0.4f).SetEase(platform::Ease::OutBack);
    Tween::AnchorPosY(rect, start.y + POP_RISE, POP_TIME).SetEase(platform::Ease::OutCubic);
    // The label stays opaque for the first 0.3 s and fades over the last 0.3 s.
    Tween::Fade(*label, 0, POP_TIME * 0.5f).SetDelay(POP_TIME * 0.5f);
}
