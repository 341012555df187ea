/*
 * Answers questions about kinds by walking KINDS or indexing into it, so a row added there also
 * reaches the names, the parsing, the number check and the template paths, and gives a dropped
 * piece its hop.
 */
#include "game/economy/CompoundBase.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Rigidbody.h"

std::string_view CompoundBase::NameOf(CompoundType type) {
    const int index = IndexOf(type);
    // The sign test has to come before the cast, which would turn -1 into a huge index.
    return index < 0 ? std::string_view{} : KINDS[static_cast<size_t>(index)].name;
}

std::string CompoundBase::KindNames() {
    std::string names;
    for (size_t i = 0; i < KINDS.size(); ++i) {
        // The separator goes before an entry: with three kinds, i = 1 adds ", " and i = 2, the
        // last, adds " or ".
        if (i > 0) names += i + 1 == KINDS.size() ? " or " : ", ";
        names += KINDS[i].name;
    }
    return names;
}

std::string CompoundBase::TemplatePath(CompoundType type) {
    return "compounds/" + std::string(NameOf(type));
}

// The match is exact; without one `type` keeps the caller's value.
bool CompoundBase::TryParse(std::string_view name, CompoundType& type) {
    for (const KindDef& kind : KINDS)
        if (kind.name == name) {
            type = kind.type;
            return true;
        }
    return false;
}

bool CompoundBase::IsKind(int value) {
    for (const KindDef& kind : KINDS)
        if (static_cast<int>(kind.type) == value) return true;
    return false;
}

void CompoundBase::Kick(platform::SceneObject& piece) {
    auto* body = piece.GetComponent<platform::Rigidbody>();
    if (!body) return;
    const platform::Vector2 c = platform::Random::InsideUnitCircle();
    const platform::Vector3 kick{KICK_SPEED * c.x, KICK_SPEED, KICK_SPEED * c.y};
    body->AddForce(kick, platform::Rigidbody::ForceMode::VelocityChange);
    // The spin is meant in radians per second; the engine turns in degrees.
    body->AddTorque(kick * platform::Mathf::Rad2Deg, platform::Rigidbody::ForceMode::VelocityChange);
}
