#pragma once
// Procedural low-poly shapes of the island: land slabs with sloping shores, and primitives moved off
// their centre so they stand on (or hang below) their object's origin.
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <vector>

namespace platform {
class Mesh;
}

namespace content {

// An outline on the ground plane: x, and z in the vector's y. Clockwise seen from above (x right,
// z up) and star-shaped around its centroid.
using Outline = std::vector<platform::Vector2>;

// A rectangle with its corners cut off by `cut`.
Outline ChamferedRect(float minX, float maxX, float minZ, float maxZ, float cut);
// A rough ellipse: `radii` along x and z, each of the `points` corners pushed out by its own factor from
// `wobble` (taken in turn), for a shore that does not look drawn with a compass.
Outline RoughEllipse(platform::Vector2 centre, platform::Vector2 radii, int points,
                     const std::vector<float>& wobble);

// A flat top over `outline` at topY, with sides that slope out by `spread` down to bottomY. No bottom:
// it sits in the sea.
std::shared_ptr<platform::Mesh> LandSlab(const Outline& outline, float topY, float bottomY, float spread);

// A copy of the mesh with every vertex moved by offset.
std::shared_ptr<platform::Mesh> Moved(const platform::Mesh& mesh, platform::Vector3 offset);

} // namespace content
