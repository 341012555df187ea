// What is drawn on top is what takes the touch: the UI's hit testing is checked against the quads the
// renderer actually batched, over canvases sorted by order and creation, siblings, children, touch
// targets that are not and groups that let touches through.
#include "UiTestScene.h"

#include "platform/render/RenderSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

class DrawOrder : public uitest::UiScene {
protected:
    std::unique_ptr<RenderSystem> render;
    std::vector<std::pair<std::string, Color>> colours; // every image, by name

    void SetUp() override {
        UiScene::SetUp();
        render = RenderSystem::Install(engine, nullptr);
    }

    // A box with an image of its own colour.
    SceneObject* Paint(const char* name, Transform* parent, Rect area) {
        SceneObject* object = Box(name, parent, area);
        Color colour(static_cast<float>(colours.size() + 1) / 32.0f, 0.25f, 0.75f, 1);
        object->GetComponent<Image>()->color = colour;
        colours.emplace_back(name, colour);
        return object;
    }

    Canvas* AddCanvas(const char* name, int sortingOrder) {
        auto* added = SceneObject::Create(name)->AddComponent<Canvas>();
        added->sortingOrder = sortingOrder;
        return added;
    }

    // The names of the images drawn at a canvas point, topmost first, read from the batched triangles.
    std::vector<std::string> DrawnAt(Vector2 canvasPoint) {
        Frame();
        const Vector2 p = Screen(canvasPoint);
        const std::vector<QuadVertex>& v = render->LastFrame().uiVertices;
        std::vector<std::string> stack;
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            auto side = [&](const Vector3& a, const Vector3& b) {
                return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            };
            float s0 = side(v[i].position, v[i + 1].position),
                  s1 = side(v[i + 1].position, v[i + 2].position),
                  s2 = side(v[i + 2].position, v[i].position);
            bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
            if (!inside) continue;
            std::string name = "?";
            for (const auto& [n, c] : colours)
                if (c == v[i].color) name = n;
            if (stack.empty() || stack.front() != name) stack.insert(stack.begin(), name);
        }
        return stack;
    }

    std::string HitAt(Vector2 canvasPoint) {
        Graphic* hit = Ui().Raycast(Screen(canvasPoint));
        return hit ? hit->GetSceneObject().name : "none";
    }
};

