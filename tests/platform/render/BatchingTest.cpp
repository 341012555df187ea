/*
 * Checks what the renderer collects for a frame, without drawing it: which objects are kept, how
 * they are grouped into draw calls, and the vertices made for sprites, text, particles, trails and
 * UI. Each test builds a small scene, runs the engine for a frame, then reads the counters from
 * Stats() and the gathered data from LastFrame(). The last test checks how the render system joins
 * and leaves the engine.
 */
#include "RenderFixture.h"

#include "platform/core/Objects.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/HeadlessBackend.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace render_test;

namespace {

class HeadlessRender : public ::testing::Test {
protected:
    Engine engine;
    std::unique_ptr<RenderSystem> render;
    // Mesh and materials are shared on purpose: renderers can be batched together because they
    // hold the same objects, not merely equal ones.
    std::shared_ptr<Mesh> box = Mesh::Box();
    std::shared_ptr<Material> red = std::make_shared<Material>("Red", Color::Red());
    std::shared_ptr<Material> blue = std::make_shared<Material>("Blue", Color::Blue());

    void SetUp() override {
        // The screen size is fixed before the camera and any canvas exist, since culling and UI
        // scale depend on it.
        Device::SetScreenSize(540, 960);
        render = RenderSystem::Install(engine, nullptr);
        AddCamera();
    }

    // Returns a reference to the renderer's counters. A test that compares two frames copies the
    // result first, as the far-away test does with before and after.
    const RenderStats& Frame() {
        engine.RunFrame(1.0f / 60);
        return render->Stats();
    }

    // A row of boxes across the view, all visible.
    std::vector<MeshRenderer*> Row(int count, const std::shared_ptr<Material>& material, float z = 0) {
        // Spreads x from -2 to 2: five boxes stand at -2, -1, 0, 1 and 2. The max keeps a row of
        // one from dividing by zero and puts it at -2.
        std::vector<MeshRenderer*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(
                AddMesh(box, material, {-2 + 4.0f * static_cast<float>(i) / std::max(count - 1, 1), 0, z}));
        return out;
    }
};

} // namespace

TEST_F(HeadlessRender, DrawCallsGrowWithMaterialsNotObjects) {
    struct Case {
        const char* name;
        int reds, blues;
        int drawCalls;
    };
    // Counts are reds, blues, then expected calls: 30 red and 20 blue boxes share one mesh but
    // need a call for each material.
    const Case cases[] = {{"one", 1, 0, 1}, {"fifty identical", 50, 0, 1}, {"two materials", 30, 20, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> made = Row(c.reds, red);
        for (MeshRenderer* r : Row(c.blues, blue, 1))
            made.push_back(r);
        const RenderStats& stats = Frame();
        EXPECT_EQ(stats.drawCalls, c.drawCalls);
        EXPECT_EQ(stats.instances, c.reds + c.blues);
        // A box has six faces of two triangles, so fifty boxes make 600.
        EXPECT_EQ(stats.triangles, 12 * (c.reds + c.blues));
        for (MeshRenderer* r : made)
            Destroy(&r->GetSceneObject());
        // Lets the destroyed objects leave the scene before the next case counts its own.
        engine.RunFrame(1.0f / 60);
    }
}

TEST_F(HeadlessRender, PropertyBlocksVaryPerInstanceWithoutSplittingTheBatch) {
    std::vector<MeshRenderer*> row = Row(4, red);
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::Green());
    block.SetFloat("_Arc1", 90);
    row[2]->SetPropertyBlock(block);
    const RenderStats& stats = Frame();
    EXPECT_EQ(stats.drawCalls, 1);
    const RenderFrame& frame = render->LastFrame();
    ASSERT_EQ(frame.instances.size(), 4u);
    int green = 0, redCount = 0;
    // Instances are recognised by colour, so the test does not depend on their order within the
    // batch.
    for (const MeshInstance& instance : frame.instances) {
        if (instance.color == Color::Green()) {
            ++green;
            EXPECT_EQ(instance.arcDegrees, 90);
            EXPECT_FLOAT_EQ(instance.model.GetPosition().x, row[2]->GetTransform().Position().x);
        } else if (instance.color == Color::Red()) {
            ++redCount;
            // Without a block the arc stays at a full circle; the override must not spill over to
            // the neighbours.
            EXPECT_EQ(instance.arcDegrees, 360);
        }
    }
    EXPECT_EQ(green, 1);
    EXPECT_EQ(redCount, 3);

    // Asking for its own material copy takes a renderer out of the shared batch, and its edits show.
    row[0]->GetMaterial()->color = Color::Yellow();
    // The three remaining renderers still share one call, and the copy needs its own. The shared
    // material must keep its colour.
    EXPECT_EQ(Frame().drawCalls, 2);
    EXPECT_EQ(red->color, Color::Red());
}

