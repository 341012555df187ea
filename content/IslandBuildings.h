#pragma once
// The home island's three buildings: the processing building (wood in through the hopper on its roof,
// iron out onto the tray in front), the disposal bin and the gun shop. Each is an object on the
// building layer with its building component and a trigger box reaching a little past its walls (what
// the player's search finds), and a solid child "Walls" on the default layer that stops the player.
#include "platform/math/Vector3.h"

namespace platform {
class Transform;
}

namespace content {

// How far each building's trigger reaches past its walls, and how high it stands.
constexpr float BUILDING_REACH = 0.3f;
constexpr float BUILDING_TRIGGER_HEIGHT = 1.6f;

// Under `buildings`, named as IslandNames says: Processing, Disposal, Gun.
void BuildBuildings(platform::Transform* buildings);

} // namespace content
