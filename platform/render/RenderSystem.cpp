#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/HeadlessBackend.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

struct RenderSystem::MeshItem {
    MeshRenderer* renderer;
    const Material* material;
    const Mesh* mesh;
    int queue;
    float distance;
    MeshInstance instance;
};

struct RenderSystem::WorldItem {
    enum Kind { SpriteKind, TextKind, ParticleKind, TrailKind };
    int sortingOrder;
    float distance;
    Kind kind;
    const Component* component;
};

struct RenderSystem::LayoutChar {
    char32_t codepoint;
    Font* font;
    float scale; // layout units per atlas pixel
    Color color;
    bool italic;
    Font::Glyph glyph;
    float x; // pen position on its line, set by the layout
};

struct RenderSystem::LayoutLine {
    uint32_t first, end;
    float width;
};

namespace {

void AddTriangleQuad(std::vector<QuadVertex>& out, Vector3 ll, Vector3 ul, Vector3 ur, Vector3 lr,
                     Vector2 uvMin, Vector2 uvMax, Color color) {
    const QuadVertex a{ll, uvMin, color}, b{ul, {uvMin.x, uvMax.y}, color}, c{ur, uvMax, color},
        d{lr, {uvMax.x, uvMin.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Consecutive pieces with the same source share one draw call.
void AppendBatch(std::vector<QuadBatch>& batches, QuadBatch::Source source,
                 const std::shared_ptr<Texture>& texture, Font* font, size_t first, size_t end) {
    if (end <= first) return;
    if (!batches.empty()) {
        QuadBatch& last = batches.back();
        if (last.source == source && last.texture == texture && last.font == font &&
            last.firstVertex + last.vertexCount == first) {
            last.vertexCount += static_cast<uint32_t>(end - first);
            return;
        }
    }
    QuadBatch batch;
    batch.source = source;
    batch.texture = texture;
    batch.font = font;
    batch.firstVertex = static_cast<uint32_t>(first);
    batch.vertexCount = static_cast<uint32_t>(end - first);
    batches.push_back(std::move(batch));
}

Color InstanceColor(const MeshRenderer& renderer, const Material& material) {
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    if (block.HasColor("_Color")) return block.GetColor("_Color");
    if (block.HasColor("_BaseColor")) return block.GetColor("_BaseColor");
    return material.color;
}

Color InstanceEmission(const MeshRenderer& renderer, const Material& material) {
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    if (block.HasColor("_EmissionColor")) return block.GetColor("_EmissionColor");
    return material.HasColor("_EmissionColor") ? material.GetColor("_EmissionColor") : Color::Black();
}

float InstanceArc(const MeshRenderer& renderer, const Material& material) {
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    return block.HasFloat("_Arc1") ? block.GetFloat("_Arc1") : material.GetFloat("_Arc1", 360);
}

std::shared_ptr<Texture> MakeParticleTexture() {
    // A soft round dot: particles read as puffs rather than squares.
    const int size = 32;
    auto texture = std::make_shared<Texture>(size, size, Color::Clear());
    texture->name = "ParticleDot";
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            float d = Mathf::Sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01((1 - d) * 2.5f);
            texture->SetPixel(x, y, Color(1, 1, 1, a));
        }
    return texture;
}

Matrix4x4 FacingCamera(const Transform& transform, const Camera& camera) {
    return Matrix4x4::TRS(transform.Position(), camera.GetTransform().Rotation(), transform.LossyScale());
}

} // namespace

std::unique_ptr<RenderSystem> RenderSystem::Install(Engine& engine, std::unique_ptr<RenderBackend> backend) {
    if (!backend) backend = std::make_unique<HeadlessBackend>();
    std::unique_ptr<RenderSystem> system(new RenderSystem(engine, std::move(backend)));
    engine.RegisterPhase(*system, FramePhase::Render);
    return system;
}

RenderSystem::RenderSystem(Engine& owner, std::unique_ptr<RenderBackend> chosen)
    : engine(&owner), backend(std::move(chosen)) {
    std::string error;
    regularFont = Font::Load(Font::REGULAR_PATH, 48, &error);
    if (!regularFont) Log::Error(error + "; texts will not be drawn");
    boldFont = Font::Load(Font::BOLD_PATH, 48, &error);
    if (!boldFont && regularFont) Log::Warning(error + "; bold texts use the regular face");
    defaultMaterial = std::make_shared<Material>("Default", Color::White());
    particleTexture = MakeParticleTexture();
}

RenderSystem::~RenderSystem() {
    if (Engine::Exists() && &Engine::Current() == engine) engine->RemoveSystem(*this);
}

Font* RenderSystem::GetFont(bool bold) const {
    if (bold && boldFont) return boldFont.get();
    return regularFont.get();
}

void RenderSystem::Render() {
    if (paused) return;
    int width = 0, height = 0;
    if (backend->TargetSize(width, height) && width > 0 && height > 0 &&
        (width != Device::ScreenWidth() || height != Device::ScreenHeight()))
        Device::SetScreenSize(width, height); // cameras and canvases follow the window
    BuildFrame(Device::ScreenWidth(), Device::ScreenHeight());
    backend->Draw(frame);
}

bool RenderSystem::Capture(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    BuildFrame(Device::ScreenWidth(), Device::ScreenHeight());
    width = frame.width;
    height = frame.height;
    return backend->DrawOffscreen(frame, rgba, error);
}

bool RenderSystem::Screenshot(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        std::string message = "Screenshot '" + path + "' not written: " + why;
        Log::Error(message);
        if (error) *error = message;
        return false;
    };
    int width = 0, height = 0;
    std::string why;
    if (!Capture(captureScratch, width, height, &why)) return fail(why);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));
    // PNG rows go top first; the capture is bottom first.
    const int stride = width * 4;
    const uint8_t* lastRow = captureScratch.data() + static_cast<ptrdiff_t>(height - 1) * stride;
    auto write = [](void* context, void* data, int size) {
        std::fwrite(data, 1, static_cast<size_t>(size), static_cast<std::FILE*>(context));
    };
    int ok = stbi_write_png_to_func(write, file, width, height, 4, lastRow, -stride);
    bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    int savedErrno = errno;
    std::fclose(file);
    if (!ok) return fail("the PNG encoder failed");
    if (!flushed) {
        std::remove(path.c_str()); // a cut-off PNG is worse than none
        return fail(std::strerror(savedErrno));
    }
    return true;
}

