#pragma once
// A running engine and a few helpers for the tween tests; everything is driven through real frames.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

namespace tweentest {

using testing_support::Near;

constexpr float FRAME = 1 / 60.f;

class TweenFixture : public testing::Test {
protected:
    TweenFixture() { platform::Log::SetEcho(false); }
    ~TweenFixture() override { platform::Log::SetEcho(true); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(FRAME);
    }
    platform::Transform& Make(const char* name, platform::Vector3 position = {}) {
        platform::Transform& t = platform::SceneObject::Create(name)->GetTransform();
        t.SetPosition(position);
        return t;
    }

    platform::Engine engine;
};

} // namespace tweentest
