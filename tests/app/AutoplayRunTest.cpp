// `islehold --autoplay` run as a person would run it: the real binary, headless, on a store of its own.
// What is checked is what the run reports, what the last snapshot shows and what the store keeps.
#include "platform/device/Window.h"
#include "tests/support/IsleholdRunFixture.h"
#include "tests/support/NeedsGL.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// What the tests need from one report line about a cleared wave. The guns are lower-case names,
// and kills is a running total over the whole run.
struct WaveLine {
    int wave = 0;
    double seconds = 0;
    int kills = 0;
    std::string left, right;
};

// Keeps the lines that begin with the prefix and drops whatever else the game writes to standard
// error. The newlines are gone from the result.
std::vector<std::string> ReportLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("autoplay: ")) lines.push_back(line);
    return lines;
}

// Depends on the exact wording of the report. A line that stops matching is skipped without an
// error, so a changed format shows up as too few waves.
std::vector<WaveLine> WaveLines(const std::string& err) {
    std::vector<WaveLine> waves;
    for (const std::string& line : ReportLines(err)) {
        WaveLine wave;
        char left[32] = {}, right[32] = {};
        // Five fields are stored; the starred ones, money and health, are read but not counted.
        // "autoplay: minute 1: ..." fails at the word "wave" and gives 0, so it is skipped. The
        // width of 31 leaves room for the terminator in the 32-byte buffers.
        if (std::sscanf(line.c_str(),
                        "autoplay: wave %d cleared at %lf s: money %*d, guns %31[a-z] + %31[a-z], "
                        "health %*d, kills %d",
                        &wave.wave, &wave.seconds, left, right, &wave.kills) != 5)
            continue;
        wave.left = left;
        wave.right = right;
        waves.push_back(wave);
    }
    return waves;
}

// The summary's waves cleared and game seconds; -1 when there is no summary.
std::pair<int, double> Summary(const std::string& err) {
    for (const std::string& line : ReportLines(err)) {
        const size_t in = line.find(" waves cleared in ");
        if (in == std::string::npos) continue;
        // From "autoplay: 5 waves cleared in 300.5 s" this gives 5 and 300.5, as both conversions
        // stop at the first character that isn't part of the number. ReportLines guarantees the
        // prefix, so the first offset is within the line.
        return {std::atoi(line.c_str() + std::strlen("autoplay: ")),
                std::strtod(line.c_str() + in + std::strlen(" waves cleared in "), nullptr)};
    }
    return {-1, -1};
}

// The report without what differs from one machine (or run) to the next.
std::string WithoutMemory(const std::string& err) {
    std::string text;
    for (std::string line : ReportLines(err)) {
        const size_t at = line.find("resident ");
        // Cuts from "resident " to the end of the line, so any figure printed after it is left out
        // of the comparison as well.
        if (at != std::string::npos) line.erase(at);
        text += line + "\n";
    }
    return text;
}

// Maps each file's path, relative to dir, to its bytes. The map is sorted, so two results compare
// equal whatever order the directory is walked in. A missing directory gives an empty map.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().lexically_relative(dir).string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    return files;
}

class AutoplayRunTest : public testing_support::IsleholdRunFixture {};