// ---- Gathering -----------------------------------------------------------------------------------

void RenderSystem::BuildFrame(int width, int height) {
    frame.Clear();
    frame.width = width;
    frame.height = height;
    meshItems.clear();
    worldItems.clear();
    canvases.clear();

    Camera* camera = Camera::Main();
    if (camera) BuildCamera(*camera);
    BuildLight();
    engine->GetScene().ForEachObject([this](SceneObject& object) { Collect(object); });
    BuildMeshBatches();
    if (frame.shadows) BuildShadowBatches();
    if (camera) BuildWorldQuads(*camera);
    BuildUI();
    CountStats();
}

void RenderSystem::BuildCamera(const Camera& camera) {
    frame.hasCamera = true;
    frame.view = camera.WorldToCameraMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.cameraPosition = camera.GetTransform().Position();
    frame.gradientBackground = camera.clearFlags == Camera::ClearFlags::Gradient;
    frame.backgroundColor = camera.backgroundColor;
    frame.horizonColor = camera.horizonColor;
    frame.fog = camera.fog;
    frame.fogColor = camera.fogColor;
    frame.fogStart = camera.fogStart;
    frame.fogEnd = std::max(camera.fogEnd, camera.fogStart + 1e-3f);
    // Frustum planes (a, b, c, d) of the view-projection, normals pointing inwards.
    Matrix4x4 vp = frame.projection * frame.view;
    for (int i = 0; i < 3; ++i)
        for (int sign = 0; sign < 2; ++sign) {
            float* plane = frustum[i * 2 + sign];
            float s = sign == 0 ? 1.0f : -1.0f;
            for (int c = 0; c < 4; ++c)
                plane[c] = vp(3, c) + s * vp(i, c);
        }
}

void RenderSystem::BuildLight() {
    Light* light = Light::Main();
    if (!light) return;
    frame.hasLight = true;
    frame.lightDirection = light->GetTransform().Forward().Normalized();
    frame.lightColor = light->color * light->intensity;
    frame.ambientColor = light->ambientColor;
    frame.shadows = light->shadows && light->shadowStrength > 0;
    frame.shadowStrength = Mathf::Clamp01(light->shadowStrength);
}

