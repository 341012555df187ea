// Screenshots through the built `islehold`, as a player or a CI job takes them: `--screenshot FILE` and
// the script command `screenshot FILE`, headless, drawn offscreen. Skipped where no GL 3.3 context can
// be made offscreen (failed under CI=true). Run with ASAN_OPTIONS=detect_leaks=0: GL drivers leak at exit.
#include "platform/core/Log.h"
#include "platform/device/Window.h"
#include "tests/support/IsleholdRunFixture.h"
#include "tests/support/NeedsGL.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Holds four bytes per pixel, row after row without padding; IsWater relies on this and expects
// coordinates inside the image.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // top row first, as the file stores it

    bool IsWater(int x, int yFromTop) const {
        // In a 540 pixel wide image, x = 2 and y = 957 give byte (957 * 540 + 2) * 4 = 2067128.
        const uint8_t* p = rgba.data() + (static_cast<size_t>(yFromTop) * width + x) * 4;
        // Blue has to be strong and well above red; green is not looked at.
        return p[2] > 120 && p[2] > p[0] + 50;
    }
};

bool ReadPng(const fs::path& file, Image& image) {
    int channels = 0;
    // The last argument asks for four channels whatever the file has, so the size below is always
    // width * height * 4. The file's own count goes to channels and is not needed.
    unsigned char* data = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 4);
    if (!data) return false;
    image.rgba.assign(data, data + static_cast<size_t>(image.width) * image.height * 4);
    stbi_image_free(data);
    return true;
}

class ScreenshotCommandTest : public testing_support::IsleholdRunFixture {
protected:
    // Opens an offscreen window in the test process just to find out whether a GL context can be
    // made, before the base fixture prepares a run.
    void SetUp() override {
        platform::WindowOptions options;
        options.offscreen = true;
        std::string error;
        if (!platform::Window::Open(options, &error)) END_TEST_WITHOUT_GL(error);
        IsleholdRunFixture::SetUp();
    }
    ProcessResult Game(std::vector<std::string> args) {
        // SDL's dummy audio driver lets the game run on machines without a sound device.
        return IsleholdRunFixture::Game(std::move(args), {"SDL_AUDIODRIVER=dummy"});
    }
    fs::path Script(const std::string& text) { return WriteScript(text); }
};

TEST_F(ScreenshotCommandTest, TheLastFrameOfAHeadlessRunIsWrittenAtTheScreensSize) {
    // The first case passes no size and so tests the default; the second asks for half of it in
    // each direction.
    const struct {
        std::vector<std::string> screen;
        int width, height;
    } cases[] = {{{}, 540, 960}, {{"--screen", "270", "480"}, 270, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The width is part of the name, so the second run cannot pass on the file left by the
        // first.
        const fs::path shot = root / ("last-" + std::to_string(c.width) + ".png");
        std::vector<std::string> args = {"--frames", "20", "--screenshot", shot.string()};
        args.insert(args.end(), c.screen.begin(), c.screen.end());
        ProcessResult r = Game(args);
        ASSERT_TRUE(r.Exited(0)) << r.err;
        Image image;
        ASSERT_TRUE(ReadPng(shot, image)) << "no readable PNG at " << shot;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // Rows count from the top here, so height - 3 is close to the bottom edge.
        EXPECT_TRUE(image.IsWater(2, image.height - 3)) << "the sea at the bottom-left corner";
        EXPECT_TRUE(image.IsWater(image.width - 3, image.height - 3)) << "and at the bottom-right one";
    }
}

// A shot that cannot be written is reported; the run goes on, plays its frames, saves and exits with 0.
TEST_F(ScreenshotCommandTest, AnUnwritableShotIsReportedAndTheRunCarriesOn) {
    // A regular file in place of the folder makes the path unwritable for any user, whereas
    // permission bits would not stop root.
    const fs::path blocked = root / "not-a-dir";
    std::ofstream(blocked) << "a file where a folder should be";
    const fs::path bad = blocked / "shot.png";
    const fs::path good = root / "later.png";
    // Two shots fail in different ways: one under a file, in the middle of the script, and one in
    // a folder that does not exist, at the end of the run.
    ProcessResult r = Game({"--script",
                            Script("frames 3\nscreenshot " + bad.string() + "\nframes 4\nscreenshot " +
                                   good.string() + "\ndump\n")
                                .string(),
                            "--screenshot", (root / "missing" / "end.png").string(), "--dump-state"});
    EXPECT_TRUE(r.Exited(0)) << r.err;
    EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("end.png"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(bad));
    Image image;
    EXPECT_TRUE(ReadPng(good, image)) << "the shot after the failed one is written";

    // Each line of standard output must be JSON, since parse throws on anything else; reports
    // about failed shots belong on standard error.
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> snapshots;
    for (std::string line; std::getline(lines, line);)
        snapshots.push_back(nlohmann::json::parse(line));
    // One snapshot comes from the script's dump and one from --dump-state.
    ASSERT_EQ(snapshots.size(), 2u) << r.out;
    // 3 frames before the failed shot and 4 after it make 7.
    EXPECT_EQ(snapshots[0]["frame"], 7) << "every frame of the script was played";
    EXPECT_TRUE(fs::exists(dataDir / "prefs.sqlite"));
}

} // namespace
