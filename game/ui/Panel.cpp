/*
 * Shows and hides a panel through its canvas group's alpha and its object's active state. Each
 * fade first kills the group's tweens, so the latest request wins. A hide keeps its callback in
 * afterHide until the fade ends and DeactivateAfterFade runs it.
 */
#include "game/ui/Panel.h"

#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"

using namespace platform;

namespace OrvoTemplate {

CanvasGroup* Panel::group() const {
    return GetComponent<CanvasGroup>();
}

void Panel::Active(bool isActive) {
    if (CanvasGroup* g = group()) g->alpha = isActive ? 1.0f : 0.0f;
    GetSceneObject().SetActive(isActive);
}

void Panel::ActiveSmooth(bool isActive, float duration, Callback onComplete) {
    CanvasGroup* g = group();
    if (!g) return;
    // A pending hide must be dropped here, or its end would deactivate a panel that is being shown
    // again.
    Tween::Kill(*g);
    if (isActive) {
        GetSceneObject().SetActive(true);
        TweenHandle fade = Tween::Fade(*g, 1, duration);
        if (onComplete) fade.OnComplete(onComplete);
        return;
    }
    // Killing the group's tweens above dropped any earlier hide, so one pending callback is enough.
    afterHide = onComplete;
    Tween::Fade(*g, 0, duration).OnComplete(Callback::Of<&Panel::DeactivateAfterFade>(this));
}

void Panel::DeactivateAfterFade() {
    // Copied and cleared before it runs, because the callback may start another hide that stores
    // its own in afterHide.
    Callback onComplete = afterHide;
    afterHide = {};
    GetSceneObject().SetActive(false);
    if (onComplete) onComplete();
}

void Panel::SmoothFade(float goal, float duration) {
    CanvasGroup* g = group();
    if (!g) return;
    Tween::Kill(*g);
    Tween::Fade(*g, goal, duration);
}

bool Panel::IsVisible() const {
    CanvasGroup* g = group();
    return g && Mathf::Approximately(g->alpha, 1.0f);
}

} // namespace OrvoTemplate
