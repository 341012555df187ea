/*
 * Publishes the scene's icon table at creation and returns icons by reference, so a result must
 * not be kept while the rows may change.
 */
#include "game/economy/CompoundContainer.h"

#include "platform/core/Instance.h"
#include "platform/render/Sprite.h"

void CompoundContainer::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

const std::shared_ptr<platform::Sprite>&
CompoundContainer::GetCompoundSpriteFromType(CompoundBase::CompoundType cType) const {
    for (const CompoundIconHolder& row : compoundHolders)
        if (row.cType == cType) return row.compoundSprite;
    return nullSprite;
}
