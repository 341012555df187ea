#include "content/WavePad.h"

#include "content/Island.h"
#include "content/Layers.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"

#include <memory>

namespace content {
namespace {

using platform::Color;
using platform::Material;
using platform::Mesh;
using platform::MeshRenderer;
using platform::SceneObject;
using platform::TextMesh;
using platform::Transform;
using platform::Vector3;

// The follow camera looks down at about this angle (its offset is 12 up and 9 back).
constexpr float FACE_CAMERA_PITCH = 53;
// The sign lies in front of the pad, low, so the character standing on the pad (and its health bar)
// never hides the count, and the clock rising above the pad stays clear of it.
constexpr Vector3 SIGN_AT{0, 0.25f, -1.75f};
constexpr float SIGN_WIDTH = 3.7f, SIGN_HEIGHT = 1.25f;
constexpr float TEXT_SIZE = 0.44f;
// The game lifts the clock to 2.5 over its holder; the holder sits high enough that the clock clears
// the sign. It waits hidden at the height the game lets it fall back to.
constexpr float CLOCK_HOLDER_HEIGHT = 1.6f;
constexpr float CLOCK_START_HEIGHT = 2;
constexpr float CLOCK_SIZE = 1.3f;
constexpr float FACE_GAP = 0.02f; // each face a little nearer the camera than the one behind it

SceneObject* Child(const char* name, Transform& parent, Vector3 at) {
    SceneObject* object = SceneObject::Create(name, &parent);
    object->GetTransform().SetLocalPosition(at);
    return object;
}

MeshRenderer* Face(const char* name, Transform& parent, float width, float height,
                   std::shared_ptr<Material> material, float depth) {
    SceneObject* object = Child(name, parent, {0, 0, depth});
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetMesh(Mesh::Quad(width, height));
    renderer->SetMaterial(std::move(material));
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    return renderer;
}

TextMesh* Label(const char* name, Transform& parent, float size, const char* text) {
    auto* label = Child(name, parent, {0, 0, -2 * FACE_GAP})->AddComponent<TextMesh>();
    label->text = text;
    label->characterSize = size;
    label->bold = true;
    label->color = Color::White();
    label->sortingOrder = 1;
    label->overlay = true; // the character walking past never cuts the count
    return label;
}

std::shared_ptr<Material> Flat(const char* name, Color color) {
    auto material = std::make_shared<Material>(name, color);
    material->shader = Material::Shader::UnlitTransparent;
    return material;
}

// A scene's own: the pad's clock writes its arc into it.
std::shared_ptr<Material> ClockMaterial(const char* name, Color color) {
    auto clock = std::make_shared<Material>(name, color);
    clock->shader = Material::Shader::Clock;
    clock->SetFloat(LevelStarter::ARC_PROPERTY, 360);
    return clock;
}

} // namespace

LevelStarter* BuildWavePad() {
    SceneObject* pad = platform::Engine::Current().GetScene().FindObject(IslandNames::WAVE_PAD);
    if (!pad) {
        platform::Log::Error("The island has no wave pad: waves cannot be started");
        return nullptr;
    }
    pad->SetLayer(BUILDING_LAYER);
    auto* starter = pad->AddComponent<LevelStarter>();
    auto* trigger = pad->AddComponent<platform::BoxCollider>();
    trigger->SetTrigger(true);
    trigger->SetSize({2 * PAD_TRIGGER_HALF, 1, 2 * PAD_TRIGGER_HALF});
    trigger->SetCenter({0, 0.5f, 0});
    Transform& t = pad->GetTransform();

    SceneObject* sign = Child("Sign", t, SIGN_AT);
    sign->GetTransform().SetLocalEulerAngles({FACE_CAMERA_PITCH, 0, 0});
    Face("Backing", sign->GetTransform(), SIGN_WIDTH, SIGN_HEIGHT,
         Flat("wavePadBacking", {0.08f, 0.1f, 0.16f, 0.72f}), 0);
    // Until the level offers its first wave.
    starter->waveText = Label(WAVE_TEXT_NAME, sign->GetTransform(), TEXT_SIZE, "START NEXT WAVE\n");
    // A strip of its own above the sign, so the sign keeps its two lines.
    SceneObject* strip = Child("WaveNumberSign", sign->GetTransform(), {0, SIGN_HEIGHT * 0.5f + 0.4f, 0});
    Face("Backing", strip->GetTransform(), SIGN_WIDTH * 0.6f, SIGN_HEIGHT * 0.5f,
         Flat("waveNumberBacking", {0.45f, 0.12f, 0.08f, 0.8f}), 0);
    starter->waveNumberText = Label("WaveNumberText", strip->GetTransform(), TEXT_SIZE, "WAVE 1");

    SceneObject* holder = Child("ClockHolder", t, {0, CLOCK_HOLDER_HEIGHT, 0});
    SceneObject* clock = Child(TIMER_VISUAL_NAME, holder->GetTransform(), {0, CLOCK_START_HEIGHT, 0});
    clock->GetTransform().SetLocalEulerAngles({FACE_CAMERA_PITCH, 0, 0});
    clock->GetTransform().SetLocalScale(Vector3::Zero());
    Face("Dial", clock->GetTransform(), CLOCK_SIZE * 1.12f, CLOCK_SIZE * 1.12f,
         ClockMaterial("ClockDial", {0.08f, 0.1f, 0.16f, 0.8f}), 0);
    MeshRenderer* arc = Face("Arc", clock->GetTransform(), CLOCK_SIZE, CLOCK_SIZE,
                             ClockMaterial("Clock", {1.0f, 0.84f, 0.22f, 1}), -FACE_GAP);
    starter->timerVisual = &clock->GetTransform();
    starter->clockSpriteRenderer = arc;
    starter->timerText = Label("TimerText", clock->GetTransform(), CLOCK_SIZE * 0.45f, "2");
    return starter;
}

} // namespace content
