/*
 * Maps resource kinds to names and numbers through one small table, and gives dropped pieces their
 * hop. Both name lookups and the number check search that table, so a new kind needs a row there
 * to be recognised.
 */
#include "game/economy/CompoundBase.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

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

// A kind without a row yields just "compounds/", since its name is empty.
std::string CompoundBase::TemplatePath(CompoundType type) {
    return "compounds/" + std::string(NameOf(type));
}

// Matches the exact spelling, and leaves the output untouched when nothing matches.
bool CompoundBase::TryParse(std::string_view name, CompoundType& type) {
    for (const auto& [kind, kindName] : NAMES)
        if (kindName == name) {
            type = kind;
            return true;
        }
    return false;
}

// Takes a plain number so it can be tested before a cast: -1, 0 and 1 pass, 2 does not.
bool CompoundBase::IsKind(int value) {
    for (const auto& entry : NAMES)
        if (static_cast<int>(entry.first) == value) return true;
    return false;
}

void CompoundBase::Kick(platform::SceneObject& piece) {
    auto* body = piece.GetComponent<platform::Rigidbody>();
    if (!body) return;
    const platform::Vector2 c = platform::Random::InsideUnitCircle();
    // A circle point of (0.6, -0.8) gives the kick (1.8, 3, -2.4).
    const platform::Vector3 kick{KICK_SPEED * c.x, KICK_SPEED, KICK_SPEED * c.y};
    body->AddForce(kick, platform::Rigidbody::ForceMode::VelocityChange);
    // The spin is meant in radians per second; the engine turns in degrees.
    body->AddTorque(kick * platform::Mathf::Rad2Deg, platform::Rigidbody::ForceMode::VelocityChange);
}
