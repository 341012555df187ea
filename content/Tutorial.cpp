/*
 * Builds the hint overlay under the given canvas: a full-size root with a CanvasGroup and a
 * TutorialPanel, and below it a hand image and a text that the panel is handed for later use. The
 * sprites must be registered first, or the hand gets no picture.
 */
#include "content/Tutorial.h"

#include "content/Sprites.h"
#include "game/tutorial/TutorialPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace content {

TutorialPanel* BuildTutorialPanel(platform::Transform& canvas) {
    platform::SceneObject* root = platform::SceneObject::Create("TutorialPanel", &canvas);
    // Stretched over the canvas so that the root's lower-left corner, which the hand is anchored
    // to, is the canvas's own.
    platform::RectTransform::Ensure(*root).Stretch();
    auto* group = root->AddComponent<platform::CanvasGroup>();
    // Alpha 0 on the group hides the hand and text together.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    auto* panel = root->AddComponent<TutorialPanel>();

    // Lower-left anchors make a canvas point the hand's anchored position; the pivot is the fingertip.
    platform::SceneObject* handObject = platform::SceneObject::Create("Hand", &root->GetTransform());
    platform::RectTransform& handRect = platform::RectTransform::Ensure(*handObject);
    handRect.SetAnchors({0, 0}, {0, 0});
    handRect.pivot = {0.5f, 1};
    handRect.SetSizeDelta({180, 180});
    auto* hand = handObject->AddComponent<platform::Image>();
    hand->sprite = GetSprite(SpriteNames::HAND);
    hand->preserveAspect = true;
    hand->raycastTarget = false;
    panel->hand = hand;

    platform::SceneObject* textObject = platform::SceneObject::Create("Instruction", &root->GetTransform());
    platform::RectTransform& textRect = platform::RectTransform::Ensure(*textObject);
    // Both anchors are the same point, so the size delta is the box's real size: 960 by 220 at 72
    // percent of the height.
    textRect.SetAnchors({0.5f, 0.72f}, {0.5f, 0.72f});
    textRect.SetSizeDelta({960, 220});
    auto* text = textObject->AddComponent<platform::Text>();
    // Cream with a dark rim reads over sand, grass and sea alike; long hints shrink to fit the box.
    text->fontSize = 72;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 36;
    text->alignment = platform::TextAnchor::MiddleCenter;
    text->color = platform::Color{1, 0.97f, 0.86f, 1};
    text->outlineWidth = 5;
    text->outlineColor = platform::Color{0.12f, 0.08f, 0.05f, 0.9f};
    text->raycastTarget = false;
    panel->instruction = text;
    return panel;
}

} // namespace content
