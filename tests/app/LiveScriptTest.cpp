// `--script -`: commands read from standard input as they arrive, and a touch in a script's very first
// frame, through the built `islehold`.
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

using json = nlohmann::json;

// Feeds scripts to the game through standard input and checks that they play as they arrive,
// unlike a script file, which is checked whole before anything runs. Live starts the game with
// "--script -" and hands over the input, Snapshots parses what was printed, and dataDir carries
// state between runs. The last test goes one step further and lets a Python program drive the
// game.
class LiveScriptTest : public testing_support::IsleholdRunFixture {
protected:
    ProcessResult Live(const std::string& input, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--headless", "--data-dir", dataDir.string(), "--script", "-"});
        return ProcessRunner::RunIslehold(args, input);
    }
};

TEST_F(LiveScriptTest, StandardInputPlaysLineByLineAndABadLineEndsTheRunAfterWhatCameBefore) {
    // The bad line is the seventh because the comment and the blank line count. The frames add up
    // to 2 and then 5, and the dump after the bad line must not be played.
    const ProcessResult r = Live("frames 2\ndump\n# a comment\n\nframes 3\ndump\nfly away\ndump\n");
    EXPECT_TRUE(r.Exited(2)) << r.exitCode << " " << r.err;
    const std::vector<json> s = Snapshots<json>(r);
    ASSERT_EQ(s.size(), 2u) << "the lines before the bad one play, none after it:\n" << r.out;
    EXPECT_EQ(s[0]["frame"], 2);
    EXPECT_EQ(s[1]["frame"], 5);
    EXPECT_NE(r.err.find("standard input:7: unknown command 'fly'"), std::string::npos) << r.err;
}

TEST_F(LiveScriptTest, TheEndOfTheInputEndsTheScriptAndTheRunLengthFollows) {
    const ProcessResult r = Live("frames 2\n", {"--frames", "4", "--dump-state"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    const std::vector<json> s = Snapshots<json>(r);
    ASSERT_EQ(s.size(), 1u);
    // Two frames from the script, then the four that --frames asks for.
    EXPECT_EQ(s[0]["frame"], 6);
}

// The scene is built at the first frame; a finger put down before it still reaches the play area.
TEST_F(LiveScriptTest, ATouchInTheFirstFrameIsDelivered) {
    // The finger moves 150 to the right at the same height, enough for the joystick to read its
    // full value of 1 along x.
    const std::string drag = "down 270 480\nmove 420 480\nframes 20\ndump\n";
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "standard input" : "a script file");
        const ProcessResult r = live ? Live(drag) : Play(drag);
        ASSERT_TRUE(r.Exited(0)) << r.err;
        const std::vector<json> s = Snapshots<json>(r);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0]["input"]["pressed"], true) << s[0]["input"];
        EXPECT_NEAR(s[0]["input"]["joystick"][0].get<double>(), 1, 1e-6) << s[0]["input"];
        EXPECT_GT(s[0]["player"]["position"][0].get<double>(), 1) << "the character walked with the finger";
        // The second pass must start without saves, as the first did, so that only the source of
        // the script differs.
        std::filesystem::remove_all(dataDir);
    }
}

// The README's example of another program playing the game: it must work as shown.
TEST_F(LiveScriptTest, TheReadmesExampleWalksToTheNearestTreeAndChopsItDown) {
    const std::string example = std::string(ISLEHOLD_SOURCE_DIR) + "/scripts/chop-nearest-tree";
    std::ifstream file(std::string(ISLEHOLD_SOURCE_DIR) + "/README.md");
    std::ostringstream readme;
    readme << file.rdbuf();
    std::ifstream code(example);
    std::ostringstream text;
    text << code.rdbuf();
    ASSERT_FALSE(text.str().empty());
    // The script must appear word for word in a python block, so an edit to one needs the same
    // edit to the other.
    EXPECT_NE(readme.str().find("```python\n" + text.str() + "```"), std::string::npos)
        << "README.md shows scripts/chop-nearest-tree as it is";

    // The example gets the path of the game first and then the game's own options, and starts the
    // game itself.
    ProcessRunner python("/usr/bin/python3",
                         {example, ProcessRunner::IsleholdPath(), "--data-dir", dataDir.string()});
    ASSERT_TRUE(python.Start()) << python.ErrSoFar();
    const ProcessResult r = python.Wait();
    EXPECT_TRUE(r.Exited(0)) << r.out << r.err;
    EXPECT_NE(r.out.find(" is down; carrying ['wood"), std::string::npos) << r.out;
}

} // namespace
