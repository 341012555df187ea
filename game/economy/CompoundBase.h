#pragma once
// CompoundBase: a resource piece of one kind (money, wood or iron). The kinds' names build the piece
// templates' paths ("compounds/wood"); their numbers index the saved column and the carried counter.
#include "platform/core/Behaviour.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class SceneObject;
}

class CompoundBase : public platform::Behaviour {
public:
    enum class CompoundType : int32_t { money = -1, wood = 0, iron = 1 };

    // One cost entry of a shop level: how much of which kind.
    struct CompundInfo {
        CompoundType compoundType = CompoundType::money;
        int32_t amount = 0;
    };

    CompoundType compoundType = CompoundType::money;

    static std::string_view NameOf(CompoundType type); // "money", "wood", "iron"; "" for no kind
    static bool TryParse(std::string_view name, CompoundType& type);
    static std::string TemplatePath(CompoundType type); // "compounds/wood"
    static bool IsKind(int value);                      // names one of the kinds

    // The hop of a freshly dropped piece: up at 3 units/s, sideways up to 3 units/s in a random
    // direction, and the same vector as spin in radians per second. Nothing without a rigid body.
    static constexpr float KICK_SPEED = 3;
    static void Kick(platform::SceneObject& piece);
};