void RenderSystem::Collect(SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        if (!behaviour || !behaviour->Enabled()) continue;
        if (auto* canvas = dynamic_cast<Canvas*>(behaviour)) {
            if (canvas->IsRootCanvas()) canvases.push_back({canvas->sortingOrder, canvas});
            continue;
        }
        if (auto* renderer = dynamic_cast<MeshRenderer*>(behaviour)) {
            if (!renderer->mesh || renderer->mesh->indices.empty()) continue;
            const Material* material =
                renderer->sharedMaterial ? renderer->sharedMaterial.get() : defaultMaterial.get();
            MeshItem item{renderer, material, renderer->mesh.get(), material->RenderQueue(), 0, {}};
            const Matrix4x4& model = renderer->GetTransform().LocalToWorldMatrix();
            item.instance.model = model;
            item.instance.color = InstanceColor(*renderer, *material);
            item.instance.emission = InstanceEmission(*renderer, *material);
            item.instance.arcDegrees = InstanceArc(*renderer, *material);
            item.instance.receiveShadows = renderer->receiveShadows ? 1.0f : 0.0f;
            item.distance = (model.GetPosition() - frame.cameraPosition).SqrMagnitude();
            meshItems.push_back(item);
        } else if (!frame.hasCamera) {
            continue;
        } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(behaviour)) {
            if (sprite->sprite && sprite->sprite->texture)
                worldItems.push_back({sprite->sortingOrder, 0, WorldItem::SpriteKind, sprite});
        } else if (auto* text = dynamic_cast<TextMesh*>(behaviour)) {
            if (!text->text.empty() && regularFont)
                worldItems.push_back({text->sortingOrder, 0, WorldItem::TextKind, text});
        } else if (auto* particles = dynamic_cast<ParticleSystem*>(behaviour)) {
            if (particles->ParticleCount() > 0)
                worldItems.push_back({0, 0, WorldItem::ParticleKind, particles});
        } else if (auto* trail = dynamic_cast<TrailRenderer*>(behaviour)) {
            if (trail->PointCount() > 0) worldItems.push_back({0, 0, WorldItem::TrailKind, trail});
        }
    }
}

// ---- Meshes --------------------------------------------------------------------------------------

void RenderSystem::BuildMeshBatches() {
    // Frustum culling; without a camera nothing in the world is seen.
    auto visible = [this](const MeshItem& item) {
        if (!frame.hasCamera) return false;
        Bounds b = item.renderer->WorldBounds();
        for (const float* p : frustum) {
            float r = b.extents.x * Mathf::Abs(p[0]) + b.extents.y * Mathf::Abs(p[1]) +
                      b.extents.z * Mathf::Abs(p[2]);
            if (p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3] + r < 0) return false;
        }
        return true;
    };
    order.clear();
    for (uint32_t i = 0; i < meshItems.size(); ++i)
        if (visible(meshItems[i])) order.push_back(i);

    auto opaqueFirst = [this](uint32_t a, uint32_t b) {
        const MeshItem &x = meshItems[a], &y = meshItems[b];
        bool tx = x.queue >= 2500, ty = y.queue >= 2500;
        if (tx != ty) return !tx;
        if (x.queue != y.queue) return x.queue < y.queue;
        if (tx) { // transparent: far to near so blending comes out right
            if (x.distance != y.distance) return x.distance > y.distance;
        }
        if (x.material != y.material) return std::less<const Material*>()(x.material, y.material);
        if (x.mesh != y.mesh) return std::less<const Mesh*>()(x.mesh, y.mesh);
        return a < b;
    };
    std::sort(order.begin(), order.end(), opaqueFirst);

    for (uint32_t index : order) {
        const MeshItem& item = meshItems[index];
        std::vector<MeshBatch>& batches = item.queue >= 2500 ? frame.transparentBatches : frame.opaqueBatches;
        auto instanceIndex = static_cast<uint32_t>(frame.instances.size());
        frame.instances.push_back(item.instance);
        if (!batches.empty()) {
            MeshBatch& last = batches.back();
            if (last.material.get() == item.material && last.mesh.get() == item.mesh &&
                last.firstInstance + last.instanceCount == instanceIndex) {
                ++last.instanceCount;
                continue;
            }
        }
        MeshBatch batch;
        batch.mesh = item.renderer->mesh;
        batch.material = item.renderer->sharedMaterial ? item.renderer->sharedMaterial : defaultMaterial;
        batch.firstInstance = instanceIndex;
        batch.instanceCount = 1;
        batches.push_back(std::move(batch));
    }
}