TEST_F(HeadlessRender, OnlyVisibleActiveEnabledRenderersWithMeshesCount) {
    Row(3, red);
    MeshRenderer* behind = AddMesh(box, red, {0, 0, -30});
    MeshRenderer* farAway = AddMesh(box, red, {0, 0, 5000});
    MeshRenderer* aside = AddMesh(box, red, {200, 0, 0});
    MeshRenderer* disabled = AddMesh(box, red, {0, 1, 0});
    disabled->SetEnabled(false);
    MeshRenderer* inactive = AddMesh(box, red, {0, 2, 0});
    inactive->GetSceneObject().SetActive(false);
    MeshRenderer* meshless = AddMesh(nullptr, red, {0, 3, 0});
    MeshRenderer* noMaterial = AddMesh(box, nullptr, {0, -2, 0});
    (void)behind, (void)farAway, (void)aside, (void)meshless;

    const RenderStats& stats = Frame();
    // Three from the row plus the one without a material. Red and the default material then make
    // two calls.
    EXPECT_EQ(stats.instances, 4); // the row and the one drawn with the default material
    EXPECT_EQ(stats.drawCalls, 2);

    // A big object whose centre is off screen still shows its visible part.
    aside->GetTransform().SetLocalScale({395, 1, 1});
    // Scaled by 395, a one-unit box at x = 200 spans 2.5 to 397.5, so its near end is in view.
    // Culling by the centre alone would drop it.
    EXPECT_EQ(Frame().instances, 5);
    Destroy(&noMaterial->GetSceneObject());
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(Frame().instances, 4);
}

TEST_F(HeadlessRender, TransparentMeshesDrawAfterOpaqueFarToNear) {
    auto glass = std::make_shared<Material>("Glass", Color(1, 1, 1, 0.5f));
    glass->shader = Material::Shader::UnlitTransparent;
    // Created at depths 2, 8 and 5, so neither creation order nor near-to-far order could pass for
    // the expected 8, 5, 2. Blending needs the farther surface drawn first.
    AddMesh(box, glass, {0, 0, 2});
    AddMesh(box, glass, {0, 0, 8});
    AddMesh(box, glass, {0, 0, 5});
    AddMesh(box, red, {1, 0, 0});
    Frame();
    const RenderFrame& frame = render->LastFrame();
    ASSERT_EQ(frame.opaqueBatches.size(), 1u);
    // Reads instances through each batch's range, so the check holds whether the three panes share
    // a batch or not.
    std::vector<float> depths;
    for (const MeshBatch& batch : frame.transparentBatches)
        for (uint32_t i = 0; i < batch.instanceCount; ++i)
            depths.push_back(frame.instances[batch.firstInstance + i].model.GetPosition().z);
    EXPECT_EQ(depths, (std::vector<float>{8, 5, 2}));
}

TEST_F(HeadlessRender, ShadowsAreCountedApartAndBatchByMesh) {
    SceneObject* sun = SceneObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    Row(10, red);
    Row(10, blue, 2);
    MeshRenderer* noShadow = AddMesh(Mesh::Sphere(), red, {0, 3, 0});
    noShadow->castShadows = false;
    const RenderStats& stats = Frame();
    // Red boxes, blue boxes and the red sphere: a call covers one pairing of mesh and material.
    EXPECT_EQ(stats.drawCalls, 3);
    // Colour does not matter to a shadow, so red and blue boxes merge here. The sphere would add a
    // second call if its castShadows flag were ignored.
    EXPECT_EQ(stats.shadowDrawCalls, 1); // one mesh among the casters
    EXPECT_EQ(render->LastFrame().shadowInstances.size(), 20u);
    // Every caster lies inside the light's view.
    for (const MeshInstance& caster : render->LastFrame().shadowInstances) {
        // Projects each caster's position into the light's clip space, where the visible range is
        // -1 to 1 on every axis. A caster outside it would be missing from the shadow map.
        Vector3 p = render->LastFrame().lightViewProjection.MultiplyPoint(caster.model.GetPosition());
        EXPECT_LT(std::abs(p.x), 1.0f);
        EXPECT_LT(std::abs(p.y), 1.0f);
        EXPECT_LT(std::abs(p.z), 1.0f);
    }
    sun->GetComponent<Light>()->shadows = false;
    EXPECT_EQ(Frame().shadowDrawCalls, 0);
}

