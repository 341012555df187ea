/*
 * Opens an offscreen GL context on the fixture's engine, starts the island and lets the camera
 * settle, so that tests can capture frames and compare colours at points of the world. The context
 * is opened before the scene starts and closed before the engine goes.
 */
#include "tests/support/DrawnIsland.h"

#include "tests/support/NeedsGL.h"

#include "platform/render/Camera.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace testing_support {

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

void DrawnIsland::SetUp() {
    GameFixture::SetUp();
    std::string error;
    if (!gl.Open(*engine, WIDTH, HEIGHT, error)) END_TEST_WITHOUT_GL(error);
    ASSERT_TRUE(StartIsland());
    RunFrames(30); // the camera has settled behind the character
}

void DrawnIsland::TearDown() {
    gl.Close();
    GameFixture::TearDown();
}

Pixel DrawnIsland::AtWorld(const std::vector<uint8_t>& image, platform::Vector3 world) const {
    const platform::Vector3 s = platform::Camera::Main()->WorldToScreenPoint(world);
    const int x = std::clamp(static_cast<int>(s.x), 0, WIDTH - 1),
              y = std::clamp(static_cast<int>(s.y), 0, HEIGHT - 1);
    // Four bytes a pixel, row after row: x 10, y 2 starts at byte (2 * 540 + 10) * 4 = 4360. Alpha
    // is dropped.
    const uint8_t* p = image.data() + (static_cast<size_t>(y) * WIDTH + x) * 4;
    return {p[0], p[1], p[2]};
}

void DrawnIsland::Shoot(std::vector<uint8_t>& into, const char* file) {
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(gl.render->Capture(into, w, h, &error)) << error;
    ASSERT_EQ(w, WIDTH);
    if (const char* folder = std::getenv("ISLEHOLD_SHOTS")) {
        EXPECT_TRUE(gl.render->Screenshot(std::string(folder) + "/" + file, &error)) << error;
    }
}

} // namespace testing_support