void RenderSystem::BuildShadowBatches() {
    // Casters are opaque meshes, seen or not: something behind the camera can still throw a shadow.
    order.clear();
    bool anyCaster = false, anyOpaque = false;
    Bounds casters, opaque;
    for (uint32_t i = 0; i < meshItems.size(); ++i) {
        const MeshItem& item = meshItems[i];
        if (item.queue >= 2500) continue;
        Bounds b = item.renderer->WorldBounds();
        if (!anyOpaque)
            opaque = b;
        else
            opaque.Encapsulate(b);
        anyOpaque = true;
        if (!item.renderer->castShadows) continue;
        if (!anyCaster)
            casters = b;
        else
            casters.Encapsulate(b);
        anyCaster = true;
        order.push_back(i);
    }
    if (!anyCaster) {
        frame.shadows = false;
        return;
    }
    // The map covers where shadows can land (casters and receivers), but no more than shadowDistance
    // around where the camera looks, so its texels stay small.
    Light* light = Light::Main();
    float reach = light ? std::max(light->shadowDistance, 1.0f) : 60.0f;
    Bounds region = opaque;
    if (frame.hasCamera) {
        Matrix4x4 cameraToWorld = frame.view.Inverse();
        Vector3 focus = cameraToWorld.MultiplyPoint3x4({0, 0, reach * 0.4f});
        Vector3 lo = Vector3::Max(opaque.Min(), focus - Vector3::One() * reach * 0.5f);
        Vector3 hi = Vector3::Min(opaque.Max(), focus + Vector3::One() * reach * 0.5f);
        // Heights are kept whole, or tall shadows would be clipped.
        lo.y = opaque.Min().y;
        hi.y = opaque.Max().y;
        if (lo.x <= hi.x && lo.z <= hi.z) region = Bounds::FromMinMax(lo, hi);
    }
    Quaternion rotation = Quaternion::LookRotation(
        frame.lightDirection,
        Mathf::Abs(frame.lightDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    Matrix4x4 lightView = Matrix4x4::Rotate(rotation).Inverse();
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}, hi = lo * -1.0f;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p{corner & 1 ? region.Max().x : region.Min().x, corner & 2 ? region.Max().y : region.Min().y,
                  corner & 4 ? region.Max().z : region.Min().z};
        Vector3 q = lightView.MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
    }
    // Casters outside the region towards the light still shade it: pull the near plane back.
    float towardsLight = (casters.Size().Magnitude() + 1);
    frame.lightViewProjection = Matrix4x4::Ortho(lo.x - 0.5f, hi.x + 0.5f, lo.y - 0.5f, hi.y + 0.5f,
                                                 lo.z - towardsLight, hi.z + 0.5f) *
                                lightView;

    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const Mesh *x = meshItems[a].mesh, *y = meshItems[b].mesh;
        return x != y ? std::less<const Mesh*>()(x, y) : a < b;
    });
    for (uint32_t index : order) {
        const MeshItem& item = meshItems[index];
        auto instanceIndex = static_cast<uint32_t>(frame.shadowInstances.size());
        frame.shadowInstances.push_back(item.instance);
        if (!frame.shadowBatches.empty() && frame.shadowBatches.back().mesh.get() == item.mesh) {
            ++frame.shadowBatches.back().instanceCount;
            continue;
        }
        MeshBatch batch;
        batch.mesh = item.renderer->mesh;
        batch.firstInstance = instanceIndex;
        batch.instanceCount = 1;
        frame.shadowBatches.push_back(std::move(batch));
    }
}

// ---- World quads ---------------------------------------------------------------------------------

void RenderSystem::BuildWorldQuads(const Camera& camera) {
    for (WorldItem& item : worldItems)
        item.distance = (item.component->GetTransform().Position() - frame.cameraPosition).SqrMagnitude();
    std::sort(worldItems.begin(), worldItems.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.component->CreationIndex() < b.component->CreationIndex();
    });
    for (const WorldItem& item : worldItems) {
        switch (item.kind) {
        case WorldItem::SpriteKind:
            AddSprite(*item.component, camera);
            break;
        case WorldItem::TextKind:
            AddTextMesh(*item.component, camera);
            break;
        case WorldItem::ParticleKind:
            AddParticles(*item.component, camera);
            break;
        case WorldItem::TrailKind:
            AddTrail(*item.component, camera);
            break;
        }
    }
}

