#pragma once
// WorldQuadBatcher: the blended quads of the world, drawn after the meshes: sprites, texts in the world,
// particles and trails. They are sorted by sorting order, then far to near, then creation, and
// consecutive pieces from the same texture share a draw call.
#include "platform/render/RenderFrame.h"
#include "platform/render/TextLayout.h"

#include <memory>
#include <vector>

namespace platform {

class Camera;
class Component;
class Scene;
class Texture;

class WorldQuadBatcher {
public:
    WorldQuadBatcher();
    void Build(Scene& scene, const Camera& camera, const TextFaces& faces, RenderFrame& frame);

private:
    struct Item {
        enum Kind { SpriteKind, TextKind, ParticleKind, TrailKind };
        int sortingOrder;
        float distance;
        Kind kind;
        const Component* component;
    };
    void Gather(Scene& scene, const TextFaces& faces);
    void AddSprite(const Component& sprite, const Camera& camera, RenderFrame& frame);
    void AddTextMesh(const Component& text, const Camera& camera, const TextFaces& faces, RenderFrame& frame);
    void AddParticles(const Component& particles, const Camera& camera, RenderFrame& frame);
    void AddTrail(const Component& trail, RenderFrame& frame);

    std::shared_ptr<Texture> particleTexture;
    std::vector<Item> items;
    TextLayout layout;
};

} // namespace platform
