#pragma once
// Procedural low-poly shapes of the island: land slabs with sloping shores, and primitives moved off
// their centre so they stand on (or hang below) their object's origin; and the objects that draw them.
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Material;
class Mesh;
class SceneObject;
class Transform;
} // namespace platform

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
// A copy of the mesh turned about its origin, then moved by offset.
std::shared_ptr<platform::Mesh> Turned(const platform::Mesh& mesh, platform::Quaternion rotation,
                                       platform::Vector3 offset = {});

// A box whose top is smaller than its bottom (an ingot, a hopper upside down), standing on its origin:
// `bottom` and `top` are the x and z sizes, flat-shaded.
std::shared_ptr<platform::Mesh> TaperedBox(platform::Vector2 bottom, platform::Vector2 top, float height);

// Parts in their own colours gathered into one mesh, so a whole building draws in one call with a white
// material (the vertex colours carry the paint). A part is placed by a matrix in the kit's space;
// Frame() makes one from a position, Euler angles in degrees and a scale, and frames nest by product.
class MeshKit {
public:
    static platform::Matrix4x4 Frame(platform::Vector3 position, platform::Vector3 eulerDegrees = {},
                                     platform::Vector3 scale = platform::Vector3::One());
    void Add(const platform::Mesh& mesh, const platform::Matrix4x4& placement, platform::Color color);
    std::shared_ptr<platform::Mesh> Build(); // the kit is empty again afterwards

private:
    std::shared_ptr<platform::Mesh> mesh;
};

// A drawn part: an object under parent at a local position and scale, drawing mesh with material.
platform::SceneObject* Part(const std::string& name, platform::Transform* parent, platform::Vector3 position,
                            const std::shared_ptr<platform::Mesh>& mesh,
                            const std::shared_ptr<platform::Material>& material,
                            platform::Vector3 scale = platform::Vector3::One(), bool castShadows = true);
// An empty object that holds parts.
platform::SceneObject* Group(const std::string& name, platform::Transform* parent,
                             platform::Vector3 position = platform::Vector3::Zero());

} // namespace content