void RenderSystem::AddSprite(const Component& component, const Camera& camera) {
    const auto& renderer = static_cast<const SpriteRenderer&>(component);
    const Sprite& sprite = *renderer.sprite;
    const Texture& texture = *sprite.texture;
    if (texture.Width() <= 0 || texture.Height() <= 0 || sprite.pixelsPerUnit <= 0) return;
    float w = sprite.rect.width / sprite.pixelsPerUnit, h = sprite.rect.height / sprite.pixelsPerUnit;
    float x0 = -sprite.pivot.x * w, y0 = -sprite.pivot.y * h;
    const Transform& t = renderer.GetTransform();
    Matrix4x4 model = renderer.billboard ? FacingCamera(t, camera) : t.LocalToWorldMatrix();
    float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());
    Vector2 uvMin{sprite.rect.x / tw, sprite.rect.y / th};
    Vector2 uvMax{(sprite.rect.x + sprite.rect.width) / tw, (sprite.rect.y + sprite.rect.height) / th};
    if (renderer.flipX) std::swap(uvMin.x, uvMax.x);
    if (renderer.flipY) std::swap(uvMin.y, uvMax.y);
    size_t first = frame.worldVertices.size();
    AddTriangleQuad(frame.worldVertices, model.MultiplyPoint3x4({x0, y0, 0}),
                    model.MultiplyPoint3x4({x0, y0 + h, 0}), model.MultiplyPoint3x4({x0 + w, y0 + h, 0}),
                    model.MultiplyPoint3x4({x0 + w, y0, 0}), uvMin, uvMax, renderer.color);
    AppendBatch(frame.worldBatches, QuadBatch::Source::Texture, sprite.texture, nullptr, first,
                frame.worldVertices.size());
}

void RenderSystem::AddParticles(const Component& component, const Camera& camera) {
    const auto& system = static_cast<const ParticleSystem&>(component);
    Quaternion facing = camera.GetTransform().Rotation();
    Vector3 right = facing * Vector3::Right(), up = facing * Vector3::Up();
    size_t first = frame.worldVertices.size();
    for (const Particle& p : system.Particles()) {
        if (p.size <= 0 || p.color.a <= 0) continue;
        Vector3 c = system.WorldPosition(p);
        Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        AddTriangleQuad(frame.worldVertices, c - r - u, c - r + u, c + r + u, c + r - u, {0, 0}, {1, 1},
                        p.color);
    }
    AppendBatch(frame.worldBatches, QuadBatch::Source::Texture, particleTexture, nullptr, first,
                frame.worldVertices.size());
}

void RenderSystem::AddTrail(const Component& component, const Camera& camera) {
    const auto& trail = static_cast<const TrailRenderer&>(component);
    const std::vector<TrailPoint>& points = trail.Points();
    const size_t count = points.size() + (trail.emitting ? 1 : 0);
    if (count < 2) return;
    auto pointAt = [&](size_t i) { return i < points.size() ? points[i].position : trail.HeadPosition(); };
    auto widthAt = [&](size_t i) { return i < points.size() ? points[i].width : trail.startWidth; };
    auto colorAt = [&](size_t i) { return i < points.size() ? points[i].color : trail.startColor; };
    (void)camera;
    // The ribbon turns about its own line to face the camera.
    auto side = [&](size_t i) {
        Vector3 p = pointAt(i);
        Vector3 along = pointAt(std::min(i + 1, count - 1)) - pointAt(i > 0 ? i - 1 : 0);
        Vector3 s = Vector3::Cross(along, frame.cameraPosition - p).Normalized();
        return s * (widthAt(i) * 0.5f);
    };
    size_t first = frame.worldVertices.size();
    Vector3 prevSide = side(0);
    for (size_t i = 0; i + 1 < count; ++i) {
        Vector3 a = pointAt(i), b = pointAt(i + 1), sb = side(i + 1);
        if ((b - a).SqrMagnitude() < 1e-10f) continue;
        Color ca = colorAt(i), cb = colorAt(i + 1);
        float va = static_cast<float>(i) / static_cast<float>(count - 1);
        float vb = static_cast<float>(i + 1) / static_cast<float>(count - 1);
        QuadVertex a0{a - prevSide, {0, va}, ca}, a1{a + prevSide, {1, va}, ca}, b0{b - sb, {0, vb}, cb},
            b1{b + sb, {1, vb}, cb};
        frame.worldVertices.insert(frame.worldVertices.end(), {a0, a1, b1, a0, b1, b0});
        prevSide = sb;
    }
    AppendBatch(frame.worldBatches, QuadBatch::Source::None, nullptr, nullptr, first,
                frame.worldVertices.size());
}

