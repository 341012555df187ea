// Runs the built `islehold` as a player or a tool would: command lines, scripts, saves on disk.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/IsleholdRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json; // keeps the key order as printed

namespace {

// Runs the built program as a child process and judges it by exit status, standard output,
// standard error and what it leaves on disk. State passes from one run to the next only through
// dataDir, so a test seeds it with SetPref before a run and looks into it, or runs the game again,
// afterwards. Snapshots turns the printed state lines into JSON that keeps the printed key order.
// Status 0 stands for a normal end, 1 for a save that cannot be used and 2 for a wrong command
// line or script. Some tests need dataDir not to exist yet, so nothing may be saved there before
// their run.
class IsleholdRunTest : public testing_support::IsleholdRunFixture {
protected:
    // Fixes the fixture's template to the ordered JSON type. Plain nlohmann::json sorts its keys
    // while parsing, which would make the checks on printed order meaningless.
    static std::vector<json> Snapshots(const ProcessResult& r) {
        return IsleholdRunFixture::Snapshots<json>(r);
    }

    // Iteration follows insertion order here, so the result is the order in which the keys were
    // printed: {"b":1,"a":2} gives b, a.
    static std::vector<std::string> Keys(const json& object) {
        std::vector<std::string> keys;
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
};

// --- the command line ---------------------------------------------------------------------------------

TEST_F(IsleholdRunTest, WrongCommandLinesSayWhatIsWrongAndStartNothing) {
    const std::string missing = (root / "no-such-script.txt").string();
    const std::string directory = root.Path().string();
    const std::string huge = (root / "huge-script.txt").string();
    // The temporary stream creates the file and closes it within this statement. resize_file needs
    // a file that already exists.
    std::ofstream{huge}; // sparse: a byte over the limit costs no disk
    // 16u << 20 is 16 * 1048576 = 16777216, so one more byte is the smallest size that must be
    // refused.
    fs::resize_file(huge, (16u << 20) + 1);
    struct Case {
        std::vector<std::string> args;
        std::string named; // stderr must mention this
    };
    // Several rows sit just past a limit. 4294967296 is 2^32, one more than an unsigned 32-bit
    // seed can hold. 31536001 is 365 * 86400 seconds plus one, and 1892160001 is that same year at
    // 60 frames a second plus one. The last two rows expect control bytes to be printed as escapes
    // and a very long value to be cut short with its full size given: 5000 digits and one letter
    // make 5001 bytes.
    const Case cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"sideways"}, "unexpected argument 'sideways'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "--dump-state"}, "--frames needs a value"},
        {{"--frames", "ten"}, "'ten'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--frames", "2.5"}, "'2.5'"},
        {{"--seconds", "-1"}, "'-1'"},
        {{"--seconds", "nan"}, "'nan'"},
        {{"--seconds", "1s"}, "'1s'"},
        {{"--seed", "4294967296"}, "'4294967296'"},
        {{"--seed", "-1"}, "'-1'"},
        {{"--platform", "windows"}, "desktop, android or ios"},
        {{"--platform"}, "--platform needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
        {{"--frames", "5", "--seconds", "1"}, "either --frames or --seconds"},
        {{"--script", missing}, missing},
        {{"--script", directory}, "is a directory"},
        {{"--seconds", "31536001"}, "more than a year"},
        {{"--frames", "1892160001"}, "more than a year"},
        {{"--script", huge}, "more than the 16777216"},
        {{"--fly\x1b[2J"}, "'--fly\\x1b[2J'"},
        {{"--frames", std::string(5000, '9') + "x"}, "... (5001 bytes)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The directory goes in front, not at the end: a row such as {"--frames"} must keep its
        // option last, or the option would take the next word for its value. It also makes a game
        // that starts by mistake create dataDir, which is what the last check looks for.
        args.insert(args.begin(), {"--data-dir", dataDir.string()});
        // This row tests --data-dir itself, so it runs with its own arguments alone; with the
        // inserted pair the option would be there twice.
        if (c.args.size() >= 2 && c.args[0] == "--data-dir") args = c.args;
        ProcessResult r = ProcessRunner::RunIslehold(args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        EXPECT_TRUE(r.Exited(2)) << "exit " << r.exitCode << " signal " << r.termSignal;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // All rows share dataDir, so once one row lets the game start, this check fails for the
        // rows after it too. The first failure is the one to look at.
        EXPECT_FALSE(fs::exists(dataDir)) << "the game started although the command line was wrong";
    }
}

// The words include the default run length, "600 frames", so changing that default means changing
// the help text, this list and the first row of RunLengthFollowsTheOptions together.
TEST_F(IsleholdRunTest, HelpDescribesTheOptionsAndTheDefaultRun) {
    ProcessResult r = ProcessRunner::RunIslehold({"--help"});
    EXPECT_TRUE(r.Exited(0)) << r.err;
    for (const char* word : {"--headless", "--frames", "--seconds", "--script", "--data-dir", "--seed",
                             "--platform", "--dump-state", "600 frames", "wait SECONDS", "restart", "prefs"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(IsleholdRunTest, PrefsSubcommandWorksOnTheGamesDataDirectory) {
    SetPref("wave", "int", "4");
    ProcessResult r = ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "get", "wave"});
    EXPECT_TRUE(r.Exited(0)) << r.err;
    EXPECT_NE(r.out.find("4"), std::string::npos) << r.out;
    // With neither a directory nor a key, the subcommand ends with the same status 2 as a wrong
    // game command line.
    EXPECT_TRUE(ProcessRunner::RunIslehold({"prefs", "get"}).Exited(2));
}

// --- run length ---------------------------------------------------------------------------------------

TEST_F(IsleholdRunTest, RunLengthFollowsTheOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string script; // empty: no --script
        int64_t frame;      // frame count at the final snapshot
    };
    // Seconds count as 60 frames each, so 0.5 gives 30. In the script rows "frames 3" and "wait
    // 0.1" add up to 3 + 6 = 9, and --frames 4 after a script of 2 gives 6. In the last row quit
    // drops both the script's 9 frames and the option's 4, which leaves 2.
    const Case cases[] = {
        {{}, "", 600}, // nothing asked: the default 10 s
        {{"--frames", "7"}, "", 7},
        {{"--frames", "0"}, "", 0},
        {{"--seconds", "0.5"}, "", 30},
        {{"--seconds", "1"}, "", 60},
        {{}, "frames 3\nwait 0.1\n", 9},                      // a script alone sets the length
        {{"--frames", "4"}, "frames 2\n", 6},                 // the frames come after the script
        {{"--frames", "4"}, "frames 2\nquit\nframes 9\n", 2}, // quit ends everything
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--dump-state");
        if (!c.script.empty()) {
            args.push_back("--script");
            args.push_back(WriteScript(c.script).string());
        }
        ProcessResult r = Game(args);
        SCOPED_TRACE(c.script + " frames " + std::to_string(c.frame));
        ASSERT_TRUE(r.Exited(0)) << r.err;
        std::vector<json> lines = Snapshots(r);
        // No script in the table has a dump command, so the one line is the snapshot that
        // --dump-state prints at the end. The assertion also guards the lines[0] reads below.
        ASSERT_EQ(lines.size(), 1u) << r.out;
        EXPECT_EQ(lines[0]["frame"], c.frame);
        EXPECT_NEAR(lines[0]["time"].get<double>(), c.frame / 60.0, 1e-4);
    }
}

// Another program holding SQLite's lock on the save must not cost the player their progress.
TEST_F(IsleholdRunTest, ASaveLockedByAnotherProgramIsLeftAsItIsAndTheRunStopsWithStatus1) {
    // A separate process saves the money first, so the lock below is taken on a real database with
    // something to lose.
    ASSERT_TRUE(
        ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "set", "money", "int", "7"})
            .Exited(0));
    const fs::path file = dataDir / "prefs.sqlite";
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. For a database in WAL
    // mode that alone would still let readers in; the exclusive locking mode shuts them out as
    // well.
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    ProcessResult r = Game({"--frames", "1"});
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode SQLite keeps the file lock after the transaction ends, so the
    // rollback is not enough. The connection has to be closed before the prefs command below can
    // read the file.
    sqlite3_close(holder);
    EXPECT_TRUE(r.Exited(1)) << r.err;
    EXPECT_NE(r.err.find("left untouched"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("close it"), std::string::npos) << r.err;
    // A file with "damaged" in its name would mean that the game took a locked save for a broken
    // one and moved it aside, as it does in ADamagedSaveIsSetAsideAndTheGameGoesOn.
    for (const auto& entry : fs::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
    r = ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "get", "money"});
    EXPECT_TRUE(r.Exited(0)) << r.err;
    EXPECT_EQ(r.out, "7\n");
}

