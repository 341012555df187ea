/*
 * Writes the ui field as one flat array, walking the scene depth first from its roots. WriteTree
 * picks the objects that get an entry, and WriteEntry reads the values from the object and
 * whichever UI components it has. ObjectPath and SignedDegrees are also used outside this field,
 * so a change to their results shows up in other output too.
 */
#include "app/UiSnapshotFields.h"

#include "app/StateSnapshot.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <vector>

namespace {

using platform::SceneObject;

void WriteEntry(JsonWriter& json, const SceneObject& object, const platform::RectTransform& rect) {
    json.BeginObject();
    json.Key("path");
    json.String(ObjectPath(object));
    json.Key("active");
    json.Bool(object.ActiveInHierarchy());
    json.Key("alpha");
    json.Number(platform::CanvasGroup::EffectiveAlpha(object));
    const platform::Vector3& scale = object.GetTransform().LocalScale();
    json.Key("scale");
    json.Numbers({scale.x, scale.y});
    json.Key("pos");
    json.Numbers({rect.AnchoredPosition().x, rect.AnchoredPosition().y});
    json.Key("size");
    json.Numbers({rect.Size().x, rect.Size().y});
    json.Key("rotation");
    json.Number(SignedDegrees(object.GetTransform().LocalEulerAngles().z));
    if (const auto* text = object.GetComponent<platform::Text>()) {
        json.Key("text");
        json.String(text->RenderedText());
    }
    if (const auto* image = object.GetComponent<platform::Image>()) {
        json.Key("imageAlpha");
        json.Number(image->color.a);
        // An image without a sprite still reports its imageAlpha, but the sprite key is left out,
        // not written as null.
        if (image->sprite) {
            json.Key("sprite");
            json.String(image->sprite->name);
        }
    }
    if (const auto* button = object.GetComponent<platform::Button>()) {
        json.Key("interactable");
        json.Bool(button->IsInteractable());
    }
    if (const auto* slider = object.GetComponent<platform::Slider>()) {
        json.Key("value");
        json.Number(slider->Value());
    }
    json.EndObject();
}

void WriteTree(JsonWriter& json, const SceneObject& object) {
    // An object without a RectTransform gets no entry, yet its children are still visited, so UI
    // nested under a plain object is found.
    if (const auto* rect = object.GetComponent<platform::RectTransform>()) WriteEntry(json, object, *rect);
    const platform::Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.ChildCount(); ++i)
        WriteTree(json, transform.GetChild(i)->GetSceneObject());
}

void WriteUi(JsonWriter& json) {
    std::vector<SceneObject*> roots;
    platform::Engine::Current().GetScene().RootObjects(roots);
    json.BeginArray();
    for (const SceneObject* root : roots)
        WriteTree(json, *root);
    json.EndArray();
}

} // namespace

std::string ObjectPath(const SceneObject& object) {
    std::string path = object.name;
    // Climbs from the object to its root and puts each parent's name in front: "CoinPanel", then
    // "GamePanel/CoinPanel", then "Canvas/GamePanel/CoinPanel".
    for (const platform::Transform* up = object.GetTransform().Parent(); up; up = up->Parent())
        path = up->GetSceneObject().name + "/" + path;
    return path;
}

float SignedDegrees(float degrees) {
    // fmod keeps the sign of its input, so the result lies between -360 and 360 and one correction
    // by a full turn is enough: 345 becomes -15 and -190 becomes 170. The second test includes
    // -180, which turns into 180, so a half turn reads the same from either side.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    if (wrapped <= -180.0f) wrapped += 360.0f;
    // Whole-degree noise from the quaternion round trip: 359.9999 and 0.0001 both read 0.
    const float nearest = std::round(wrapped);
    return std::abs(wrapped - nearest) < 1e-3f ? nearest : wrapped;
}

void AddUiSnapshotFields(StateSnapshot& snapshot) {
    snapshot.AddField("ui", &WriteUi);
}
