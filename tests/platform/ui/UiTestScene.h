#pragma once
// A headless engine with one canvas on the default 540 x 960 screen (half the reference resolution, so
// canvas units are two screen pixels), and helpers to lay out boxes and tap them.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gtest/gtest.h>

namespace uitest {

class UiScene : public ::testing::Test {
protected:
    platform::Engine engine;
    platform::Canvas* canvas = nullptr;

    void SetUp() override {
        platform::Log::SetEcho(false);
        canvas = platform::SceneObject::Create("Canvas")->AddComponent<platform::Canvas>();
    }
    void TearDown() override { platform::Log::SetEcho(true); }

    platform::Transform& Root() { return canvas->GetTransform(); }

    // A rect placed by its lower-left corner inside the parent's rect, with an Image as touch target.
    platform::SceneObject* Box(const char* name, platform::Transform* parent, platform::Rect area,
                               bool withImage = true) {
        platform::SceneObject* object = platform::SceneObject::Create(name, parent ? parent : &Root());
        auto& rect = platform::RectTransform::Ensure(*object);
        rect.anchorMin = rect.anchorMax = rect.pivot = platform::Vector2::Zero();
        rect.SetAnchoredPosition(area.Min());
        rect.SetSizeDelta(area.Size());
        if (withImage) object->AddComponent<platform::Image>();
        return object;
    }

    platform::Vector2 Screen(platform::Vector2 canvasPoint) const {
        return canvas->CanvasToScreen(canvasPoint);
    }
    platform::UISystem& Ui() { return platform::UISystem::Get(); }
    void Frame() { engine.RunFrame(1 / 60.0f); }

    void Down(platform::Vector2 canvasPoint, int pointer = 0) {
        Ui().QueuePointerDown(pointer, Screen(canvasPoint));
    }
    void Move(platform::Vector2 canvasPoint, int pointer = 0) {
        Ui().QueuePointerMove(pointer, Screen(canvasPoint));
    }
    void Up(platform::Vector2 canvasPoint, int pointer = 0) {
        Ui().QueuePointerUp(pointer, Screen(canvasPoint));
    }
    void Tap(platform::Vector2 canvasPoint, int pointer = 0) {
        Down(canvasPoint, pointer);
        Up(canvasPoint, pointer);
        Frame();
    }
};

inline void ExpectRect(const platform::Rect& actual, const platform::Rect& expected,
                       float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

} // namespace uitest
