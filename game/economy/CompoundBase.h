#pragma once
// CompoundBase: a resource piece of one kind (money, wood or iron). KINDS is the one list of the kinds:
// everything that shows, counts, saves or reads a kind walks it. The kinds' names build the piece
// templates' paths ("compounds/wood"); their numbers index the saved column and the carried counter,
// so they are part of the save and stay in code.
#include "platform/core/Behaviour.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class SceneObject;
}

class CompoundBase : public platform::Behaviour {
public:
    enum class CompoundType : int32_t { money = -1, wood = 0, iron = 1 };

    // One kind of resource.
    struct KindDef {
        CompoundType type;
        std::string_view name; // its template's path is "compounds/" + name; also its icon's sprite
        bool carried;          // rides in the stack (its number is >= 0); money is counted at once
    };
    static constexpr std::array<KindDef, 3> KINDS{{
        {CompoundType::money, "money", false},
        {CompoundType::wood, "wood", true},
        {CompoundType::iron, "iron", true},
    }};
    // Where `type` stands in KINDS, for arrays with one entry per kind; -1 for no kind.
    static constexpr int IndexOf(CompoundType type) {
        for (size_t i = 0; i < KINDS.size(); ++i)
            if (KINDS[i].type == type) return static_cast<int>(i);
        return -1;
    }
    static constexpr int CarriedKinds() {
        int count = 0;
        for (const KindDef& kind : KINDS)
            count += kind.carried ? 1 : 0;
        return count;
    }
    static std::string KindNames(); // "money, wood or iron", for messages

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