TEST_F(HeadlessRender, TheFirstActiveEnabledLightLightsTheFrame) {
    auto light = [](const char* name, Color color) {
        auto* added = SceneObject::Create(name)->AddComponent<Light>();
        added->color = color;
        return added;
    };
    Light* first = light("First", Color::Red());
    Light* second = light("Second", Color::Green());
    AddMesh(box, red, {0, 0, 0});
    // Runs a fresh frame on every call, so each change below is seen at once. Clear stands for a
    // frame without a light.
    auto lit = [&] {
        Frame();
        const RenderFrame& frame = render->LastFrame();
        return frame.hasLight ? frame.lightColor : Color::Clear();
    };
    EXPECT_EQ(lit(), Color::Red());
    first->SetEnabled(false);
    EXPECT_EQ(lit(), Color::Green());
    // The light made first takes over again when re-enabled; having been switched on most recently
    // gives no precedence to either.
    first->SetEnabled(true);
    EXPECT_EQ(lit(), Color::Red());
    first->GetSceneObject().SetActive(false);
    EXPECT_EQ(lit(), Color::Green());
    // Removed immediately so the next frame cannot still see it. The first light's object is
    // inactive by now, which leaves the frame unlit.
    DestroyImmediate(&second->GetSceneObject());
    EXPECT_EQ(lit(), Color::Clear());
    EXPECT_EQ(Frame().shadowDrawCalls, 0);
}

TEST_F(HeadlessRender, FarAwayRenderersAddNoDrawsWhileNearbyCastersStillShade) {
    SceneObject* sun = SceneObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh(Mesh::Plane(40, 40), red, {0, -1, 0});
    Row(5, blue);
    // Copied by value, because the later frame would change the counters behind a reference.
    const RenderStats before = Frame();
    const size_t castersBefore = render->LastFrame().shadowInstances.size();

    // A tall post behind the camera: not seen, but between the sun and the ground in view.
    MeshRenderer* post = AddMesh(box, blue, {0, 4, -14});
    post->GetTransform().SetLocalScale({0.5f, 10, 0.5f});
    // Twenty columns by fifteen rows, from x = 500 to 538 and z = 0 to 28. They share mesh and
    // material with the visible row, so a culling mistake would show in the instance counts even
    // where the call count stayed the same.
    for (int i = 0; i < 300; ++i) // a village far off to the side
        AddMesh(box, blue, {500 + static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2});
    const RenderStats after = Frame();
    EXPECT_EQ(after.drawCalls, before.drawCalls);
    EXPECT_EQ(after.instances, before.instances);
    EXPECT_EQ(after.shadowDrawCalls, before.shadowDrawCalls);
    const RenderFrame& frame = render->LastFrame();
    // Exactly one more caster: the post. It uses the same mesh as the row, which is why the shadow
    // call count above does not move.
    ASSERT_EQ(frame.shadowInstances.size(), castersBefore + 1);
    bool postCasts = false;
    for (const MeshInstance& caster : frame.shadowInstances)
        postCasts = postCasts || caster.model.GetPosition() == post->GetTransform().Position();
    EXPECT_TRUE(postCasts);
}

