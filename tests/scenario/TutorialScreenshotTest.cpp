// Every hint of the first run drawn for real at a small and a large phone size, written into the
// build folder (screenshots/tutorial/<w>x<h>/) for a person to look through. The run itself is played
// as in TutorialPlayTest; here each step's picture is taken once its hint has faded in.
#include "tests/scenario/TutorialPlayer.h"
#include "tests/support/NeedsGL.h"
#include "tests/support/OffscreenGL.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace N = content::TutorialNames;

struct ScreenSize {
    int width, height;
};

class TutorialScreenshots : public testing_support::TutorialPlayer,
                            public ::testing::WithParamInterface<ScreenSize> {
protected:
    testing_support::OffscreenGL gl;
    std::filesystem::path folder;
    std::vector<std::string> written;

    void SetUp() override {
        TutorialPlayer::SetUp();
        std::string error;
        if (!gl.Open(*engine, GetParam().width, GetParam().height, error)) END_TEST_WITHOUT_GL(error);
        // The build folder is where the game's executable was built.
        folder = std::filesystem::path(ISLEHOLD_EXE).parent_path() / "screenshots" / "tutorial" /
                 (std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height));
        std::filesystem::create_directories(folder);
        gl.render->SetPaused(true); // frames are played unseen; each picture is drawn on its own
        ASSERT_TRUE(StartIsland());
    }
    void TearDown() override {
        gl.Close();
        TutorialPlayer::TearDown();
    }
    void Shoot(const std::string& name) {
        RunFrames(1);
        char file[64];
        std::snprintf(file, sizeof file, "%02zu-%s.png", written.size() + 1, name.c_str());
        std::string error;
        EXPECT_TRUE(gl.render->Screenshot((folder / file).string(), &error)) << error;
        written.push_back(file);
    }
};

TEST_P(TutorialScreenshots, EveryHintIsDrawnAndWritten) {
    onStep = [&](const std::string& step) {
        if (step == N::BUY_GUN || step == N::CLOSE_SHOP) {
            const std::string hint = step == N::BUY_GUN ? BUY_HINT : CLOSE_HINT;
            RunUntil([&] { return Hint() == hint && OverlayAlpha() == 1; }, 3);
        } else {
            RunSeconds(0.6f);
        }
        std::string name = step.rfind("Tutorial", 0) == 0 ? step.substr(8) : step;
        Shoot(name);
    };
    PlayToTheEnd();
    EXPECT_TRUE(Tutorial()["over"].get<bool>());
    RunSeconds(1);
    Shoot("Over"); // the overlay gone, the first wave on
    platform::SceneObject* bin = engine->GetScene().FindObject("Disposal");
    ASSERT_TRUE(bin && Reach(*bin));
    LiftFinger();
    RunSeconds(0.6f);
    Shoot("BinZone");
    std::printf("wrote %zu pictures to %s\n", written.size(), folder.string().c_str());
    for (const std::string& file : written) {
        const auto bytes = std::filesystem::file_size(folder / file);
        EXPECT_GT(bytes, 10000u) << file << " holds a picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, TutorialScreenshots,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
