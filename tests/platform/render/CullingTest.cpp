// The renderer looks only at what is near the view, so these check that it still hears of every change
// that brings a renderer into view or takes it out: moves (its own and a parent's), enabling, activation,
// destruction, a new mesh and a mesh edited in place. Everything is read from the frame it builds.
#include "RenderFixture.h"

#include "platform/core/Objects.h"
#include "platform/render/Light.h"
#include "platform/render/RendererGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace platform;
using namespace render_test;

namespace {

constexpr Vector3 FAR_AWAY{5000, 0, 3000};
constexpr Vector3 IN_VIEW{0.5f, 0, 0};
constexpr Vector3 BESIDE_VIEW{8, 0, 0}; // a unit box here lies just outside the frustum

class Culling : public ::testing::Test {
protected:
    Engine engine;
    std::unique_ptr<RenderSystem> render;
    std::shared_ptr<Mesh> box = Mesh::Box();
    std::shared_ptr<Material> grey = std::make_shared<Material>("Gray", Color::Gray());
    std::shared_ptr<Material> marked = std::make_shared<Material>("Marked", Color::Green());

    void SetUp() override {
        Device::SetScreenSize(540, 960);
        render = RenderSystem::Install(engine, nullptr);
        AddCamera();
        // Company in the view and far off, so the grid has cells beside the ones that matter.
        for (int i = 0; i < 20; ++i) {
            AddMesh(box, grey, {static_cast<float>(i % 5) - 2, static_cast<float>(i / 5) - 2, 4});
            AddMesh(box, grey, FAR_AWAY + Vector3{static_cast<float>(i) * 3, 0, 0});
        }
    }

    // Where the marked renderers were drawn in the frame just built.
    std::vector<Vector3> Marked() {
        engine.RunFrame(1.0f / 60);
        const RenderFrame& frame = render->LastFrame();
        std::vector<Vector3> at;
        for (const MeshBatch& batch : frame.opaqueBatches)
            if (batch.material == marked)
                for (uint32_t i = 0; i < batch.instanceCount; ++i)
                    at.push_back(frame.instances[batch.firstInstance + i].model.GetPosition());
        return at;
    }
};

} // namespace

TEST_F(Culling, EveryChangeThatMattersShowsInTheNextFrame) {
    struct Case {
        const char* name;
        Vector3 start;
        bool drawnBefore;
        std::function<void(MeshRenderer&)> change;
        bool drawnAfter;
    };
    const Case cases[] = {
        {"moved from far away into view", FAR_AWAY, false,
         [](MeshRenderer& r) { r.GetTransform().SetPosition(IN_VIEW); }, true},
        {"moved out of view", IN_VIEW, true, [](MeshRenderer& r) { r.GetTransform().SetPosition(FAR_AWAY); },
         false},
        {"disabled", IN_VIEW, true, [](MeshRenderer& r) { r.SetEnabled(false); }, false},
        {"object deactivated", IN_VIEW, true, [](MeshRenderer& r) { r.GetSceneObject().SetActive(false); },
         false},
        {"destroyed at once", IN_VIEW, true, [](MeshRenderer& r) { DestroyImmediate(&r.GetSceneObject()); },
         false},
        {"renderer destroyed at the end of a frame", IN_VIEW, true,
         [this](MeshRenderer& r) {
             Destroy(&r);
             engine.RunFrame(1.0f / 60);
         },
         false},
        {"mesh swapped for one that reaches into view", BESIDE_VIEW, false,
         [](MeshRenderer& r) {
             r.SetMesh(Mesh::Box({12, 1, 1}));
         },
         true},
        {"mesh edited in place to reach into view", BESIDE_VIEW, false,
         [](MeshRenderer& r) {
             auto grown = Mesh::Box();
             r.SetMesh(grown);
             Mesh& mesh = *grown;
             for (Vector3& v : mesh.vertices)
                 v.x *= 12;
             mesh.MarkModified();
         },
         true},
        {"scaled up into view", BESIDE_VIEW, false,
         [](MeshRenderer& r) {
             r.GetTransform().SetLocalScale({12, 1, 1});
         },
         true},
        {"mesh removed", IN_VIEW, true, [](MeshRenderer& r) { r.SetMesh(nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRenderer* renderer = AddMesh(box, marked, c.start);
        const ObjectId id = renderer->Id(); // the renderer may be gone after the change
        EXPECT_EQ(Marked().size(), c.drawnBefore ? 1u : 0u);
        c.change(*renderer);
        const std::vector<Vector3> drawn = Marked();
        ASSERT_EQ(drawn.size(), c.drawnAfter ? 1u : 0u);
        if (c.drawnAfter) {
            EXPECT_EQ(drawn[0], renderer->GetTransform().Position());
        }
        if (Object::Find(id)) DestroyImmediate(&renderer->GetSceneObject());
        EXPECT_TRUE(Marked().empty());
    }
}

TEST_F(Culling, DisabledRenderersComeBackWhereTheyAreNow) {
    MeshRenderer* renderer = AddMesh(box, marked, IN_VIEW);
    renderer->SetEnabled(false);
    Marked();
    renderer->GetTransform().SetPosition(FAR_AWAY);
    renderer->SetEnabled(true);
    EXPECT_TRUE(Marked().empty());
    renderer->GetSceneObject().SetActive(false);
    renderer->GetTransform().SetPosition({-0.5f, 1, 0});
    renderer->GetSceneObject().SetActive(true);
    EXPECT_EQ(Marked(), std::vector<Vector3>{Vector3(-0.5f, 1, 0)});
}

TEST_F(Culling, ChildrenFollowTheirParentInAndOutOfView) {
    Transform& cart = SceneObject::Create("Cart")->GetTransform();
    cart.SetPosition(FAR_AWAY);
    MeshRenderer* front = AddMesh(box, marked, FAR_AWAY + Vector3{0, 1, 0}, &cart);
    MeshRenderer* back = AddMesh(box, marked, FAR_AWAY + Vector3{0, -1, 0}, &front->GetTransform());
    EXPECT_TRUE(Marked().empty());
    // Moved twice before a frame: the second move must not be lost because the first is not yet read.
    cart.SetPosition({50, 0, 0});
    cart.SetPosition({0, 0, 0});
    std::vector<Vector3> drawn = Marked();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], Vector3(0, 1, 0));
    EXPECT_EQ(drawn[1], Vector3(0, -1, 0));
    cart.SetPosition({-1, 0, 0}); // still in view, drawn where it is now
    drawn = Marked();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], Vector3(-1, 1, 0));
    cart.SetPosition(FAR_AWAY);
    EXPECT_TRUE(Marked().empty());
    // Reparented under something far away, then brought back with its new parent.
    Transform& crate = SceneObject::Create("Crate")->GetTransform();
    crate.SetPosition(FAR_AWAY * -1.0f);
    back->GetTransform().SetParent(&crate, false);
    crate.SetPosition(IN_VIEW);
    EXPECT_EQ(Marked(), std::vector<Vector3>({IN_VIEW + Vector3{0, -2, 0}}));
}

