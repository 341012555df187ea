#pragma once
// A scene with a camera at (0, 0, -10) looking along +z and an installed render system, for tests that
// look at what the renderer batches or draws.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <memory>

namespace render_test {

using namespace platform;

inline Camera* AddCamera(Vector3 position = {0, 0, -10}) {
    SceneObject* object = SceneObject::Create("Main Camera");
    object->tag = "MainCamera";
    object->GetTransform().SetPosition(position);
    Camera* camera = object->AddComponent<Camera>();
    camera->fieldOfView = 60;
    return camera;
}

inline MeshRenderer* AddMesh(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                             Vector3 position, Transform* parent = nullptr) {
    SceneObject* object = SceneObject::Create("Mesh", parent);
    object->GetTransform().SetPosition(position);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    return renderer;
}

// A root canvas covering the screen.
inline Canvas* AddCanvas() {
    SceneObject* object = SceneObject::Create("Canvas");
    RectTransform::Ensure(*object);
    return object->AddComponent<Canvas>();
}

// A child of the canvas placed by its lower-left corner, in canvas units.
inline SceneObject* AddRect(Canvas& canvas, Vector2 lowerLeft, Vector2 size, const char* name = "Rect") {
    SceneObject* object = SceneObject::Create(name, &canvas.GetTransform());
    RectTransform& rect = RectTransform::Ensure(*object);
    rect.SetAnchors({0, 0}, {0, 0});
    rect.pivot = {0, 0};
    rect.SetAnchoredPosition(lowerLeft);
    rect.SetSizeDelta(size);
    return object;
}

} // namespace render_test
