// The crash checker (`scripts/crashtest --check BEFORE LOG AFTER`) against the store's real commit log
// and the game's own `prefs list`: it passes what the writer committed, and it catches a value lost, a
// delete undone, and a commit the kill caught half-landed.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class CrashCheckTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override {
        unsetenv("ISLEHOLD_PREFS_COMMIT_LOG");
        platform::Log::SetEcho(true);
    }

    fs::path Write(const std::string& name, const std::string& text) {
        const fs::path file = root / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    ProcessResult Check(const fs::path& before, const fs::path& log, const fs::path& after) {
        ProcessRunner runner("/bin/bash", {std::string(ISLEHOLD_SOURCE_DIR) + "/scripts/crashtest", "--check",
                                           before.string(), log.string(), after.string()});
        runner.Start();
        return runner.Wait();
    }
    // What `islehold prefs list` prints for the data directory now.
    fs::path List(const std::string& name) {
        const ProcessResult r = ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "list"});
        EXPECT_TRUE(r.Exited(0)) << r.err;
        return Write(name, r.out);
    }

    testing_support::TempDir root{"crashcheck"};
    fs::path dataDir = root / "data";
};

TEST_F(CrashCheckTest, WhatTheWriterCommittedPassesAndAChangeBehindItsBackIsCaught) {
    const fs::path before = List("before.txt");
    setenv("ISLEHOLD_PREFS_COMMIT_LOG", (root / "commits.log").c_str(), 1);
    {
        std::string error;
        auto store = platform::PrefStore::Open(dataDir, &error);
        ASSERT_TRUE(store) << error;
        store->SetInt("money", -40);
        store->SetString("stacker_items", "");
        store->SetString("left_gun", "two words, 100% \t tabbed");
        store->SetInt("gone", 1);
        store->Flush();
        store->DeleteKey("gone");
        store->SetString("Øl", "☕");
        store->Flush();
        ASSERT_TRUE(store->WaitUntilCommitted());
    }
    unsetenv("ISLEHOLD_PREFS_COMMIT_LOG");
    ProcessResult r = Check(before, root / "commits.log", List("after.txt"));
    EXPECT_TRUE(r.Exited(0)) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, 2), "0 ") << "no loss (the two flushes may have been committed as one)";

    // The same log against a store changed since: one value is not what was committed.
    ASSERT_TRUE(
        ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "set", "money", "int", "7"})
            .Exited(0));
    r = Check(before, root / "commits.log", List("changed.txt"));
    EXPECT_TRUE(r.Exited(1)) << r.out << r.err;
    EXPECT_EQ(r.out.substr(0, 2), "1 ");
    EXPECT_NE(r.err.find("money: committed int -40, on disk int 7"), std::string::npos) << r.err;
}

TEST_F(CrashCheckTest, LossesAndHalfLandedCommitsAreCounted) {
    const fs::path before = Write("before.txt", "money int 5\nsound int 1\n");
    // One commit done, a second caught between its try and its done.
    const fs::path log = Write("log", "try\t1\tset\tmoney\tint\t6\tdelete\tsound\n"
                                      "done\t1\tset\tmoney\tint\t6\tdelete\tsound\n"
                                      "try\t2\tset\tguns\tstring\ta%09b%20c\tset\tstack\tstring\t\n");
    struct Case {
        const char* what;
        const char* after;
        const char* result; // LOST COMMITS OPEN LANDED
    };
    const Case cases[] = {
        {"the open commit did not land", "money int 6\n", "0 1 1 0\n"},
        {"the open commit landed whole", "guns string a\tb c\nmoney int 6\nstack string \n", "0 1 1 1\n"},
        {"half of the open commit landed", "money int 6\nstack string \n", "1 1 1 0\n"},
        {"a committed value is lost", "money int 5\n", "1 1 1 0\n"},
        {"a committed delete is undone", "money int 6\nsound int 1\n", "1 1 1 0\n"},
        {"everything is lost", "", "1 1 1 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = Check(before, log, Write("after.txt", c.after));
        EXPECT_EQ(r.out, c.result) << r.err;
        EXPECT_TRUE(r.Exited(std::string(c.result).starts_with("0 ") ? 0 : 1)) << r.err;
    }
}

} // namespace
