/*
 * Turns the scene's sprites, text meshes, particle systems and trails into the frame's world
 * quads. Build collects the drawable components with Gather, sorts them into drawing order and
 * passes each to the Add method for its kind, which appends vertices to `frame.worldVertices` and
 * the matching batches to `frame.worldBatches`. Build reads `frame.cameraPosition`, so that must
 * be set beforehand. The Add methods rely on the checks made in Gather and do not repeat them.
 * `items` holds plain pointers to components and is refilled on each Build.
 */
#include "platform/render/WorldQuadBatcher.h"

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

std::shared_ptr<Texture> MakeParticleTexture() {
    // A soft round dot: particles read as puffs rather than squares.
    const int size = 32;
    auto texture = std::make_shared<Texture>(size, size, Color::Clear());
    texture->name = "ParticleDot";
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives
            // 0.96875, so the dot is symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            float d = Mathf::Sqrt(dx * dx + dy * dy);
            // Opaque out to 0.6 of the radius, then a linear fade that reaches zero at the edge: d
            // = 0.8 gives 0.5. The corners have d above 1 and clamp to clear.
            float a = Mathf::Clamp01((1 - d) * 2.5f);
            texture->SetPixel(x, y, Color(1, 1, 1, a));
        }
    return texture;
}

// Takes the camera's rotation in place of the object's own, so a billboard lies parallel to the
// view plane instead of aiming at the camera's position. World position and scale still come from
// the object.
Matrix4x4 FacingCamera(const Transform& transform, const Camera& camera) {
    return Matrix4x4::TRS(transform.Position(), camera.GetTransform().Rotation(), transform.LossyScale());
}

bool Drawn(const Behaviour& behaviour) {
    return behaviour.Enabled() && behaviour.GetSceneObject().ActiveInHierarchy();
}

} // namespace

WorldQuadBatcher::WorldQuadBatcher() : particleTexture(MakeParticleTexture()) {}

void WorldQuadBatcher::Gather(Scene& scene, const TextFaces& faces) {
    items.clear();
    // AddSprite dereferences both the sprite and its texture, so a renderer lacking either must be
    // dropped here.
    for (SpriteRenderer* sprite : scene.ComponentsOf<SpriteRenderer>())
        if (Drawn(*sprite) && sprite->sprite && sprite->sprite->texture)
            items.push_back({sprite->sortingOrder, 0, Item::SpriteKind, sprite});
    // Text needs the regular face even when it is bold: Face falls back to it and the layout takes
    // its metrics from it.
    if (faces.regular)
        for (TextMesh* text : scene.ComponentsOf<TextMesh>())
            if (Drawn(*text) && !text->text.empty())
                items.push_back({text->sortingOrder, 0, Item::TextKind, text});
    // Particles and trails have no sorting order of their own here and use 0, so they mix by
    // distance with sprites and texts of order 0.
    for (ParticleSystem* particles : scene.ComponentsOf<ParticleSystem>())
        if (Drawn(*particles) && particles->ParticleCount() > 0)
            items.push_back({0, 0, Item::ParticleKind, particles});
    for (TrailRenderer* trail : scene.ComponentsOf<TrailRenderer>())
        if (Drawn(*trail) && trail->PointCount() > 0) items.push_back({0, 0, Item::TrailKind, trail});
}

void WorldQuadBatcher::Build(Scene& scene, const Camera& camera, const TextFaces& faces, RenderFrame& frame) {
    Gather(scene, faces);
    // Squared distance orders the same as distance and saves the root. It is measured to the
    // object's position, so a particle system or trail sorts as one piece.
    for (Item& item : items)
        item.distance = (item.component->GetTransform().Position() - frame.cameraPosition).SqrMagnitude();
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        // std::sort does not keep the order of equal elements, so the creation index settles ties
        // and overlapping quads do not swap from frame to frame.
        return a.component->CreationIndex() < b.component->CreationIndex();
    });
    for (const Item& item : items) {
        switch (item.kind) {
        case Item::SpriteKind:
            AddSprite(*item.component, camera, frame);
            break;
        case Item::TextKind:
            AddTextMesh(*item.component, camera, faces, frame);
            break;
        case Item::ParticleKind:
            AddParticles(*item.component, camera, frame);
            break;
        case Item::TrailKind:
            AddTrail(*item.component, frame);
            break;
        }
    }
}