TEST_F(IsleholdRunTest, DefaultDataDirectoryIsUnderXdgDataHome) {
    const fs::path xdg = root / "xdg";
    // No --data-dir is given, so the place has to come from the environment. Pointing
    // XDG_DATA_HOME below root keeps the run out of the home directory of whoever runs the tests.
    ProcessResult r =
        ProcessRunner::RunIslehold({"--headless", "--frames", "1"}, "", {"XDG_DATA_HOME=" + xdg.string()});
    EXPECT_TRUE(r.Exited(0)) << r.err;
    EXPECT_TRUE(fs::exists(xdg / "islehold" / "prefs.sqlite"));
}

// --- scripts ------------------------------------------------------------------------------------------

TEST_F(IsleholdRunTest, BadScriptLinesAreReportedWithTheirLineBeforeAnythingRuns) {
    struct Case {
        std::string script;
        int line;
        std::string named;
    };
    std::string longScript;
    for (int i = 0; i < 39; ++i)
        longScript += "dump\n";
    longScript += "wiat 1\n";
    // Line numbers count blank and comment lines too: "restart now" is the fourth line of its
    // script although it is only the second command. Commands are case-sensitive, so DUMP is
    // unknown.
    const Case cases[] = {
        {"dump\njump 3\n", 2, "unknown command 'jump'"},
        {"dump\nwait\n", 2, "missing SECONDS"},
        {"wait -1\n", 1, "'-1'"},
        {"wait soon\n", 1, "'soon'"},
        {"wait inf\n", 1, "'inf'"},
        {"wait 1 2\n", 1, "extra words: '2'"},
        {"frames 1.5\n", 1, "'1.5'"},
        {"frames -2\n", 1, "'-2'"},
        {"dump\n\n# fine\nrestart now\n", 4, "extra words: 'now'"},
        {"quit please\n", 1, "extra words"},
        {"DUMP\n", 1, "unknown command 'DUMP'"},
        {longScript, 40, "unknown command 'wiat'"},
        {"wait \x07\x1b]0;title\x07\n", 1, "'\\x07\\x1b]0;title\\x07'"},
        {"dump " + std::string(100000, 'w') + "\n", 1, "... (100000 bytes)"},
    };
    for (const Case& c : cases) {
        const fs::path file = WriteScript(c.script);
        ProcessResult r = Game({"--script", file.string(), "--dump-state"});
        SCOPED_TRACE(c.named);
        EXPECT_TRUE(r.Exited(2)) << r.err;
        const std::string where = file.string() + ":" + std::to_string(c.line) + ": ";
        EXPECT_NE(r.err.find(where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "lines before the bad one were played";
        EXPECT_FALSE(fs::exists(dataDir)) << "the game started although the script was wrong";
    }
}

TEST_F(IsleholdRunTest, ScriptsIgnoreCommentsBlankLinesAndWindowsLineEnds) {
    // Covers a line of only blanks, a tab before a command, \r\n ends, a comment glued to a number
    // and a last line without a newline. The dumps come at frame 3 and, as 0.05 s is 3 frames, at
    // frame 6.
    ProcessResult r =
        Play("# warm up\n\n   \t\nframes 3   # three\r\n\tdump\r\nwait 0.05#then a little\ndump");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["frame"], 6);
}

TEST_F(IsleholdRunTest, SnapshotHasEveryFieldInOrderWithItsType) {
    // A run without a finished tutorial wipes the saves, which would leave the prefs section below
    // empty.
    SetPref("tutorial", "int", "1");
    // The quotes in the value check that strings are escaped in the output and come back
    // unchanged.
    SetPref("island", "string", "North \"Cove\"");
    ProcessResult r = Play("frames 2\ndump\n", {"--platform", "android", "--seed", "7"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const json& s = lines[0];

    // The core fields lead, in this order; fields added by other systems follow them.
    const std::vector<std::string> order = {"frame", "time",  "scene", "platform",
                                            "money", "level", "prefs", "components"};
    std::vector<std::string> keys = Keys(s);
    // Has to come before the resize, which would otherwise pad a short list with empty strings
    // instead of cutting a long one.
    ASSERT_GE(keys.size(), order.size());
    keys.resize(order.size());
    EXPECT_EQ(keys, order);

    EXPECT_EQ(s["frame"], 2);
    EXPECT_TRUE(s["time"].is_number_float());
    EXPECT_EQ(s["scene"], "Island");
    EXPECT_EQ(s["platform"], "android");
    EXPECT_TRUE(s["money"].is_number_integer()) << s["money"];
    EXPECT_TRUE(s["level"].is_number_integer()) << s["level"];

    // The double braces build the object {"int": 1}: the library reads a list of pairs that start
    // with a string as an object. Each saved value is shown under the name of its type.
    EXPECT_EQ(s["prefs"]["tutorial"], json({{"int", 1}}));
    EXPECT_EQ(s["prefs"]["island"], json({{"string", "North \"Cove\""}}));
    // An exact match, so it also shows that the game added no prefs of its own during these two
    // frames. The keys were saved in the other order, tutorial first.
    EXPECT_EQ(Keys(s["prefs"]), (std::vector<std::string>{"island", "tutorial"})) << "sorted by key";

    ASSERT_TRUE(s["components"].is_object());
    EXPECT_EQ(s["components"]["GameManager"], 1);
    EXPECT_EQ(s["components"]["DataManager"], 1);
    std::vector<std::string> names = Keys(s["components"]);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (auto it = s["components"].begin(); it != s["components"].end(); ++it) {
        EXPECT_EQ(it.key().find("::"), std::string::npos) << it.key();
        EXPECT_NE(it.key(), "Transform") << "engine classes are not counted";
        EXPECT_TRUE(it.value().is_number_integer() && it.value().get<int>() > 0) << it.key();
    }
}

TEST_F(IsleholdRunTest, PlatformDefaultsToDesktop) {
    ProcessResult r = Game({"--frames", "1", "--dump-state"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["platform"], "desktop");
}

TEST_F(IsleholdRunTest, SameSeedSameSnapshot) {
    ProcessResult a = Play("frames 30\ndump\n", {"--seed", "99"});
    // This run starts on the directory the first one left behind, so equal output also requires
    // that the first run saved nothing that shows in the second.
    ProcessResult b = Play("frames 30\ndump\n", {"--seed", "99"});
    ASSERT_TRUE(a.Exited(0)) << a.err;
    EXPECT_EQ(a.out, b.out);
}

// --- saves --------------------------------------------------------------------------------------------

TEST_F(IsleholdRunTest, MoneySavedBeforeTheRunIsWhatTheGameHasAndStaysSaved) {
    SetPref("tutorial", "int", "1");
    SetPref("money", "int", "250");
    // The first pass shows that the game reads the saved amount, the second that ending a run does
    // not lose or change it.
    for (int run = 0; run < 2; ++run) {
        ProcessResult r = Game({"--frames", "5", "--dump-state"});
        ASSERT_TRUE(r.Exited(0)) << r.err;
        std::vector<json> lines = Snapshots(r);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["money"], 250) << "run " << run;
        EXPECT_EQ(lines[0]["prefs"]["money"], json({{"int", 250}})) << "run " << run;
    }
}

TEST_F(IsleholdRunTest, AnUnfinishedTutorialWipesTheSavesForTheNextRun) {
    // The tutorial pref is left unset on purpose; that is what makes the game wipe the saves.
    SetPref("money", "int", "90");
    ProcessResult first = Game({"--frames", "2", "--dump-state"});
    ASSERT_TRUE(first.Exited(0)) << first.err;
    EXPECT_EQ(Snapshots(first).at(0)["money"], 90) << "this run keeps what it read";
    // The store is already empty in this snapshot while the money in memory is still 90, so the
    // two fields disagree within one run.
    EXPECT_EQ(Snapshots(first).at(0)["prefs"], json::object());

    ProcessResult second = Game({"--frames", "2", "--dump-state"});
    ASSERT_TRUE(second.Exited(0)) << second.err;
    EXPECT_EQ(Snapshots(second).at(0)["money"], 0) << "the wipe was not committed to disk";
}

TEST_F(IsleholdRunTest, ASecondGameOnTheSameDataDirectoryIsRefused) {
    std::string error;
    // The test process itself plays the first game by holding the store open, so no second child
    // has to be kept running.
    std::unique_ptr<platform::PrefStore> held = platform::PrefStore::Open(dataDir, &error);
    ASSERT_NE(held, nullptr) << error;
    held->SetInt("money", 5);
    // Written out before the other game starts, so that there is a saved amount it could spoil.
    held->Flush();

    ProcessResult refused = Game({"--frames", "1", "--dump-state"});
    // Status 1, not 2: the command line is right, but the directory is taken.
    EXPECT_TRUE(refused.Exited(1)) << refused.err;
    EXPECT_NE(refused.err.find("another Islehold is using"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");

    // The directory has to be let go here, because both SetPref and the next game open it from
    // other processes.
    held->Close();
    held.reset();
    SetPref("tutorial", "int", "1");
    ProcessResult after = Game({"--frames", "1", "--dump-state"});
    ASSERT_TRUE(after.Exited(0)) << after.err;
    EXPECT_EQ(Snapshots(after).at(0)["money"], 5) << "the refused run must not have touched the saves";
}

TEST_F(IsleholdRunTest, ADamagedSaveIsSetAsideAndTheGameGoesOn) {
    // No game has run yet, so the directory has to be made by hand before a file can be put in it.
    fs::create_directories(dataDir);
    // An SQLite database starts with a fixed header text, so a file of one repeated byte cannot
    // pass for one.
    const std::string garbage(4096, '\x5a');
    std::ofstream(dataDir / "prefs.sqlite", std::ios::binary) << garbage;

    ProcessResult r = Game({"--frames", "3", "--dump-state"});
    ASSERT_TRUE(r.Exited(0)) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["scene"], "Island");

    int asideCount = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        // Skips the fresh prefs.sqlite and any other file next to it; only the copy set aside has
        // this prefix.
        if (!name.starts_with("prefs.sqlite.damaged-")) continue;
        ++asideCount;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the compiler from reading this line
        // as a function declaration.
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, garbage) << "the damaged file was not kept as it was";
    }
    EXPECT_EQ(asideCount, 1);
    // The store that replaced the damaged one must itself open without trouble.
    EXPECT_TRUE(ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "list"}).Exited(0));
}