TEST_F(AutoplayRunTest, ClearsTheFirstFiveWavesFromAFreshStore) {
    // The time limit only guards against a bot that stalls; the waves end the run long before.
    ProcessResult r =
        Game({"--autoplay", "--until-wave", "5", "--seconds", "1800", "--seed", "1", "--dump-state"});
    ASSERT_TRUE(r.Exited(0)) << r.err;

    const std::vector<WaveLine> waves = WaveLines(r.err);
    ASSERT_EQ(waves.size(), 5u) << r.err;
    for (size_t i = 0; i < waves.size(); ++i) {
        SCOPED_TRACE("wave line " + std::to_string(i + 1));
        EXPECT_EQ(waves[i].wave, static_cast<int>(i) + 1);
        if (i > 0) {
            EXPECT_GT(waves[i].seconds, waves[i - 1].seconds);
            // Has to grow strictly from line to line, because the figure is a total and not a
            // count for each wave.
            EXPECT_GT(waves[i].kills, waves[i - 1].kills) << "every wave is won by killing its enemies";
        }
    }
    EXPECT_NE(waves.front().left, "none") << "the first wave is fought with a bought gun";
    const auto [cleared, seconds] = Summary(r.err);
    EXPECT_EQ(cleared, 5) << r.err;
    // Both numbers are parsed from the printed report, so this holds while the summary and the
    // wave line print the time with the same precision.
    EXPECT_DOUBLE_EQ(seconds, waves.back().seconds) << "the run ends with the fifth wave";
    std::printf("autoplay cleared waves 1-5 from a fresh store in %.1f game seconds\n", seconds);
    // One game minute at 60 frames a second is 3600 frames.
    EXPECT_NE(r.err.find("autoplay: minute 1: frames 3600, "), std::string::npos) << r.err;

    const std::vector<json> snapshots = Snapshots<json>(r);
    ASSERT_EQ(snapshots.size(), 1u);
    const json& last = snapshots.back();
    const int table = last["wave"]["waves"].get<int>();
    // Guards the remainders below against a division by zero.
    ASSERT_GT(table, 0);
    // Levels count from 0, so after five waves the next has index 5. The remainder covers a table
    // that wraps: with 8 waves it stays 5, with 5 waves it is 0.
    EXPECT_EQ(last["wave"]["currentLevel"], 5 % table) << "the pad offers the sixth wave";
    EXPECT_EQ(last["prefs"]["current_level"]["int"], 5 % table) << "and the store keeps it";
    EXPECT_EQ(last["wave"]["isWaveActive"], false);
    EXPECT_EQ(last["player"]["leftWeapon"], waves.back().left);
    EXPECT_EQ(last["prefs"]["left_gun"]["string"], waves.back().left) << "the bought gun is saved";
    EXPECT_GT(last["player"]["health"].get<double>(), 0);
    if (last.contains("tutorial")) { // where the island has a tutorial chain, it was played through
        EXPECT_EQ(last["tutorial"]["over"], true) << last["tutorial"];
        EXPECT_EQ(last["prefs"]["tutorial"]["int"], 1);
    }
}

TEST_F(AutoplayRunTest, TheSameSeedPlaysTheSameGame) {
    // Long enough for chopping, the shop, waves and (with no gun to be had) deaths and restarts.
    const std::vector<std::string> args = {"--autoplay", "--seconds", "150", "--seed", "11", "--dump-state"};
    ProcessResult first = Game(args);
    // The first run has saved its progress, and the second must start from an empty store as the
    // first did, or the two games would differ.
    fs::remove_all(dataDir);
    ProcessResult second = Game(args);
    ASSERT_TRUE(first.Exited(0)) << first.err;
    ASSERT_TRUE(second.Exited(0)) << second.err;
    // Summary gives -1 when the line is missing. Without this check two runs that reported nothing
    // would pass as equal.
    EXPECT_GE(Summary(first.err).first, 0) << first.err;
    EXPECT_EQ(WithoutMemory(first.err), WithoutMemory(second.err));
    EXPECT_EQ(first.out, second.out) << "the last snapshots differ";
}

