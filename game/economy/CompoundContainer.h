#pragma once
// CompoundContainer: the scene's table from resource kind to icon, read by every UI element that shows
// a kind. The first table of a scene registers itself; a second one stays unregistered.
#include "game/economy/CompoundBase.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <memory>
#include <vector>

namespace platform {
class Sprite;
}

class CompoundContainer : public platform::Behaviour {
public:
    struct CompoundIconHolder {
        CompoundBase::CompoundType cType = CompoundBase::CompoundType::money;
        std::shared_ptr<platform::Sprite> compoundSprite;
    };

    static inline platform::Ref<CompoundContainer> instance;

    std::shared_ptr<platform::Sprite> nullSprite;    // for a kind without a row
    std::vector<CompoundIconHolder> compoundHolders; // searched in order; the first match wins

    const std::shared_ptr<platform::Sprite>&
    GetCompoundSpriteFromType(CompoundBase::CompoundType cType) const;

protected:
    void OnCreate() override;
};