TEST_F(Culling, CopiesAreRenderersOfTheirOwn) {
    MeshRenderer* original = AddMesh(box, marked, FAR_AWAY);
    SceneObject* copy = Instantiate(original->GetSceneObject(), IN_VIEW, Quaternion::Identity());
    EXPECT_EQ(Marked(), std::vector<Vector3>{IN_VIEW});
    original->GetTransform().SetPosition({-1, 0, 0});
    copy->GetTransform().SetPosition(FAR_AWAY);
    EXPECT_EQ(Marked(), std::vector<Vector3>{Vector3(-1, 0, 0)});
    DestroyImmediate(original);
    EXPECT_TRUE(Marked().empty());
    copy->GetTransform().SetPosition(IN_VIEW);
    EXPECT_EQ(Marked(), std::vector<Vector3>{IN_VIEW});
}

TEST_F(Culling, InstancesKeepCreationOrderAcrossCells) {
    // Created right to left across cells, so walking the grid in cell order would reorder them.
    std::vector<Vector3> made;
    for (int i = 0; i < 6; ++i) {
        const Vector3 at{20.0f - static_cast<float>(i) * 8, 0, 60};
        AddMesh(box, marked, at);
        made.push_back(at);
    }
    EXPECT_EQ(Marked(), made);
}

TEST_F(Culling, CastersOutOfViewShadeOnlyWhileNearTheView) {
    SceneObject* sun = SceneObject::Create("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    AddMesh(Mesh::Plane(40, 40), grey, {0, -3, 0});
    auto casters = [&] {
        engine.RunFrame(1.0f / 60);
        return render->LastFrame().shadowInstances.size();
    };
    const size_t base = casters();
    // A tall post behind the camera, between the sun and the ground in view.
    MeshRenderer* post = AddMesh(box, marked, FAR_AWAY);
    post->GetTransform().SetLocalScale({0.5f, 10, 0.5f});
    EXPECT_EQ(casters(), base);
    post->GetTransform().SetPosition({0, 4, -14});
    EXPECT_TRUE(Marked().empty()); // not seen
    EXPECT_EQ(render->LastFrame().shadowInstances.size(), base + 1);
    post->castShadows = false;
    EXPECT_EQ(casters(), base);
    post->castShadows = true;
    post->GetTransform().SetPosition(FAR_AWAY);
    EXPECT_EQ(casters(), base);
}

namespace {

// Headless runs draw no frame, so the grid is never refreshed: what it queues must stay as small as
// what it holds however many renderers come and go, and the first frame drawn must still be right.
TEST_F(Culling, TheChangeQueueStaysAsSmallAsTheGridWhenNoFrameIsDrawn) {
    const RendererGrid* grid = RendererGrid::Current();
    ASSERT_NE(grid, nullptr);
    std::vector<MeshRenderer*> kept;
    for (int i = 0; i < 3000; ++i) {
        MeshRenderer* passing = AddMesh(box, marked, FAR_AWAY + Vector3{static_cast<float>(i % 50), 0, 0});
        passing->GetTransform().SetPosition(IN_VIEW + Vector3{0, 0, static_cast<float>(i % 3)});
        DestroyImmediate(&passing->GetSceneObject());
        if (i % 1000 == 0)
            kept.push_back(AddMesh(box, marked, IN_VIEW + Vector3{0, static_cast<float>(i / 1000), 0}));
        EXPECT_LE(grid->QueuedCount(), grid->Count());
    }
    const std::vector<Vector3> drawn = Marked();
    ASSERT_EQ(drawn.size(), kept.size());
    for (const MeshRenderer* renderer : kept)
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), renderer->GetTransform().Position()), drawn.end());
    EXPECT_EQ(grid->QueuedCount(), 0u);
}

} // namespace