void WorldQuadBatcher::AddSprite(const Component& component, const Camera& camera, RenderFrame& frame) {
    const auto& renderer = static_cast<const SpriteRenderer&>(component);
    const Sprite& sprite = *renderer.sprite;
    const Texture& texture = *sprite.texture;
    // All three are divisors below.
    if (texture.Width() <= 0 || texture.Height() <= 0 || sprite.pixelsPerUnit <= 0) return;
    float w = sprite.rect.width / sprite.pixelsPerUnit, h = sprite.rect.height / sprite.pixelsPerUnit;
    // Places the pivot on the object's origin. A 64 by 32 pixel rect at 100 pixels per unit is
    // 0.64 by 0.32 units, and a centred pivot starts it at (-0.32, -0.16).
    float x0 = -sprite.pivot.x * w, y0 = -sprite.pivot.y * h;
    const Transform& t = renderer.GetTransform();
    Matrix4x4 model = renderer.billboard ? FacingCamera(t, camera) : t.LocalToWorldMatrix();
    float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());
    Vector2 uvMin{sprite.rect.x / tw, sprite.rect.y / th};
    Vector2 uvMax{(sprite.rect.x + sprite.rect.width) / tw, (sprite.rect.y + sprite.rect.height) / th};
    // Flipping swaps texture coordinates and leaves the corners alone, so the sprite mirrors
    // inside its rectangle and does not jump to the other side of an off-centre pivot.
    if (renderer.flipX) std::swap(uvMin.x, uvMax.x);
    if (renderer.flipY) std::swap(uvMin.y, uvMax.y);
    size_t first = frame.worldVertices.size();
    AppendQuad(frame.worldVertices, model.MultiplyPoint3x4({x0, y0, 0}),
               model.MultiplyPoint3x4({x0, y0 + h, 0}), model.MultiplyPoint3x4({x0 + w, y0 + h, 0}),
               model.MultiplyPoint3x4({x0 + w, y0, 0}), uvMin, uvMax, renderer.color);
    AppendQuadBatch(frame.worldBatches, QuadBatch::Source::Texture, sprite.texture, nullptr, first,
                    frame.worldVertices.size());
}

void WorldQuadBatcher::AddTextMesh(const Component& component, const Camera& camera, const TextFaces& faces,
                                   RenderFrame& frame) {
    const auto& text = static_cast<const TextMesh&>(component);
    Font* font = faces.Face(text.bold);
    layout.Clear();
    // Scales atlas pixels so that one line is `characterSize` units high: a size of 0.5 with a 50
    // pixel line height gives 0.01 units per pixel.
    layout.AddRun(text.text, *font, text.characterSize / font->LineHeight(), text.color, false);
    auto horizontal = text.alignment == TextMesh::Alignment::Left     ? TextLayout::Align::Start
                      : text.alignment == TextMesh::Alignment::Center ? TextLayout::Align::Middle
                                                                      : TextLayout::Align::End;
    auto vertical = text.anchor == TextMesh::Anchor::Top      ? TextLayout::Align::Start
                    : text.anchor == TextMesh::Anchor::Middle ? TextLayout::Align::Middle
                                                              : TextLayout::Align::End;
    // The box has no size and sits at the origin, so alignment and anchor decide which part of the
    // text falls on the object's position. A maximum width of 0 means no wrapping.
    layout.Layout(*faces.regular, 0, text.characterSize, horizontal, vertical, 0, 0, 0, 0);
    const Transform& t = text.GetTransform();
    Matrix4x4 model = text.billboard ? FacingCamera(t, camera) : t.LocalToWorldMatrix();
    // Both marks must be taken before Emit, as they tell this text's batches and vertices from
    // those already in the frame.
    const size_t batchesBefore = frame.worldBatches.size();
    const auto verticesBefore = static_cast<uint32_t>(frame.worldVertices.size());
    layout.Emit(frame.worldVertices, frame.worldBatches, &model);
    // The depth test is a setting of a whole batch, so an overlay text needs batches that hold
    // none of the quads before it.
    if (!text.overlay) return;
    std::vector<QuadBatch>& batches = frame.worldBatches;
    size_t first = batchesBefore;
    // The text's first glyphs may have joined the batch before it; they leave it again.
    if (first > 0) {
        QuadBatch& joined = batches[first - 1];
        if (joined.firstVertex + joined.vertexCount > verticesBefore) {
            QuadBatch own = joined;
            own.firstVertex = verticesBefore;
            own.vertexCount = joined.firstVertex + joined.vertexCount - verticesBefore;
            joined.vertexCount = verticesBefore - joined.firstVertex;
            batches.insert(batches.begin() + static_cast<std::ptrdiff_t>(first), own);
            if (joined.vertexCount == 0)
                batches.erase(batches.begin() + static_cast<std::ptrdiff_t>(--first));
        }
    }
    for (size_t b = first; b < batches.size(); ++b)
        batches[b].depthTest = false;
}

