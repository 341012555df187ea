/*
 * Runs RunPrefsCommand in-process against real stores in a temporary directory and checks its
 * status, its two output streams and what the store holds afterwards. The fixture points
 * XDG_DATA_HOME into that directory, so a run without --data-dir stays inside it too. Seed writes
 * a known store before the command, and Contents reopens it as text after the command. Both let go
 * of the store before they return, since a store that is still open is refused to the next opener,
 * as the last test shows.
 */
#include "app/PrefsCommand.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::PrefStore;

namespace {

class PrefsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointer from getenv belongs to the environment and may go stale at the setenv below,
        // so the value is copied into a string first.
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldXdg = old;
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        platform::Log::SetEcho(false);
    }
    void TearDown() override {
        platform::Log::SetEcho(true);
        // Empty stands for a variable that was not set before, so it is removed again rather than
        // left pointing into the temporary root.
        if (oldXdg.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    }

    // The ASSERT here ends only Seed and not the test that called it. The store goes out of scope
    // at the end, which frees the directory for the command under test.
    void Seed(const fs::path& where) {
        std::string error;
        auto store = PrefStore::Open(where, &error);
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("wave", 5);
        store->SetString("island", "North Cove");
    }

    // What a fresh open of the store holds, one `KEY kind VALUE` line per key.
    std::string Contents(const fs::path& where) {
        std::string error;
        auto store = PrefStore::Open(where, &error);
        // An open error comes back as the text, so the comparison in the test fails and shows the
        // reason.
        if (!store) return "cannot open: " + error;
        std::ostringstream text;
        // The expected strings rely on List giving the keys in alphabetical order: e, island,
        // live, wave, z.
        for (const auto& e : store->List()) {
            if (e.kind == PrefStore::Kind::Int)
                text << e.key << " int " << e.intValue << "\n";
            else
                text << e.key << " string " << e.stringValue << "\n";
        }
        return text.str();
    }

    // Members are initialised in the order they are declared, so root has to come before dir,
    // which is built from it.
    testing_support::TempDir root{"prefscmd"};
    fs::path dir = root / "data";
    std::string oldXdg;
};

constexpr const char* SEEDED = "island string North Cove\nwave int 5\n";

