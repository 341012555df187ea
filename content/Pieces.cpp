#include "content/Pieces.h"

#include "content/IslandMeshes.h"
#include "content/Layers.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/CompoundMagnet.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace content {
namespace {

using platform::Color;
using platform::Material;
using platform::Mesh;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using Type = CompoundBase::CompoundType;

// One mesh in the kit's vertex colours, so a heap of pieces draws in one call per kind.
void Draw(SceneObject& piece, MeshKit& kit, const char* materialName) {
    auto* renderer = piece.AddComponent<platform::MeshRenderer>();
    renderer->SetMesh(kit.Build());
    renderer->SetMaterial(std::make_shared<Material>(materialName, Color::White()));
}

// The template's root carries the kind, the body and the box; the look hangs on it and its children.
template <class Kind> SceneObject* Piece(Type type, const char* name, Vector3 size) {
    SceneObject* piece = platform::Resources::CreateTemplate(CompoundBase::TemplatePath(type), name);
    piece->SetLayer(PIECE_LAYER);
    piece->AddComponent<Kind>()->compoundType = type;
    piece->AddComponent<platform::Rigidbody>()->SetMass(PIECE_MASS);
    piece->AddComponent<platform::BoxCollider>()->SetSize(size);
    return piece;
}

void BuildCoin() {
    SceneObject* coin = Piece<CompoundMagnet>(Type::money, "Money", COIN_SIZE);
    MeshKit kit;
    kit.Add(*Mesh::Cylinder(COIN_SIZE.x / 2, COIN_SIZE.y, 12), MeshKit::Frame({}), {1.0f, 0.78f, 0.16f, 1});
    // A raised face on both sides, so the coin reads as struck metal and not a yellow disc.
    const auto face = Mesh::Cylinder(COIN_SIZE.x * 0.32f, 0.012f, 8);
    const Color stamp{0.93f, 0.62f, 0.10f, 1};
    kit.Add(*face, MeshKit::Frame({0, COIN_SIZE.y / 2, 0}), stamp);
    kit.Add(*face, MeshKit::Frame({0, -COIN_SIZE.y / 2, 0}), stamp);
    Draw(*coin, kit, "coin");
}

void BuildLog() {
    SceneObject* log = Piece<CompoundBase>(Type::wood, "Wood", LOG_SIZE);
    const Vector3 along{0, 0, 90}; // a cylinder stands on y; the log lies along x
    MeshKit kit;
    kit.Add(*Mesh::Cylinder(LOG_SIZE.y / 2, LOG_SIZE.x, 7), MeshKit::Frame({}, along),
            {0.50f, 0.32f, 0.17f, 1});
    // Pale cut ends, the part a player recognises a log by.
    const auto end = Mesh::Cylinder(LOG_SIZE.y * 0.38f, 0.02f, 7);
    const Color cut{0.90f, 0.74f, 0.48f, 1};
    kit.Add(*end, MeshKit::Frame({-LOG_SIZE.x / 2, 0, 0}, along), cut);
    kit.Add(*end, MeshKit::Frame({LOG_SIZE.x / 2, 0, 0}, along), cut);
    Draw(*log, kit, "log");
}

void BuildIngot() {
    SceneObject* ingot = Piece<CompoundBase>(Type::iron, "Iron", INGOT_SIZE);
    MeshKit kit;
    kit.Add(
        *TaperedBox({INGOT_SIZE.x, INGOT_SIZE.z}, {INGOT_SIZE.x * 0.78f, INGOT_SIZE.z * 0.64f}, INGOT_SIZE.y),
        MeshKit::Frame({0, -INGOT_SIZE.y / 2, 0}), {0.62f, 0.67f, 0.74f, 1});
    Draw(*ingot, kit, "ingot");
}

} // namespace

void RegisterPieces() {
    // The look of each kind; the kinds themselves are CompoundBase::KINDS.
    const struct {
        Type type;
        void (*build)();
    } looks[] = {{Type::money, BuildCoin}, {Type::wood, BuildLog}, {Type::iron, BuildIngot}};
    for (const CompoundBase::KindDef& kind : CompoundBase::KINDS) {
        if (platform::Resources::Load(CompoundBase::TemplatePath(kind.type))) continue;
        const auto look = std::find_if(std::begin(looks), std::end(looks),
                                       [&kind](const auto& l) { return l.type == kind.type; });
        if (look == std::end(looks)) {
            platform::Log::Error("The kind \"" + std::string(kind.name) + "\" has no piece to drop");
            continue;
        }
        look->build();
    }
}

} // namespace content
