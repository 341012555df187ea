#pragma once
// Physics: the queries game code asks of the world, as it says them. Without any collider yet every
// query simply finds nothing.
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RaycastHit.h"

#include <vector>

namespace platform {

class Collider;

class Physics {
public:
    // The nearest hit along the ray within maxDistance (world units; infinity is fine) on the layers of
    // layerMask; triggers count unless hitTriggers is false. A miss returns false and empties `hit`.
    static bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit,
                        bool hitTriggers = true);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                        bool hitTriggers = true);

    // Colliders on the mask's layers touching or inside the ball: nearest surface first (0 for those
    // holding the centre), then by creation order. The pointers are good for this frame only.
    // Replaces out's contents and returns their count.
    static int OverlapSphere(Vector3 centre, float radius, int layerMask, std::vector<Collider*>& out,
                             bool hitTriggers = true);

    // Whether colliders on layers a and b push each other and hear of each other (both 0..31). Every
    // pair meets until ignored; the matrix lasts as long as the engine. Queries are not affected.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
};

} // namespace platform
