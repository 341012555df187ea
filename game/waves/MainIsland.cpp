/*
 * Ties the bridge to the wave events that LevelContainer raises through LevelManager; the blocker
 * goes on at once at the start but off only when the fall has finished.
 */
#include "game/waves/MainIsland.h"

#include "game/flow/LevelManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace Tween = platform::Tween;

void MainIsland::OnStart() {
    OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    if (!manager) return;
    manager->waveStartEvent.Add(platform::Callback::Of<&MainIsland::OnWaveStart>(this));
    manager->waveEndEvent.Add(platform::Callback::Of<&MainIsland::OnWaveEnd>(this));
}

void MainIsland::OnWaveStart() {
    if (platform::SceneObject* blocker = bridgeCollider.Get()) blocker->SetActive(true);
    if (platform::Transform* deck = bridge.Get()) {
        Tween::Kill(*deck); // a fall still bouncing must not switch the collider off later
        Tween::Rotate(*deck, {RAISED_ANGLE, 0, 0}, RAISE_DURATION).SetEase(platform::Ease::OutQuart);
    }
}

void MainIsland::OnWaveEnd() {
    platform::Transform* deck = bridge.Get();
    // Without a bridge there is no tween to report completion, so the blocker is released
    // directly.
    if (!deck) {
        BridgeDown();
        return;
    }
    // Stops a raise that is still running, so that two tweens do not turn the bridge at once.
    Tween::Kill(*deck);
    Tween::Rotate(*deck, {0, 0, 0}, RAISE_DURATION)
        .SetEase(platform::Ease::OutBounce)
        .OnComplete(platform::Callback::Of<&MainIsland::BridgeDown>(this));
}

void MainIsland::BridgeDown() {
    if (platform::SceneObject* blocker = bridgeCollider.Get()) blocker->SetActive(false);
}