// ---- Text ----------------------------------------------------------------------------------------

void RenderSystem::LayoutText(float maxWidth, float lineHeight, int horizontal, int vertical, float boxX,
                              float boxY, float boxWidth, float boxHeight) {
    lines.clear();
    uint32_t lineStart = 0, lastSpace = UINT32_MAX;
    float pen = 0;
    auto endLine = [&](uint32_t end, uint32_t next) {
        float width = 0;
        for (uint32_t i = lineStart; i < end; ++i) {
            chars[i].x = width;
            width += chars[i].glyph.advance * chars[i].scale;
        }
        // Trailing spaces do not push centred or right-aligned lines off their place.
        for (uint32_t i = end; i > lineStart && chars[i - 1].codepoint == ' '; --i)
            width -= chars[i - 1].glyph.advance * chars[i - 1].scale;
        lines.push_back({lineStart, end, width});
        lineStart = next;
        lastSpace = UINT32_MAX;
    };
    for (uint32_t i = 0; i < chars.size(); ++i) {
        const LayoutChar& c = chars[i];
        if (c.codepoint == '\n') {
            endLine(i, i + 1);
            pen = 0;
            continue;
        }
        float advance = c.glyph.advance * c.scale;
        if (maxWidth > 0 && c.codepoint != ' ' && pen + advance > maxWidth + 1e-3f && i > lineStart) {
            if (lastSpace != UINT32_MAX) { // break at the last space; the word moves down
                uint32_t resume = lastSpace + 1;
                endLine(lastSpace, resume);
                pen = 0;
                for (uint32_t k = resume; k < i; ++k)
                    pen += chars[k].glyph.advance * chars[k].scale;
            } else { // one word wider than the box: break inside it
                endLine(i, i);
                pen = 0;
            }
        }
        if (c.codepoint == ' ') lastSpace = i;
        pen += advance;
    }
    endLine(static_cast<uint32_t>(chars.size()), static_cast<uint32_t>(chars.size()));

    const Font& font = *regularFont;
    float ascent = lineHeight * font.Ascender() / font.LineHeight();
    float total = lineHeight * static_cast<float>(lines.size());
    float top = vertical == 0   ? boxY + boxHeight
                : vertical == 1 ? boxY + (boxHeight + total) * 0.5f
                                : boxY + total;
    for (size_t l = 0; l < lines.size(); ++l) {
        const LayoutLine& line = lines[l];
        float x = boxX + (boxWidth - line.width) * (horizontal == 0 ? 0.0f : horizontal == 1 ? 0.5f : 1.0f);
        float baseline = top - ascent - lineHeight * static_cast<float>(l);
        for (uint32_t i = line.first; i < line.end; ++i) {
            chars[i].x += x;
            chars[i].glyph.left = chars[i].x + chars[i].glyph.left * chars[i].scale; // now absolute
            chars[i].glyph.top = baseline + chars[i].glyph.top * chars[i].scale;
            chars[i].x = baseline; // the baseline, for italics
        }
    }
    // Characters past the last line end (a newline) or swallowed by a break draw nothing.
    for (LayoutChar& c : chars)
        if (c.codepoint == '\n') c.glyph.width = 0;
    for (size_t l = 0; l + 1 < lines.size(); ++l)
        for (uint32_t i = lines[l].end; i < lines[l + 1].first; ++i)
            chars[i].glyph.width = 0;
}

void RenderSystem::EmitLaidOutText(std::vector<QuadVertex>& vertices, std::vector<QuadBatch>& batches,
                                   const Matrix4x4* toWorld) {
    for (const LayoutChar& c : chars) {
        const Font::Glyph& g = c.glyph;
        if (g.width <= 0 || g.height <= 0) continue;
        float x0 = g.left, x1 = g.left + g.width * c.scale, y1 = g.top, y0 = g.top - g.height * c.scale;
        float shear0 = c.italic ? (y0 - c.x) * 0.2f : 0, shear1 = c.italic ? (y1 - c.x) * 0.2f : 0;
        Vector3 ll{x0 + shear0, y0, 0}, ul{x0 + shear1, y1, 0}, ur{x1 + shear1, y1, 0},
            lr{x1 + shear0, y0, 0};
        if (toWorld) {
            ll = toWorld->MultiplyPoint3x4(ll);
            ul = toWorld->MultiplyPoint3x4(ul);
            ur = toWorld->MultiplyPoint3x4(ur);
            lr = toWorld->MultiplyPoint3x4(lr);
        }
        size_t first = vertices.size();
        AddTriangleQuad(vertices, ll, ul, ur, lr, {g.u0, g.v0}, {g.u1, g.v1}, c.color);
        AppendBatch(batches, QuadBatch::Source::Font, nullptr, c.font, first, vertices.size());
    }
}

