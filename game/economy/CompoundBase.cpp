#include "game/economy/CompoundBase.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<CompoundBase::CompoundType, std::string_view>, 3> NAMES{{
    {CompoundBase::CompoundType::money, "money"},
    {CompoundBase::CompoundType::wood, "wood"},
    {CompoundBase::CompoundType::iron, "iron"},
}};

} // namespace

std::string_view CompoundBase::NameOf(CompoundType type) {
    for (const auto& [kind, name] : NAMES)
        if (kind == type) return name;
    return {};
}

bool CompoundBase::TryParse(std::string_view name, CompoundType& type) {
    for (const auto& [kind, kindName] : NAMES)
        if (kindName == name) {
            type = kind;
            return true;
        }
    return false;
}
