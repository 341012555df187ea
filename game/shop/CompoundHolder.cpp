/*
 * Initialize stores the kind, puts its sprite on the first child's image and hands the amount to
 * SetText, which can later change the number alone.
 */
#include "game/shop/CompoundHolder.h"

#include "game/economy/CompoundContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

void CompoundHolder::Initialize(CompoundBase::CompoundType compType, int amount) {
    cType = compType;
    platform::Transform* iconObject = GetTransform().GetChild(0);
    platform::Image* icon =
        iconObject ? iconObject->GetSceneObject().GetComponent<platform::Image>() : nullptr;
    // Without an image or a container the icon stays as it was, and the number is still set.
    if (icon && CompoundContainer::instance)
        icon->sprite = CompoundContainer::instance->GetCompoundSpriteFromType(compType);
    SetText(amount);
}

void CompoundHolder::SetText(int count) {
    if (platform::Text* label = counter.Get()) label->text = std::to_string(count);
}