TEST_F(HeadlessRender, SpritesTextsAndParticlesShareBatchesBySource) {
    auto texture = std::make_shared<Texture>(8, 8, Color::White());
    auto sprite = std::make_shared<Sprite>("dot", texture);
    for (int i = 0; i < 5; ++i) {
        SceneObject* object = SceneObject::Create("Sprite");
        object->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        object->AddComponent<SpriteRenderer>()->sprite = sprite;
    }
    EXPECT_EQ(Frame().drawCalls, 1);
    // Each sprite is a quad of two triangles, six vertices, so five make 30.
    EXPECT_EQ(render->LastFrame().worldVertices.size(), 30u);

    SceneObject* label = SceneObject::Create("Label");
    label->GetTransform().SetPosition({0, 0, -5}); // nearer: drawn after the sprites
    auto* text = label->AddComponent<TextMesh>();
    text->text = "A B\nC";
    const RenderStats& stats = Frame();
    EXPECT_EQ(stats.drawCalls, 2);
    // Three visible glyphs of six vertices each; the space and the line break produce none.
    EXPECT_EQ(render->LastFrame().worldVertices.size(), 30u + 3 * 6);
    // Centred on the object: the glyphs straddle its origin, line 1 above line 2.
    const RenderFrame& frame = render->LastFrame();
    float minX = 1e9f, maxX = -1e9f;
    // Drawing far to near puts the label's vertices after the sprites' 30, so the text starts at
    // index 30.
    for (size_t i = 30; i < frame.worldVertices.size(); ++i) {
        minX = std::min(minX, frame.worldVertices[i].position.x);
        maxX = std::max(maxX, frame.worldVertices[i].position.x);
    }
    EXPECT_LT(minX, 0);
    EXPECT_GT(maxX, 0);
    // Glyph shapes need not fill their cells evenly, so the two edges may differ by a fifth of the
    // character size.
    EXPECT_NEAR(minX, -maxX, text->characterSize * 0.2f);
    // The first text vertex belongs to "A" and the last to "C"; world y points up, so the first
    // line is higher.
    EXPECT_GT(frame.worldVertices[30].position.y, frame.worldVertices.back().position.y);

    SceneObject* fx = SceneObject::Create("Sparks");
    auto* particles = fx->AddComponent<ParticleSystem>();
    // With the rate at zero and no automatic start, the explicit Emit is the source of the
    // particles.
    particles->rateOverTime = 0;
    particles->playOnAwake = false;
    particles->Emit(7);
    Frame();
    int particleVertices = 0;
    // Leaves out the sprites by their texture and the label by its source, so only the sparks are
    // counted.
    for (const QuadBatch& batch : render->LastFrame().worldBatches)
        if (batch.source == QuadBatch::Source::Texture && batch.texture != texture)
            particleVertices += static_cast<int>(batch.vertexCount);
    EXPECT_EQ(particleVertices, particles->ParticleCount() * 6);
}

TEST_F(HeadlessRender, TrailsBecomeCameraFacingRibbonsOfTheirWidth) {
    SceneObject* runner = SceneObject::Create("Runner");
    auto* trail = runner->AddComponent<TrailRenderer>();
    // Equal widths at both ends give the whole ribbon one width, and the long lifetime below keeps
    // points from expiring during the six frames.
    trail->startWidth = trail->endWidth = 0.5f;
    trail->time = 100;
    for (int i = 0; i < 6; ++i) {
        runner->GetTransform().SetPosition({static_cast<float>(i) - 3, 0, 0});
        engine.RunFrame(1.0f / 60);
    }
    const int points = trail->PointCount();
    ASSERT_GE(points, 3);
    const RenderFrame& frame = render->LastFrame();
    ASSERT_EQ(frame.worldBatches.size(), 1u);
    EXPECT_EQ(frame.worldBatches[0].source, QuadBatch::Source::None);
    // A segment per pair of points, and one to the runner unless it stands on the newest point.
    EXPECT_GE(frame.worldVertices.size(), static_cast<size_t>(points - 1) * 6);
    EXPECT_LE(frame.worldVertices.size(), static_cast<size_t>(points) * 6);
    // The trail runs along x in front of a camera looking along z: the ribbon spreads along y.
    for (const QuadVertex& v : frame.worldVertices) {
        // Half of the 0.5 width lies on each side of the path.
        EXPECT_NEAR(std::abs(v.position.y), 0.25f, 1e-4f);
        EXPECT_NEAR(v.position.z, 0, 1e-4f);
    }
}

