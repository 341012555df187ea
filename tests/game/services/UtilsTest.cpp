/*
 * Checks helpers that convert colours, copy and tint materials, load assets by folder and file,
 * and write post-process values to a camera's volume. The material tests keep the source material
 * at hand and look at it again afterwards, because a tint belongs in a copy or in the renderer's
 * property block and must not reach a material that others may share. The resource test registers
 * assets under full paths first and then asks for them by their parts.
 */
#include "tests/support/GameFixture.h"

#include "game/services/MaterialUtils.h"
#include "game/services/PostProcessUtils.h"
#include "game/services/ResourceUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Texture.h"

#include <memory>

using OrvoUtils::MaterialManagament::MaterialUtils;
using OrvoUtils::PostProcess::PostProcessUtils;
using OrvoUtils::ResourceManagament::ResourceUtils;
using platform::Color;
using platform::Material;
using platform::MeshRenderer;
using platform::Resources;
using platform::SceneObject;

namespace {

class UtilsTest : public testing_support::GameFixture {};

TEST_F(UtilsTest, ColourCodesGoBothWays) {
    EXPECT_EQ(MaterialUtils::GetCode(Color::Red()), "FF0000FF");
    EXPECT_EQ(MaterialUtils::GetColor("FF0000FF"), Color::Red());
    // Each channel becomes two upper-case hex digits in the order red, green, blue, alpha, with
    // leading zeros kept: 0x12, 0xAB, 0x00 and 0x80 give 12AB0080.
    EXPECT_EQ(MaterialUtils::GetCode(Color::FromBytes(0x12, 0xAB, 0x00, 0x80)), "12AB0080");
    // In the short form each digit is doubled and a missing alpha means opaque, so F00 reads as
    // FF0000FF.
    EXPECT_EQ(MaterialUtils::GetColor("F00"), Color::Red());
    EXPECT_EQ(MaterialUtils::GetColor("00FF0080"), Color::FromBytes(0, 255, 0, 128));
    // Text that cannot be read as a code gives Clear, so a caller gets a colour in any case and no
    // exception.
    EXPECT_EQ(MaterialUtils::GetColor("not a colour"), Color::Clear());
    EXPECT_EQ(MaterialUtils::GetColor("#FF0000"), Color::Clear()) << "the code comes without '#'";
}

TEST_F(UtilsTest, CopiesAreNewMaterialsNamedGenerated) {
    Material wood("Wood", Color::Green());
    wood.SetColor("_EmissionColor", Color::Blue());
    auto copy = MaterialUtils::Duplicate(wood);
    EXPECT_EQ(copy->name, "Wood-generated");
    EXPECT_EQ(copy->color, Color::Green());
    copy->color = Color::Red();
    EXPECT_EQ(wood.color, Color::Green()) << "the source is untouched";

    auto tinted = MaterialUtils::CopyWithChangeColor(wood, Color::Red(), "_EmissionColor", 2);
    // The power multiplies all four channels, alpha included, and nothing is clamped: red (1, 0,
    // 0, 1) times 2 is (2, 0, 0, 2).
    EXPECT_EQ(tinted->GetColor("_EmissionColor"), (Color{2, 0, 0, 2}));
    EXPECT_EQ(tinted->color, Color::Green());
    // With no property named the main colour is set and the power of 2 is ignored. Otherwise the
    // result would be (2, 0, 0, 2).
    auto main = MaterialUtils::CopyWithChangeColor(wood, Color::Red(), {}, 2);
    EXPECT_EQ(main->color, Color::Red()) << "the main colour takes no power";
    EXPECT_EQ(main->name, "Wood-generated");
}

TEST_F(UtilsTest, RendererTintsGoThroughThePropertyBlock) {
    auto shared = std::make_shared<Material>("Shared", Color::White());
    shared->SetColor("_EmissionColor", Color{0.5f, 0.25f, 0, 1});
    auto* rend = SceneObject::Create("Tile")->AddComponent<MeshRenderer>();
    rend->SetMaterial(shared);

    // Here the main colour does take the power, unlike in CopyWithChangeColor: (1, 0, 0, 1) times
    // 0.5 is (0.5, 0, 0, 0.5), stored under "_BaseColor".
    MaterialUtils::SetColor(*rend, Color::Red(), {}, 0.5f);
    EXPECT_EQ(rend->PropertyBlock().GetColor("_BaseColor"), (Color{0.5f, 0, 0, 0.5f}));
    // No colour is passed, so the material's own emission colour is scaled: (0.5, 0.25, 0, 1)
    // times 2 is (1, 0.5, 0, 2).
    MaterialUtils::SetIntensity(*rend, 2);
    EXPECT_EQ(rend->PropertyBlock().GetColor("_EmissionColor"), (Color{1, 0.5f, 0, 2}));
    EXPECT_EQ(rend->PropertyBlock().GetColor("_BaseColor"), (Color{0.5f, 0, 0, 0.5f})) << "the block is kept";
    EXPECT_EQ(rend->sharedMaterial, shared);
    EXPECT_EQ(shared->color, Color::White());

    platform::MaterialPropertyBlock block;
    // A bare block has no material to read a colour from, so this form is given one: blue (0, 0,
    // 1, 1) times 3 is (0, 0, 3, 3).
    MaterialUtils::SetIntensity(block, Color::Blue(), "_Tint", 3);
    EXPECT_EQ(block.GetColor("_Tint"), (Color{0, 0, 3, 3}));
}

// The copy is made of the renderer's own material, the instance it gets on first asking, never of the
// shared one it may still be drawing with.
TEST_F(UtilsTest, RendererMaterialCopiesAreMadeOfTheRenderersOwnMaterial) {
    struct Case {
        const char* name;
        bool ownFirst; // the renderer already has its own instance, tinted blue
        bool tint;     // DuplicateWithChangeColor rather than DuplicateMaterial
        // The two suffixes show the route: the renderer's own instance of "Wood" is "Wood
        // (Instance)", and copying that adds "-generated". This holds even when the renderer had
        // only the shared material before the call.
        const char* copyName;
        Color copyColor;
    };
    const Case cases[] = {
        {"shared only", false, false, "Wood (Instance)-generated", Color::White()},
        {"shared only, tinted", false, true, "Wood (Instance)-generated", Color::Red()},
        {"own instance", true, false, "Wood (Instance)-generated", Color::Blue()},
        {"own instance, tinted through a property", true, true, "Wood (Instance)-generated", Color::Blue()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared = std::make_shared<Material>("Wood", Color::White());
        auto* rend = SceneObject::Create("Tile")->AddComponent<MeshRenderer>();
        rend->SetMaterial(shared);
        std::shared_ptr<Material> own;
        if (c.ownFirst) {
            // Asking for the material creates the renderer's own instance. Tinting it blue makes
            // it distinguishable from the white shared one, so the copy's colour tells which of
            // them was copied.
            own = rend->GetMaterial();
            own->color = Color::Blue();
        }
        if (!c.tint)
            MaterialUtils::DuplicateMaterial(*rend);
        else if (c.ownFirst)
            MaterialUtils::DuplicateWithChangeColor(*rend, Color::Red(), "_EmissionColor", 2);
        else
            MaterialUtils::DuplicateWithChangeColor(*rend, Color::Red());
        // The helpers return nothing used here. They put the copy on the renderer, so it is read
        // back from there.
        const std::shared_ptr<Material> copy = rend->sharedMaterial;
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, shared);
        // own is null unless the case sets ownFirst, so this check matters only for the last two
        // cases.
        EXPECT_NE(copy, own);
        EXPECT_EQ(copy->name, c.copyName);
        EXPECT_EQ(copy->color, c.copyColor);
        // The tint went to the emission property, so the main colour stays the instance's blue,
        // and red with a power of 2 is stored as (2, 0, 0, 2).
        if (c.ownFirst && c.tint) {
            EXPECT_EQ(copy->GetColor("_EmissionColor"), (Color{2, 0, 0, 2}));
        }
        EXPECT_EQ(shared->color, Color::White()) << "the shared material is untouched";
        EXPECT_EQ(shared->name, "Wood");
    }
}

TEST_F(UtilsTest, ResourcesLoadByFolderAndFile) {
    SceneObject* level3 = Resources::CreateTemplate("levels/3", "Level3");
    SceneObject* bonus3 = Resources::CreateTemplate("levels/_bonus/3", "Bonus3");
    SceneObject* tree = Resources::CreateTemplate("props/Tree", "Tree");
    auto wood = std::make_shared<Material>("Wood");
    Resources::Register("materials/Wood", wood);
    auto icon = std::make_shared<platform::Sprite>();
    Resources::Register("icons/coin", icon);

    // The level name is appended to "levels/", or to "levels/_bonus/" when the flag is true, so
    // one name can stand for two different templates.
    EXPECT_EQ(ResourceUtils::LoadLevel("3"), level3);
    EXPECT_EQ(ResourceUtils::LoadLevel("3", true), bonus3);
    EXPECT_EQ(ResourceUtils::LoadObject("props", "Tree"), tree);
    EXPECT_EQ(ResourceUtils::LoadMaterial("Wood"), wood);
    EXPECT_EQ(ResourceUtils::LoadSprite("icons", "coin"), icon);

    EXPECT_EQ(ResourceUtils::LoadLevel("4"), nullptr);
    // LoadMaterial takes the file first and the folder second, the reverse of LoadObject and
    // LoadSprite. The path "icons/coin" does exist, but an asset of the wrong type gives null just
    // like a missing path.
    EXPECT_EQ(ResourceUtils::LoadMaterial("coin", "icons"), nullptr) << "a sprite is not a material";
    EXPECT_EQ(ResourceUtils::LoadSprite("materials", "Wood"), nullptr);
}

TEST_F(UtilsTest, PostProcessValuesReachTheVolumeProfile) {
    SceneObject* cameraObject = SceneObject::Create("Camera");
    auto* volume = cameraObject->AddComponent<platform::PostProcessVolume>();
    volume->profile = std::make_shared<platform::PostProcessProfile>();
    // Both effects are optional parts of the profile and have to be present before a value can be
    // written to them.
    volume->profile->depthOfField.emplace();
    volume->profile->vignette.emplace();

    PostProcessUtils::SetDepthOfField(*volume, 3.5f);
    PostProcessUtils::SetVignette(*volume, 0.4f);
    EXPECT_EQ(volume->profile->depthOfField->focusDistance, 3.5f);
    EXPECT_EQ(volume->profile->vignette->intensity, 0.4f);

    // Through any component of the camera's object.
    const platform::Component& cam = cameraObject->GetTransform();
    PostProcessUtils::SetDepthOfField(cam, 8);
    PostProcessUtils::SetVignette(cam, 0.1f);
    EXPECT_EQ(volume->profile->depthOfField->focusDistance, 8);
    EXPECT_EQ(volume->profile->vignette->intensity, 0.1f);

    platform::LogCapture capture;
    // The two kinds of absence are treated differently: a volume whose profile lacks the vignette
    // logs a warning, while an object without any volume is passed over.
    volume->profile->vignette.reset();
    PostProcessUtils::SetVignette(*volume, 0.9f);
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Warning, "has no vignette"));
    PostProcessUtils::SetVignette(SceneObject::Create("Plain camera")->GetTransform(),
                                  0.9f); // no volume: quiet
}

} // namespace