// --- restart and stopping -----------------------------------------------------------------------------

TEST_F(IsleholdRunTest, RestartReloadsTheSceneAndKeepsMoney) {
    SetPref("tutorial", "int", "1");
    SetPref("money", "int", "120");
    ProcessResult r = Play("frames 1\ndump\nrestart\ndump\nframes 10\nrestart\ndump\n");
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::vector<json> lines = Snapshots(r);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const json& before = lines[0];
    EXPECT_EQ(lines[1]["frame"], before["frame"].get<int>() + 1) << "the reload is the next frame";
    // A restart takes one frame. The first dump is at frame 1, the first restart ends at 2, and
    // ten frames and another restart lead to 13, which is 1 + 12.
    EXPECT_EQ(lines[2]["frame"], before["frame"].get<int>() + 12);
    for (const json& after : {lines[1], lines[2]}) {
        EXPECT_EQ(after["scene"], "Island");
        EXPECT_EQ(after["money"], 120);
        // Compares the whole table of counts, so a manager that was doubled or lost in a reload
        // shows up whatever its name.
        EXPECT_EQ(after["components"], before["components"])
            << "a reload must rebuild exactly one scene and keep one of each manager";
    }
}

TEST_F(IsleholdRunTest, TerminationStopsAtTheNextFrameAndEndsNormally) {
    SetPref("tutorial", "int", "1");
    // The run is far too long to finish by itself, so only the signal can end it. The leading dump
    // prints the line that the test waits for.
    const fs::path script = WriteScript("dump\nframes 1000000000\n");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // RunIslehold returns only when the game has ended, so the runner is used directly here:
        // the signal has to be sent while the game is still playing.
        ProcessRunner game(ProcessRunner::IsleholdPath(), {"--headless", "--data-dir", dataDir.string(),
                                                           "--script", script.string(), "--dump-state"});
        ASSERT_TRUE(game.Start()) << game.ErrSoFar();
        // The first snapshot means the game is running its frames.
        ASSERT_TRUE(game.WaitForOutput("\n")) << game.ErrSoFar();
        game.Signal(signal);
        ProcessResult r = game.Wait();
        EXPECT_TRUE(r.Exited(0)) << "exit " << r.exitCode << " signal " << r.termSignal << "\n" << r.err;
        std::vector<json> lines = Snapshots(r);
        // One snapshot comes from the script's dump and one from --dump-state, which a game killed
        // outright would never print.
        ASSERT_EQ(lines.size(), 2u) << "the final --dump-state snapshot is missing";
        EXPECT_LT(lines[1]["frame"].get<int64_t>(), 1000000000);
        EXPECT_EQ(lines[1]["prefs"]["tutorial"], json({{"int", 1}}));
    }
    // After both stops the store must still open, so neither signal left it locked or broken.
    EXPECT_TRUE(ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "list"}).Exited(0));
}

} // namespace