void RenderSystem::AddTextMesh(const Component& component, const Camera& camera) {
    const auto& text = static_cast<const TextMesh&>(component);
    Font* font = GetFont(text.bold);
    float scale = text.characterSize / font->LineHeight();
    chars.clear();
    for (size_t i = 0; i < text.text.size();) {
        char32_t cp = Font::NextCodepoint(text.text, i);
        chars.push_back({cp, font, scale, text.color, false, font->GetGlyph(cp), 0});
    }
    int horizontal = text.alignment == TextMesh::Alignment::Left     ? 0
                     : text.alignment == TextMesh::Alignment::Center ? 1
                                                                     : 2;
    int vertical = text.anchor == TextMesh::Anchor::Top ? 0 : text.anchor == TextMesh::Anchor::Middle ? 1 : 2;
    LayoutText(0, text.characterSize, horizontal, vertical, 0, 0, 0, 0);
    const Transform& t = text.GetTransform();
    Matrix4x4 model = text.billboard ? FacingCamera(t, camera) : t.LocalToWorldMatrix();
    EmitLaidOutText(frame.worldVertices, frame.worldBatches, &model);
}

// ---- UI ------------------------------------------------------------------------------------------

void RenderSystem::BuildUI() {
    // Ties go by creation, as the UI's hit testing orders them; std::sort, as stable_sort allocates.
    std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->CreationIndex() < b.second->CreationIndex();
    });
    for (const auto& [sorting, component] : canvases) {
        const auto& canvas = static_cast<const Canvas&>(*component);
        CollectCanvasTree(canvas.GetSceneObject(), canvas.ScaleFactor());
    }
}

void RenderSystem::CollectCanvasTree(SceneObject& object, float scale) {
    if (!object.ActiveInHierarchy()) return;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* graphic = dynamic_cast<Graphic*>(object.ComponentAt(i));
        if (!graphic || !graphic->Enabled()) continue;
        if (dynamic_cast<Image*>(graphic))
            AddImage(*graphic, scale);
        else if (dynamic_cast<Text*>(graphic))
            AddText(*graphic, scale);
    }
    const Transform& t = object.GetTransform();
    for (size_t c = 0; c < t.ChildCount(); ++c)
        CollectCanvasTree(t.GetChild(c)->GetSceneObject(), scale);
}

