#pragma once
// A running engine and a few helpers for the tween tests; everything is driven through real frames.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>
#include <ostream>

namespace platform {
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
} // namespace platform

namespace tweentest {

constexpr float FRAME = 1 / 60.f;

inline testing::AssertionResult Near(platform::Vector3 actual, platform::Vector3 expected,
                                     float tolerance = 1e-3f) {
    if (platform::Vector3::Distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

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
