// The script's finger and the screen option, through the built `islehold`.
#include "platform/core/Log.h"
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Plays short scripts in the built program and checks what the player's finger and the --screen
// option do to the snapshots, the exit code and the error text. A good script is judged by the
// JSON it dumps, often by the difference in frame numbers between two dumps. A wrong command line
// or script must end with exit code 2, explain itself on the error stream and leave the output
// empty.
class InputScriptTest : public testing_support::IsleholdRunFixture {
protected:
    // Fixes the JSON type for the whole class. This is the plain json with sorted keys, so objects
    // compare equal in whatever order their keys were written.
    static std::vector<json> Snapshots(const ProcessResult& r) {
        return IsleholdRunFixture::Snapshots<json>(r);
    }
    // The ASSERT leaves only this helper, not the calling test, but it keeps a null input from
    // being indexed. The vector is x to the right and y upwards.
    static void ExpectJoystick(const json& snapshot, double x, double y) {
        ASSERT_TRUE(snapshot["input"].is_object()) << snapshot["input"];
        EXPECT_NEAR(snapshot["input"]["joystick"][0].get<double>(), x, 1e-6) << snapshot["input"];
        EXPECT_NEAR(snapshot["input"]["joystick"][1].get<double>(), y, 1e-6) << snapshot["input"];
    }
};

TEST_F(InputScriptTest, AScriptedDragSteersTheJoystickUntilTheFingerLifts) {
    // The drag starts once the island stands (LiveScriptTest covers a touch in the very first frame).
    ProcessResult r = Play("frames 1\n"
                           "down 270 400\n"
                           "dump\n"
                           "move 420 400\n"
                           "frames 2\n"
                           "dump\n"
                           "move 270 340\n"
                           "frames 2\n"
                           "up\n"
                           "dump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> s = Snapshots(r);
    ASSERT_EQ(s.size(), 3u) << r.out;
    EXPECT_EQ(s[0]["input"]["pressed"], true);
    // The stick is centred where the finger lands, so a touch that has not moved gives zero.
    ExpectJoystick(s[0], 0, 0);
    EXPECT_EQ(s[1]["input"]["pressed"], true);
    ExpectJoystick(s[1], 1, 0); // 150 px right: full deflection
    EXPECT_EQ(s[2]["input"]["pressed"], false);
    // Sixty pixels give 0.6, so 100 are a full deflection and the 150 before were held at 1. The
    // script's y grows upwards: going from 400 to 340 is a pull down. Lifting the finger clears
    // pressed but leaves this vector standing.
    ExpectJoystick(s[2], 0, -0.6); // the last vector raised, 60 px down
    EXPECT_EQ(s[2]["frame"].get<int>() - s[1]["frame"].get<int>(), 4) << "move, 2 frames, up: one frame each";
}

// The two dumps are two frames apart because the press and the release each take a frame; in a
// single frame the game could miss the touch.
TEST_F(InputScriptTest, ATapIsADownAndAnUpAFrameApart) {
    ProcessResult r = Play("frames 1\ndump\ntap 300 500\ndump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> s = Snapshots(r);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1]["frame"].get<int>() - s[0]["frame"].get<int>(), 2);
    EXPECT_EQ(s[1]["input"]["pressed"], false);
}

TEST_F(InputScriptTest, TheSnapshotShowsTheScreenAndTheCamera) {
    ProcessResult r = Play("frames 1\ndump\n", {"--screen", "720", "1280"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> s = Snapshots(r);
    ASSERT_EQ(s.size(), 1u);
    // The nested pairs become a JSON object with the two keys, not an array of arrays.
    EXPECT_EQ(s[0]["screen"], json({{"width", 720}, {"height", 1280}}));
    ASSERT_TRUE(s[0]["camera"].is_object());
    ASSERT_EQ(s[0]["camera"]["position"].size(), 3u);
    ASSERT_EQ(s[0]["camera"]["euler"].size(), 3u);
    // Behind and above the player, tipped down to look at it.
    EXPECT_GT(s[0]["camera"]["position"][1].get<double>(), 5);
    // The first angle is the tilt: above 10 the camera clearly looks down, below 90 it does not
    // look straight down.
    EXPECT_GT(s[0]["camera"]["euler"][0].get<double>(), 10);
    EXPECT_LT(s[0]["camera"]["euler"][0].get<double>(), 90);

    // A second run without the option shows that 720 by 1280 came from the command line.
    ProcessResult plain = Play("frames 1\ndump\n");
    ASSERT_TRUE(plain.Exited(0)) << plain.err;
    EXPECT_EQ(Snapshots(plain)[0]["screen"], json({{"width", 540}, {"height", 960}})) << "the default screen";
}

// No frame is played before the dump. Both sections must then be null, so a reader has to allow
// for that in an early snapshot.
TEST_F(InputScriptTest, TheSnapshotBeforeTheSceneIsBuiltHasNoInputOrCamera) {
    ProcessResult r = Play("dump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> s = Snapshots(r);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0]["input"].is_null());
    EXPECT_TRUE(s[0]["camera"].is_null());
}

TEST_F(InputScriptTest, WrongScreenSizesAreRefusedBeforeAnythingRuns) {
    // In turn: both numbers missing, the height missing, a zero, a negative, an exponent form, a
    // size too large, and another option where the height should be.
    const std::vector<std::vector<std::string>> wrong = {
        {"--screen"},
        {"--screen", "720"},
        {"--screen", "0", "1280"},
        {"--screen", "-5", "9"},
        {"--screen", "720", "1e3"},
        {"--screen", "99999", "100"},
        {"--screen", "720", "--dump-state"},
    };
    for (const std::vector<std::string>& args : wrong) {
        std::vector<std::string> line = {"--headless", "--data-dir", dataDir.string(), "--frames", "1"};
        line.insert(line.end(), args.begin(), args.end());
        ProcessResult r = ProcessRunner::RunIslehold(line);
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        EXPECT_TRUE(r.Exited(2)) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find("--screen"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        // All cases share one data folder, so a single case that got as far as saving would fail
        // this check for itself and for those after it.
        EXPECT_FALSE(fs::exists(dataDir)) << "nothing was written for " << shown;
    }
}

TEST_F(InputScriptTest, BadFingerCommandsStopTheScriptBeforeItPlays) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"down 10", "missing Y"},           {"move abc 3", "X of 'move' must be a number"},
        {"up 3 4", "extra words"},          {"tap 1 2 3", "extra words"},
        {"down nan 5", "must be a number"},
    };
    for (const Case& c : cases) {
        ProcessResult r = Play(std::string("frames 1\ndump\n") + c.line + "\n");
        EXPECT_TRUE(r.Exited(2)) << c.line << "\n" << r.err;
        EXPECT_NE(r.err.find(":3:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << "the good lines before it did not play";
    }
}

} // namespace