void WorldQuadBatcher::AddParticles(const Component& component, const Camera& camera, RenderFrame& frame) {
    const auto& system = static_cast<const ParticleSystem&>(component);
    Quaternion facing = camera.GetTransform().Rotation();
    // One pair of axes serves the whole system, as its particles all face the same way. They are
    // appended in the system's own order, not sorted by depth among themselves.
    Vector3 right = facing * Vector3::Right(), up = facing * Vector3::Up();
    size_t first = frame.worldVertices.size();
    for (const Particle& p : system.Particles()) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        Vector3 c = system.WorldPosition(p);
        // Half the size to each side of the centre: size 2 reaches 1 unit along each axis.
        Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        AppendQuad(frame.worldVertices, c - r - u, c - r + u, c + r + u, c + r - u, {0, 0}, {1, 1}, p.color);
    }
    AppendQuadBatch(frame.worldBatches, QuadBatch::Source::Texture, particleTexture, nullptr, first,
                    frame.worldVertices.size());
}

void WorldQuadBatcher::AddTrail(const Component& component, RenderFrame& frame) {
    const auto& trail = static_cast<const TrailRenderer&>(component);
    const std::vector<TrailPoint>& points = trail.Points();
    // While emitting, the object's current position counts as one more point after the newest, so
    // a single recorded point already gives a segment.
    const size_t count = points.size() + (trail.emitting ? 1 : 0);
    if (count < 2) return;
    auto pointAt = [&](size_t i) { return i < points.size() ? points[i].position : trail.HeadPosition(); };
    auto widthAt = [&](size_t i) { return i < points.size() ? points[i].width : trail.startWidth; };
    auto colorAt = [&](size_t i) { return i < points.size() ? points[i].color : trail.startColor; };
    // The ribbon turns about its own line to face the camera.
    auto side = [&](size_t i) {
        Vector3 p = pointAt(i);
        // The direction runs from the previous point to the next, clamped at the ends, which
        // smooths the bends. With 4 points, index 1 uses points 0 and 2, and index 3 uses 2 and 3.
        Vector3 along = pointAt(std::min(i + 1, count - 1)) - pointAt(i > 0 ? i - 1 : 0);
        Vector3 s = Vector3::Cross(along, frame.cameraPosition - p).Normalized();
        return s * (widthAt(i) * 0.5f);
    };
    size_t first = frame.worldVertices.size();
    Vector3 prevSide = side(0);
    for (size_t i = 0; i + 1 < count; ++i) {
        Vector3 a = pointAt(i), b = pointAt(i + 1), sb = side(i + 1);
        // Skips steps shorter than about 0.00001 units, such as a head resting on the newest
        // point. `prevSide` is kept, so the next segment starts with the edge the last drawn one
        // ended on.
        if ((b - a).SqrMagnitude() < 1e-10f) continue;
        Color ca = colorAt(i), cb = colorAt(i + 1);
        // v runs from 0 at the oldest point to 1 at the newest, by index and not by length: 5
        // points give steps of 0.25.
        float va = static_cast<float>(i) / static_cast<float>(count - 1);
        float vb = static_cast<float>(i + 1) / static_cast<float>(count - 1);
        QuadVertex a0{a - prevSide, {0, va}, ca}, a1{a + prevSide, {1, va}, ca}, b0{b - sb, {0, vb}, cb},
            b1{b + sb, {1, vb}, cb};
        // Two triangles that share the diagonal from a0 to b1. The next segment reuses this far
        // edge through `prevSide`, so the ribbon has no gaps at its bends.
        frame.worldVertices.insert(frame.worldVertices.end(), {a0, a1, b1, a0, b1, b0});
        prevSide = sb;
    }
    AppendQuadBatch(frame.worldBatches, QuadBatch::Source::None, nullptr, nullptr, first,
                    frame.worldVertices.size());
}

} // namespace platform