TEST_F(HeadlessRender, UiImagesAndTextsBecomeScreenQuads) {
    Canvas* canvas = AddCanvas();
    float scale = canvas->ScaleFactor(); // 540 x 960 against 1080 x 1920: 0.5
    ASSERT_NEAR(scale, 0.5f, 1e-5f);
    SceneObject* bar = AddRect(*canvas, {100, 200}, {400, 50}, "Bar");
    auto* barImage = bar->AddComponent<Image>();
    barImage->type = Image::Type::Filled;
    barImage->fillMethod = Image::FillMethod::Horizontal;
    barImage->fillAmount = 0.25f;
    AddRect(*canvas, {0, 0}, {10, 10}, "Dot")->AddComponent<Image>();
    const RenderStats& stats = Frame();
    EXPECT_EQ(stats.drawCalls, 1); // flat images share one call
    const RenderFrame& frame = render->LastFrame();
    // Two images of six vertices each. The bar was added first, so its quad takes indices 0 to 5.
    ASSERT_EQ(frame.uiVertices.size(), 12u);
    float maxX = 0, minY = 1e9f;
    for (size_t i = 0; i < 6; ++i) {
        maxX = std::max(maxX, frame.uiVertices[i].position.x);
        minY = std::min(minY, frame.uiVertices[i].position.y);
    }
    // (100 + 100) * 0.5 gives 100 pixels. The fill shortens the quad itself, leaving its left edge
    // and height alone.
    EXPECT_FLOAT_EQ(maxX, (100 + 400 * 0.25f) * scale); // a quarter of the bar, in pixels
    EXPECT_FLOAT_EQ(minY, 200 * scale);

    SceneObject* label = AddRect(*canvas, {0, 500}, {1000, 100}, "Label");
    auto* text = label->AddComponent<Text>();
    text->text = "go <color=#FF0000>go</color>";
    text->upperCase = true;
    text->fontSize = 40;
    Frame();
    const RenderFrame& withText = render->LastFrame();
    EXPECT_EQ(withText.uiBatches.size(), 2u);
    // Four letters make 24 vertices; neither the tags nor the space may produce a quad.
    ASSERT_EQ(withText.uiVertices.size(), 12u + 4 * 6);
    // Red has no green, so a green of 1 shows that the tag's colour did not reach the first word.
    EXPECT_EQ(withText.uiVertices[12].color.g, 1);             // "GO" in the text colour
    EXPECT_EQ(withText.uiVertices.back().color, Color::Red()); // the tagged run

    // A faded group hides its subtree; a radial fill becomes a fan.
    auto* group = label->AddComponent<CanvasGroup>();
    group->alpha = 0;
    barImage->fillMethod = Image::FillMethod::Radial360;
    barImage->fillAmount = 0.5f;
    Frame();
    // With alpha 0 the label's text batch disappears altogether instead of being drawn invisibly.
    EXPECT_EQ(render->LastFrame().uiBatches.size(), 1u);
    // Half a turn from the top needs three triangles around the centre, nine vertices. The dot's
    // six bring the total to 15.
    EXPECT_EQ(render->LastFrame().uiVertices.size(), 3u * 3 + 6); // top→corner→corner→bottom, and the dot
}

TEST_F(HeadlessRender, ScreenshotsNeedADrawingBackend) {
    LogCapture log;
    // The fixture leaves log echo on, so it is silenced around the expected error and must be
    // turned back on at the end.
    Log::SetEcho(false);
    std::string error;
    // The failure is reported twice: the error string tells the caller how to get a drawing
    // backend, and the log names the picture that was not made.
    EXPECT_FALSE(render->Screenshot(testing::TempDir() + "/never.png", &error));
    EXPECT_NE(error.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "never.png"));
    Log::SetEcho(true);
}

TEST(RenderSystemInstall, AttachesToTheEngineAndDetachesWhenDropped) {
    Engine engine;
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before ownership moves into the render system. It is valid only while that system
    // lives, so it is not used after the reset.
    HeadlessBackend* seen = backend.get();
    auto render = RenderSystem::Install(engine, std::move(backend));
    EXPECT_NE(std::find(engine.Systems().begin(), engine.Systems().end(), render.get()),
              engine.Systems().end());
    engine.RunFrame(0.016f);
    engine.RunFrame(0.016f);
    EXPECT_EQ(seen->FramesSeen(), 2);
    render->SetPaused(true);
    engine.RunFrame(0.016f);
    // A paused system stays attached but passes no frame to the backend, so the count remains 2.
    EXPECT_EQ(seen->FramesSeen(), 2);
    // Kept purely as an address to search for after the reset; it is never dereferenced.
    RenderSystem* dropped = render.get();
    render.reset();
    EXPECT_EQ(std::find(engine.Systems().begin(), engine.Systems().end(), dropped), engine.Systems().end());
    // The engine holds plain pointers to its systems, so one left in its list would be called here
    // after destruction.
    engine.RunFrame(0.016f); // nothing dangling
}
