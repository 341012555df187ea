#pragma once
// DrawnIsland: the island scene drawn for real into an offscreen GL context at a phone's portrait size,
// the camera settled behind the character. Skipped where no GL 3.3 context can be made (failed under
// CI=true). With ISLEHOLD_SHOTS naming a folder, the frames a test shoots are also written there.
#include "tests/support/GameFixture.h"
#include "tests/support/OffscreenGL.h"

#include "platform/math/Vector3.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace testing_support {

struct Pixel {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p);

class DrawnIsland : public GameFixture {
protected:
    static constexpr int WIDTH = 540, HEIGHT = 960;
    OffscreenGL gl;

    void SetUp() override;
    void TearDown() override;

    // Where a point of the world shows in `image`, clamped to the screen.
    Pixel AtWorld(const std::vector<uint8_t>& image, platform::Vector3 world) const;
    // The frame drawn last, into `into`; also written to the shots folder as `file` where one is named.
    void Shoot(std::vector<uint8_t>& into, const char* file);
};

} // namespace testing_support