TEST_F(PrefsCommandTest, ArgumentsGiveTheExpectedStatusOutputAndStore) {
    struct Case {
        std::vector<std::string> args; // "DIR" stands for the test's data directory
        // 0 is success, 1 a well-formed command that could not be carried out, such as get on an
        // absent key, and 2 a wrong command line.
        int status;
        std::string out;
        std::string errHas; // empty: err must be empty
        std::string after;  // the store's contents afterwards
    };
    const std::string plusNine = std::string(SEEDED) + "z int 9\n";
    // -2147483648 is the smallest 32-bit integer and is stored, while 2147483648 is one above the
    // largest and is refused. Setting an existing key with another kind replaces it. An empty
    // string is a valid value, but an empty key is not. In the cases with status 2 the seeded
    // store must come through unchanged.
    const std::vector<Case> cases = {
        {{"list", "--data-dir", "DIR"}, 0, SEEDED, "", SEEDED},
        {{"--data-dir", "DIR", "get", "wave"}, 0, "5\n", "", SEEDED},
        {{"get", "--data-dir", "DIR", "island"}, 0, "North Cove\n", "", SEEDED},
        {{"get", "nope", "--data-dir", "DIR"}, 1, "", "no key 'nope'", SEEDED},
        {{"set", "z", "int", "9", "--data-dir", "DIR"}, 0, "", "", plusNine},
        {{"set", "wave", "int", "-2147483648", "--data-dir", "DIR"},
         0,
         "",
         "",
         "island string North Cove\nwave int -2147483648\n"},
        {{"set", "wave", "string", "now text", "--data-dir", "DIR"},
         0,
         "",
         "",
         "island string North Cove\nwave string now text\n"},
        {{"set", "e", "string", "", "--data-dir", "DIR"}, 0, "", "", "e string \n" + std::string(SEEDED)},
        {{"delete-all", "--data-dir", "DIR"}, 0, "", "", ""},
        {{"set", "z", "int", "2147483648", "--data-dir", "DIR"}, 2, "", "not a 32-bit integer", SEEDED},
        {{"set", "z", "int", "12x", "--data-dir", "DIR"}, 2, "", "not a 32-bit integer", SEEDED},
        {{"set", "z", "int", " 5", "--data-dir", "DIR"}, 2, "", "not a 32-bit integer", SEEDED},
        {{"set", "z", "int", "", "--data-dir", "DIR"}, 2, "", "not a 32-bit integer", SEEDED},
        {{"set", "z", "float", "1.5", "--data-dir", "DIR"}, 2, "", "unknown kind 'float'", SEEDED},
        {{"set", "z", "int", "--data-dir", "DIR"}, 2, "", "missing arguments", SEEDED},
        {{"set", "", "int", "1", "--data-dir", "DIR"}, 2, "", "key is empty", SEEDED},
        {{"get", "--data-dir", "DIR"}, 2, "", "missing arguments", SEEDED},
        {{"list", "extra", "--data-dir", "DIR"}, 2, "", "extra arguments: 'extra'", SEEDED},
        {{"delete-all", "now", "--data-dir", "DIR"}, 2, "", "extra arguments", SEEDED},
        {{"frobnicate", "--data-dir", "DIR"}, 2, "", "unknown command 'frobnicate'", SEEDED},
        {{"--data-dir", "DIR"}, 2, "", "no command", SEEDED},
        {{"list", "--data-dir"}, 2, "", "--data-dir needs a directory", SEEDED},
        {{"list", "--data-dir", "DIR", "--data-dir", "DIR"}, 2, "", "given twice", SEEDED},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string line;
        // Brackets keep an empty argument visible in the trace: a set with an empty key starts
        // with [set] [] [int].
        for (const auto& a : c.args)
            line += "[" + a + "] ";
        SCOPED_TRACE(line);
        // Every case has a directory of its own, so what one command changes cannot reach the
        // next.
        fs::path where = root / ("case" + std::to_string(i));
        Seed(where);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "DIR") a = where.string();

        std::ostringstream out, err;
        EXPECT_EQ(RunPrefsCommand(args, out, err), c.status);
        EXPECT_EQ(out.str(), c.out);
        // Searching for an empty string succeeds in any text, so the cases without an error need
        // the exact comparison.
        if (c.errHas.empty()) {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
        }
        if (c.status == 2) {
            EXPECT_NE(err.str().find("usage:"), std::string::npos);
        }
        EXPECT_EQ(Contents(where), c.after);
    }
}

TEST_F(PrefsCommandTest, WithoutDataDirTheDefaultDirectoryIsUsed) {
    fs::path defaultDir = root / "xdg" / "islehold";
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand({"set", "coins", "int", "30"}, out, err), 0) << err.str();
    EXPECT_EQ(Contents(defaultDir), "coins int 30\n");
    EXPECT_EQ(RunPrefsCommand({"get", "coins"}, out, err), 0);
    // One stream serves both runs. The set prints nothing, so only the output of get is in it.
    EXPECT_EQ(out.str(), "30\n");
}

TEST_F(PrefsCommandTest, AStoreHeldByARunningGameIsRefused) {
    Seed(dir);
    std::string error;
    auto game = PrefStore::Open(dir, &error);
    ASSERT_NE(game, nullptr) << error;
    // Written by the holder after opening, this key must be in the final contents, next to a wave
    // that is still 5 because the set was refused.
    game->SetInt("live", 1);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list", "--data-dir", dir.string()}, {"set", "wave", "int", "0", "--data-dir", dir.string()}}) {
        std::ostringstream out, err;
        EXPECT_EQ(RunPrefsCommand(args, out, err), 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("another Islehold is using"), std::string::npos) << err.str();
    }
    // Contents opens the store itself and would be refused as well while this handle is open.
    game->Close();
    EXPECT_EQ(Contents(dir), "island string North Cove\nlive int 1\nwave int 5\n");
}

} // namespace
