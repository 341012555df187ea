#include "platform/physics/BulletShapes.h"

#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::bullet_shapes {
namespace {

// Bullet's box keeps its margin inside the extents only while the box is thicker than the margin.
constexpr float BOX_MARGIN = 0.04f;

// Bullet reads a triangle mesh from arrays it does not own; the shape keeps its own scaled copy.
struct TriangleArrays {
    std::vector<int> indices;
    std::vector<float> vertices; // x, y, z per vertex, the object's scale applied
    btTriangleIndexVertexArray array;

    TriangleArrays(const Mesh& mesh, const Vector3& scale)
        : indices(mesh.indices.begin(),
                  mesh.indices.begin() + static_cast<std::ptrdiff_t>(mesh.TriangleCount() * 3)),
          vertices(Scaled(mesh, scale)),
          array(static_cast<int>(mesh.TriangleCount()), indices.data(), 3 * sizeof(int),
                static_cast<int>(mesh.vertices.size()), vertices.data(), 3 * sizeof(float)) {}

    static std::vector<float> Scaled(const Mesh& mesh, const Vector3& scale) {
        std::vector<float> out;
        out.reserve(mesh.vertices.size() * 3);
        for (const Vector3& v : mesh.vertices) {
            out.push_back(v.x * scale.x);
            out.push_back(v.y * scale.y);
            out.push_back(v.z * scale.z);
        }
        return out;
    }
};

struct TriangleMeshShape final : btBvhTriangleMeshShape {
    std::unique_ptr<TriangleArrays> arrays;
    btTriangleInfoMap edges; // which edges are inside the surface, so contacts there lose their bump
    explicit TriangleMeshShape(std::unique_ptr<TriangleArrays> triangles)
        : btBvhTriangleMeshShape(&triangles->array, true), arrays(std::move(triangles)) {
        btGenerateInternalEdgeInfo(this, &edges);
    }
};

// Bullet's one hook for a new contact point, asked for by mesh objects only (their custom material
// flag): a body sliding over a triangle's inner edge would otherwise be kicked by the edge's normal.
bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                       const btCollisionObjectWrapper* wrap1, int part1, int index1) {
    if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
    else if (wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(point, wrap0, wrap1, part0, index0);
    return true;
}

// None for a mesh with nothing to collide with (Validate says what is wrong with a broken one).
std::unique_ptr<btCollisionShape> BuildMeshShape(const Collider::WorldShape& shape) {
    const Mesh* mesh = shape.mesh;
    if (!mesh || mesh->TriangleCount() == 0 || !mesh->Validate()) return nullptr;
    return std::make_unique<TriangleMeshShape>(std::make_unique<TriangleArrays>(*mesh, shape.halfExtents));
}

} // namespace

std::unique_ptr<btCollisionShape> BuildShape(const Collider::WorldShape& shape) {
    switch (shape.kind) {
    case Collider::WorldShape::Kind::Mesh:
        return BuildMeshShape(shape);
    case Collider::WorldShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(shape.radius);
    case Collider::WorldShape::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(shape.radius,
                                                std::max(0.0f, shape.height - 2 * shape.radius));
    case Collider::WorldShape::Kind::Box:
        break;
    }
    auto box = std::make_unique<btBoxShape>(ToBullet(shape.halfExtents));
    const Vector3& h = shape.halfExtents;
    box->setMargin(std::min({BOX_MARGIN, h.x, h.y, h.z}));
    return box;
}

void SmoothMeshContacts() {
    gContactAddedCallback = SmoothMeshContact;
}

btTransform PlacementOf(const Matrix4x4& matrix, const Vector3& center) {
    return btTransform(ToBullet(matrix.Rotation()), ToBullet(matrix.MultiplyPoint3x4(center)));
}

bool SameBasis(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 11; ++i)
        if (i % 4 != 3 && a.m[i] != b.m[i]) return false;
    return true;
}

bool IsRigid(const Matrix4x4& matrix) {
    constexpr float TOLERANCE = 1e-5f;
    const float* m = matrix.m;
    auto dot = [m](int a, int b) { return m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2]; };
    return std::abs(dot(0, 0) - 1) < TOLERANCE && std::abs(dot(4, 4) - 1) < TOLERANCE &&
           std::abs(dot(8, 8) - 1) < TOLERANCE && std::abs(dot(0, 4)) < TOLERANCE &&
           std::abs(dot(0, 8)) < TOLERANCE && std::abs(dot(4, 8)) < TOLERANCE;
}

bool RootPlacement(const Transform& transform, btTransform& placement) {
    if (transform.Parent() || transform.LocalScale() != Vector3::One()) return false;
    placement = btTransform(ToBullet(transform.LocalRotation()), ToBullet(transform.LocalPosition()));
    return true;
}

bool SameTransform(const btTransform& a, const btTransform& b) {
    constexpr float TOLERANCE = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > TOLERANCE * TOLERANCE) return false;
    for (int row = 0; row < 3; ++row)
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > TOLERANCE * TOLERANCE) return false;
    return true;
}

} // namespace platform::bullet_shapes