void RenderSystem::AddImage(const Graphic& graphic, float scale) {
    const auto& image = static_cast<const Image&>(graphic);
    Color color = image.DrawColor();
    float fill = image.ClampedFill();
    if (color.a <= 0 || fill <= 0) return;
    Rect r = image.DrawRect();
    float x0 = r.x * scale, y0 = r.y * scale, x1 = (r.x + r.width) * scale, y1 = (r.y + r.height) * scale;
    // Whatever lies wholly off the screen is skipped; the viewport clips the rest.
    if (x1 <= 0 || y1 <= 0 || x0 >= static_cast<float>(frame.width) || y0 >= static_cast<float>(frame.height))
        return;
    if (x1 <= x0 || y1 <= y0) return;

    std::shared_ptr<Texture> texture;
    Vector2 uvMin{0, 0}, uvMax{1, 1};
    if (image.sprite && image.sprite->texture && image.sprite->texture->Width() > 0 &&
        image.sprite->texture->Height() > 0) {
        texture = image.sprite->texture;
        float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
        const SpriteRect& sr = image.sprite->rect;
        uvMin = {sr.x / tw, sr.y / th};
        uvMax = {(sr.x + sr.width) / tw, (sr.y + sr.height) / th};
    }
    auto source = texture ? QuadBatch::Source::Texture : QuadBatch::Source::None;
    auto uvAt = [&](float px, float py) {
        return Vector2{uvMin.x + (uvMax.x - uvMin.x) * (px - x0) / (x1 - x0),
                       uvMin.y + (uvMax.y - uvMin.y) * (py - y0) / (y1 - y0)};
    };
    size_t first = frame.uiVertices.size();
    if (fill >= 1 || image.fillMethod != Image::FillMethod::Radial360) {
        float fx1 = x1, fy1 = y1;
        if (fill < 1 && image.fillMethod == Image::FillMethod::Horizontal) fx1 = x0 + (x1 - x0) * fill;
        if (fill < 1 && image.fillMethod == Image::FillMethod::Vertical) fy1 = y0 + (y1 - y0) * fill;
        AddTriangleQuad(frame.uiVertices, {x0, y0, 0}, {x0, fy1, 0}, {fx1, fy1, 0}, {fx1, y0, 0}, uvMin,
                        uvAt(fx1, fy1), color);
    } else {
        // A fan from the centre over the swept part of the rect, starting at the top. Corners the sweep
        // passes become fan points of their own so the outline stays the rect's.
        Vector2 centre{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
        float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
        float sweep = fill * 2 * Mathf::PI, direction = image.fillClockwise ? 1.0f : -1.0f;
        auto edgePoint = [&](float angle) { // angle from the top, clockwise
            float dx = Mathf::Sin(angle) * direction, dy = Mathf::Cos(angle);
            float t = std::min(Mathf::Abs(dx) > 1e-6f ? hw / Mathf::Abs(dx) : Mathf::Infinity,
                               Mathf::Abs(dy) > 1e-6f ? hh / Mathf::Abs(dy) : Mathf::Infinity);
            return Vector2{centre.x + dx * t, centre.y + dy * t};
        };
        float cornerAngle = Mathf::Atan2(hw, hh); // from the top to the upper corner on the sweep side
        const float corners[4] = {cornerAngle, Mathf::PI - cornerAngle, Mathf::PI + cornerAngle,
                                  2 * Mathf::PI - cornerAngle};
        float from = 0;
        Vector2 previous = edgePoint(0);
        for (int k = 0; k <= 4; ++k) {
            float to = k < 4 ? std::min(corners[k], sweep) : sweep;
            if (to <= from) continue;
            Vector2 next = edgePoint(to);
            const QuadVertex c{{centre.x, centre.y, 0}, uvAt(centre.x, centre.y), color},
                p{{previous.x, previous.y, 0}, uvAt(previous.x, previous.y), color},
                n{{next.x, next.y, 0}, uvAt(next.x, next.y), color};
            frame.uiVertices.insert(frame.uiVertices.end(), {c, p, n});
            previous = next;
            from = to;
        }
    }
    AppendBatch(frame.uiBatches, source, texture, nullptr, first, frame.uiVertices.size());
}

void RenderSystem::AddText(const Graphic& graphic, float scale) {
    const auto& text = static_cast<const Text&>(graphic);
    if (!regularFont || text.EffectiveAlpha() <= 0) return;
    Rect r = text.WorldRect();
    chars.clear();
    for (const TextRun& run : text.Runs()) {
        Font* font = GetFont(run.bold);
        float size = text.RunSize(run) * scale;
        float charScale = size / static_cast<float>(font->PixelSize());
        Color color = text.RunColor(run);
        for (size_t i = 0; i < run.text.size();) {
            char32_t cp = Font::NextCodepoint(run.text, i);
            chars.push_back({cp, font, charScale, color, run.italic, font->GetGlyph(cp), 0});
        }
    }
    if (chars.empty()) return;
    float lineHeight = static_cast<float>(text.fontSize) * scale * text.lineSpacing *
                       regularFont->LineHeight() / static_cast<float>(regularFont->PixelSize());
    int a = static_cast<int>(text.alignment);
    LayoutText(r.width * scale, lineHeight, a % 3, a / 3, r.x * scale, r.y * scale, r.width * scale,
               r.height * scale);
    EmitLaidOutText(frame.uiVertices, frame.uiBatches, nullptr);
}

// ---- Statistics ----------------------------------------------------------------------------------

void RenderSystem::CountStats() {
    stats = RenderStats();
    for (const auto* batches : {&frame.opaqueBatches, &frame.transparentBatches})
        for (const MeshBatch& batch : *batches) {
            ++stats.drawCalls;
            stats.instances += static_cast<int>(batch.instanceCount);
            stats.triangles += static_cast<int>(batch.mesh->TriangleCount() * batch.instanceCount);
        }
    stats.drawCalls += static_cast<int>(frame.worldBatches.size() + frame.uiBatches.size());
    stats.triangles += static_cast<int>((frame.worldVertices.size() + frame.uiVertices.size()) / 3);
    stats.shadowDrawCalls = frame.shadows ? static_cast<int>(frame.shadowBatches.size()) : 0;
}

} // namespace platform