TEST_F(AutoplayRunTest, StopsAtTheFirstLimitItMeets) {
    struct Case {
        std::vector<std::string> limits;
        // Two seconds are 2 * 60 = 120 frames. In the last case wave 50 is out of reach within 30
        // frames, so the frame limit has to end the run.
        int64_t frames; // played by the bot
    };
    const Case cases[] = {
        {{"--frames", "90"}, 90},
        {{"--seconds", "2"}, 120},
        {{"--until-wave", "50", "--frames", "30"}, 30},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--autoplay"};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        SCOPED_TRACE(c.limits.front());
        ProcessResult r = Game(args);
        ASSERT_TRUE(r.Exited(0)) << r.err;
        // The opening bracket anchors the number, so 30 frames can't be matched by the tail of
        // 130.
        EXPECT_NE(r.err.find("(" + std::to_string(c.frames) + " frames)"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "standard output carries only snapshots";
        // Each case starts from a fresh store, not from where the one before it stopped.
        fs::remove_all(dataDir);
    }
}

TEST_F(AutoplayRunTest, WrongCommandLinesSayWhyAndTouchNoStore) {
    // A real script, so the run is refused for combining it with --autoplay and not for a file
    // that can't be found.
    const std::string script = WriteScript("wait 1\n").string();
    struct Case {
        std::vector<std::string> args;
        std::string named; // stderr must mention this
    };
    const Case cases[] = {
        {{"--autoplay", "--until-wave", "0"}, "--until-wave needs a whole number of waves from 1"},
        {{"--autoplay", "--until-wave", "-2"}, "'-2'"},
        {{"--autoplay", "--until-wave", "five"}, "'five'"},
        {{"--autoplay", "--until-wave", "1000001"}, "'1000001'"},
        {{"--autoplay", "--until-wave"}, "--until-wave needs a value"},
        {{"--autoplay", "--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--autoplay", "--seed", "-1"}, "'-1'"},
        {{"--autoplay", "--script", script}, "--autoplay plays by itself"},
        {{"--script", script, "--autoplay"}, "--autoplay plays by itself"},
        {{"--until-wave", "3"}, "--until-wave needs --autoplay"},
        {{"--autoplay", "--autoplay"}, "--autoplay is given twice"},
    };
    // Shared by two passes over the table, one with no store and one with an existing store. It
    // uses EXPECT throughout, so one failing case doesn't hide the others.
    const auto check = [&](const Case& c) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        ProcessResult r = Game(c.args);
        // Exit code 2 marks a refused command line, as distinct from the 0 of a finished run; the
        // signal is printed in case the process crashed instead.
        EXPECT_TRUE(r.Exited(2)) << "exit " << r.exitCode << " signal " << r.termSignal;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    };
    for (const Case& c : cases) {
        check(c);
        EXPECT_FALSE(fs::exists(dataDir)) << "no store is created";
    }

    SetPref("money", "int", "7");
    const auto before = Files(dataDir);
    // With nothing in the store, the comparison at the end would hold between two empty maps and
    // prove nothing.
    ASSERT_FALSE(before.empty());
    for (const Case& c : cases)
        check(c);
    // Compared once after the whole table, by file names and bytes, so a file that was added,
    // removed or changed by any of the runs fails here.
    EXPECT_EQ(Files(dataDir), before) << "an existing store is left as it was";
}

TEST_F(AutoplayRunTest, InAWindowItPlaysAsAPersonWouldWatchIt) {
    std::string why;
    platform::WindowOptions window;
    window.offscreen = true;
    // Opened in the test's own process just to find out whether a window with GL can be had; the
    // game under test opens its own.
    if (!platform::Window::Open(window, &why)) END_TEST_WITHOUT_GL(why);
    // SDL's offscreen driver: a real window and GL context that nothing shows.
    ProcessResult r = ProcessRunner::RunIslehold(
        {"--autoplay", "--frames", "120", "--data-dir", dataDir.string(), "--dump-state"}, "",
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    EXPECT_NE(r.err.find("(120 frames)"), std::string::npos) << r.err;
    const std::vector<json> snapshots = Snapshots<json>(r);
    ASSERT_EQ(snapshots.size(), 1u);
    const json& position = snapshots.back()["player"]["position"];
    // Indices 0 and 2 are x and z, so this is the distance from the origin over the ground, and a
    // change in height alone doesn't count as walking.
    EXPECT_GT(std::hypot(position[0].get<double>(), position[2].get<double>()), 0.5)
        << "the character left where it started: " << position;
}

TEST_F(AutoplayRunTest, HelpDescribesAutoplay) {
    ProcessResult r = ProcessRunner::RunIslehold({"--help"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    // Help goes to standard output, unlike the autoplay report, so the words are looked for in
    // out.
    for (const char* word : {"--autoplay", "--until-wave N", "standard error"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

} // namespace