TEST_F(DrawOrder, TheTopmostDrawnTouchTargetTakesTheTouch) {
    Paint("floor", nullptr, {0, 0, 1080, 1920});
    SceneObject* panel = Paint("panel", nullptr, {100, 100, 600, 600});
    Paint("badge", &panel->GetTransform(), {400, 400, 400, 400}); // a child, over its parent
    SceneObject* cover = Paint("cover", nullptr, {600, 100, 300, 300});
    Paint("ghost", nullptr, {150, 150, 100, 100})->GetComponent<Image>()->raycastTarget = false;
    SceneObject* pane = Box("pane", nullptr, {0, 0, 1080, 1920}, false);
    pane->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Paint("glass", &pane->GetTransform(), {300, 1200, 300, 300});
    // Canvases: a lower sorting order draws under the first canvas though made later; a higher one
    // made before an equal-order one still draws over it.
    Canvas* under = AddCanvas("Under", -1);
    Paint("under", &under->GetTransform(), {700, 1300, 300, 300});
    Canvas* top = AddCanvas("Top", 2);
    Paint("banner", &top->GetTransform(), {300, 1650, 400, 200});
    Canvas* later = AddCanvas("Later", 0);
    Paint("toast", &later->GetTransform(), {50, 1600, 400, 200});

    struct Probe {
        Vector2 point;
        const char* drawnOnTop;
        const char* hit;
    };
    const Probe probes[] = {
        {{50, 50}, "floor", "floor"},    {{220, 180}, "ghost", "panel"},    {{650, 200}, "cover", "cover"},
        {{610, 620}, "badge", "badge"},  {{450, 1350}, "glass", "floor"},   {{800, 1400}, "floor", "floor"},
        {{100, 1700}, "toast", "toast"}, {{420, 1700}, "banner", "banner"},
    };
    auto check = [&] {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(std::string(probe.drawnOnTop) + " at " + std::to_string(probe.point.x) + ", " +
                         std::to_string(probe.point.y));
            std::vector<std::string> drawn = DrawnAt(probe.point);
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn.front(), probe.drawnOnTop);
            std::string hit = HitAt(probe.point);
            EXPECT_EQ(hit, probe.hit);
            // Whatever is drawn above the hit is not a touch target there.
            for (const std::string& name : drawn) {
                if (name == hit) break;
                EXPECT_TRUE(name == "ghost" || name == "glass") << name << " is drawn over " << hit;
            }
        }
    };
    check();

    // Reordering siblings moves drawing and touches together.
    cover->GetTransform().SetSiblingIndex(panel->GetTransform().GetSiblingIndex());
    EXPECT_EQ(DrawnAt({650, 200}).front(), "panel");
    EXPECT_EQ(HitAt({650, 200}), "panel");
    cover->GetTransform().SetAsLastSibling();
    // The "Later" canvas climbs above the "Top" one.
    later->sortingOrder = 3;
    EXPECT_EQ(DrawnAt({420, 1700}).front(), "toast");
    EXPECT_EQ(HitAt({420, 1700}), "toast");
    // Hiding a canvas hides it from both.
    later->GetSceneObject().SetActive(false);
    EXPECT_EQ(DrawnAt({100, 1700}).front(), "floor");
    EXPECT_EQ(HitAt({100, 1700}), "floor");
}

TEST_F(DrawOrder, GroupsAboveTheCanvasFadeAndPassTouchesDownToEveryGraphic) {
    SceneObject* holder = SceneObject::Create("Holder");
    auto* outer = holder->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    outer->blocksRaycasts = false;
    Canvas* held = AddCanvas("Held", 1);
    held->GetTransform().SetParent(&holder->GetTransform());
    Paint("faded", &held->GetTransform(), {0, 0, 500, 500});
    SceneObject* own = Paint("own", &held->GetTransform(), {600, 0, 400, 400});
    auto* inner = own->AddComponent<CanvasGroup>();
    inner->alpha = 0.8f;
    inner->ignoreParentGroups = true;
    SceneObject* label = Box("label", &held->GetTransform(), {0, 600, 1000, 200}, false);
    auto* text = label->AddComponent<Text>();
    text->text = "a<color=#FF000080>b</color>";
    text->fontSize = 80;
    text->color = Color(1, 1, 1, 0.5f);
    Frame();

    const RenderFrame& frame = render->LastFrame();
    auto alphaOf = [&](const char* name) {
        for (const auto& [n, c] : colours)
            if (n == name)
                for (const QuadVertex& v : frame.uiVertices)
                    if (v.color.r == c.r && v.color.g == c.g && v.color.b == c.b) return v.color.a;
        return -1.0f;
    };
    EXPECT_FLOAT_EQ(alphaOf("faded"), 0.5f);
    EXPECT_FLOAT_EQ(alphaOf("own"), 0.8f);
    // The text's quads come after both images: the plain run, then the tagged one.
    ASSERT_EQ(frame.uiVertices.size(), 6u * 4);
    EXPECT_FLOAT_EQ(frame.uiVertices[12].color.a, 0.25f);
    EXPECT_NEAR(frame.uiVertices[18].color.a, 0.25f * 128 / 255, 1e-6f);
    EXPECT_EQ(frame.uiVertices[18].color.r, 1);

    // Touches pass through the outer group but stop at the one that ignores it.
    EXPECT_EQ(HitAt({100, 100}), "none");
    EXPECT_EQ(HitAt({700, 100}), "own");
}

} // namespace
