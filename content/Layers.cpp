/*
 * Fills the engine's layer tables from the header's constants: first the names, then the pairs of
 * layers that pass through each other.
 */
#include "content/Layers.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"

namespace content {

void NameLayers() {
    using platform::LayerMask;
    LayerMask::SetName(DEFAULT_LAYER, "Default");
    LayerMask::SetName(TRANSPARENT_FX_LAYER, "TransparentFX");
    LayerMask::SetName(IGNORE_RAYCAST_LAYER, "Ignore Raycast");
    LayerMask::SetName(WATER_LAYER, "Water");
    LayerMask::SetName(UI_LAYER, "UI");
    LayerMask::SetName(BUILDING_LAYER, "Building");
    LayerMask::SetName(PLAYER_LAYER, "Player");
    LayerMask::SetName(ENEMY_LAYER, "Enemy");
    LayerMask::SetName(GROUND_LAYER, "Ground");
    LayerMask::SetName(PIECE_LAYER, "Piece");
    LayerMask::SetName(WALL_LAYER, "Wall");
    LayerMask::SetName(BULLET_LAYER, "Bullet");
    LayerMask::SetName(TUTORIAL_ZONE_LAYER, "TutorialZone");
    LayerMask::SetName(SENSOR_LAYER, "Sensor");

    platform::Physics::IgnoreLayerCollision(PIECE_LAYER, BUILDING_LAYER);
    platform::Physics::IgnoreLayerCollision(PIECE_LAYER, ENEMY_LAYER);
    // A layer that meets just one other is made by ignoring the remaining 31 of the 32, its own
    // included: at 14 this loop also turns off bullet against bullet. Running over all 32 numbers,
    // and not the named ones, covers a layer added later too.
    for (int layer = 0; layer < 32; ++layer)
        if (layer != ENEMY_LAYER) platform::Physics::IgnoreLayerCollision(BULLET_LAYER, layer);
    for (int layer = 0; layer < 32; ++layer)
        if (layer != PLAYER_LAYER) platform::Physics::IgnoreLayerCollision(TUTORIAL_ZONE_LAYER, layer);
    for (int layer = 0; layer < 32; ++layer)
        if (layer != ENEMY_LAYER) platform::Physics::IgnoreLayerCollision(SENSOR_LAYER, layer);
}

} // namespace content
