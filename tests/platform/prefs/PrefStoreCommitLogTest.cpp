// The writer's commit log, as a crash checker reads it: replaying its "done" lines gives exactly what the
// file holds, whatever the keys and values look like, through deletes, wipes, coalesced flushes, a file
// written again in full and a failed commit retried. Nothing is logged unless asked for.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using platform::PrefStore;

namespace {

using Model = std::map<std::string, std::variant<int, std::string>>;

// Both sides of each comparison end up in this map form, so == settles them whatever order they
// were read in. The variant keeps the kind too: int 5 and string "5" under one key are unequal.
Model ToModel(const std::vector<PrefStore::Entry>& entries) {
    Model model;
    for (const auto& e : entries) {
        if (e.kind == PrefStore::Kind::Int)
            model[e.key] = e.intValue;
        else
            model[e.key] = e.stringValue;
    }
    return model;
}

// `changes` stays a flat run of verbs and operands, so a line "try 2 set money int 5", split at
// its tabs, holds {"set", "money", "int", "5"}. Replay finds the boundaries.
struct LogLine {
    std::string state; // try, done, failed
    long serial = 0;
    std::vector<std::string> changes; // decoded fields after the serial
};

// %XX back to the byte; a field with anything the writer would have encoded is a fault.
std::string Decode(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // Where char is signed, the bytes of "Ø" would be negative and count as control bytes in
        // the check below; unsigned, they pass as 0x80 and up.
        const auto byte = static_cast<unsigned char>(field[i]);
        EXPECT_FALSE(byte <= 0x20 || byte == 0x7f) << "a raw blank or control byte in '" << field << "'";
        // Decoded digits are skipped, so nothing is decoded twice: "%2541" gives "%" from "%25",
        // then "4" and "1", which is the text "%41" and not "A". A "%" with fewer than two
        // characters after it is kept as it stands.
        if (field[i] == '%' && i + 2 < field.size()) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A log that does not exist reads as no lines rather than as an error, so the tests check for
// lines or compare with a model that is not empty.
std::vector<LogLine> ReadLog(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<LogLine> lines;
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> fields;
        std::istringstream split(text);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // The failure is recorded without stopping, since gtest's fatal assertions cannot be used
        // in a function that returns a value. Skipping the line also keeps fields[1] below in
        // range.
        if (fields.size() < 2) {
            ADD_FAILURE() << "a line without a serial: " << text;
            continue;
        }
        LogLine line{fields[0], std::stol(fields[1]), {}};
        // Decoding comes after the split, so a tab inside a key, written as %09, cannot be taken
        // for a separator.
        for (size_t i = 2; i < fields.size(); ++i)
            line.changes.push_back(Decode(fields[i]));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Applies one line's changes to the model; false when they do not parse.
bool Replay(Model& model, const std::vector<std::string>& changes) {
    // Each verb advances i by its own length: 1 for delete-all, 2 for delete, 4 for set.
    // {"delete-all", "set", "after", "int", "2"} goes from 0 to 1 to 5 and ends. When a later verb
    // does not parse, the changes before it have already been applied.
    for (size_t i = 0; i < changes.size();) {
        const std::string& verb = changes[i];
        if (verb == "delete-all") {
            model.clear();
            i += 1;
        } else if (verb == "delete" && i + 1 < changes.size()) {
            model.erase(changes[i + 1]);
            i += 2;
        } else if (verb == "set" && i + 3 < changes.size() && changes[i + 2] == "int") {
            model[changes[i + 1]] = std::stoi(changes[i + 3]);
            i += 4;
        } else if (verb == "set" && i + 3 < changes.size() && changes[i + 2] == "string") {
            model[changes[i + 1]] = changes[i + 3];
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

// What the "done" lines say the file holds; every done follows its own try with the same changes.
Model Committed(const std::vector<LogLine>& lines) {
    Model model;
    // Points into `lines`, which does not change during the loop, and is null between commits.
    const LogLine* open = nullptr;
    long last = 0;
    for (const LogLine& line : lines) {
        EXPECT_TRUE(line.state == "try" || line.state == "done" || line.state == "failed") << line.state;
        if (line.state == "try") {
            EXPECT_EQ(open, nullptr) << "one commit at a time";
            // Serials must rise but may skip numbers; starting from 0, the first has to be at
            // least 1.
            EXPECT_GT(line.serial, last);
            last = line.serial;
            open = &line;
            continue;
        }
        EXPECT_TRUE(open && open->serial == line.serial) << line.state << " " << line.serial;
        // A "failed" line closes its try and leaves the model alone, so those changes count once a
        // later "done" names them.
        if (line.state == "done") {
            EXPECT_TRUE(open && open->changes == line.changes);
            EXPECT_TRUE(Replay(model, line.changes)) << "commit " << line.serial;
        }
        open = nullptr;
    }
    EXPECT_EQ(open, nullptr) << "a commit was tried and never finished";
    return model;
}

class PrefStoreCommitLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        // The relative name is looked for in the store's own directory, which is where LogFile()
        // points.
        setenv("ISLEHOLD_PREFS_COMMIT_LOG", "commits.log", 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a setting left behind would reach tests
        // that run after this one.
        unsetenv("ISLEHOLD_PREFS_COMMIT_LOG");
        platform::Log::SetEcho(true);
    }

    std::unique_ptr<PrefStore> OpenStore() {
        std::string error;
        auto store = PrefStore::Open(dir, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }
    // Reads through a second store on the same directory, so the tests call it after the block
    // that owns the writing store has ended.
    Model OnDisk() {
        auto store = OpenStore();
        return store ? ToModel(store->List()) : Model{};
    }

    fs::path File() const { return dir / "prefs.sqlite"; }
    fs::path LogFile() const { return dir / "commits.log"; }

    testing_support::TempDir root{"commitlog"};
    // Declared after `root` because members are initialised in order and this one is built from
    // it.
    fs::path dir = root / "data";
};

TEST_F(PrefStoreCommitLogTest, ReplayingTheDoneLinesGivesWhatTheFileHolds) {
    // Tab and newline are the log's own separators and "%" is its escape sign, so these must come
    // through encoded. The empty string is tried as a value, under the key "empty".
    const std::string awkward[] = {"",     "two words", "tab\there", "line\nbreak",
                                   "100%", "%41",       "Øl ☕",      "a=b;c"};
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("money", 5);
        store->SetString("stacker_items", "0,1");
        store->Flush();
        ASSERT_TRUE(store->WaitUntilCommitted());
        for (size_t i = 0; i < std::size(awkward); ++i) {
            store->SetString(awkward[i].empty() ? "empty" : awkward[i], awkward[i]);
            store->SetInt("n" + std::to_string(i), -static_cast<int>(i) * 1000);
        }
        // "money" was committed by the flush waited for above, so this delete cannot merge with
        // the set that made it.
        store->DeleteKey("money");
        store->Flush();
        // Flushes that pile up while the writer is busy are committed together.
        for (int i = 0; i < 300; ++i) {
            // The wipe comes before wave 150, and the 150 waves after it write all seven keys
            // again: wave0 to wave5 end at 294 to 299, wave6 at 293.
            if (i == 150) store->DeleteAll();
            store->SetInt("wave" + std::to_string(i % 7), i);
            store->Flush();
        }
        store->SetString("last", "");
        store->Flush();
        ASSERT_TRUE(store->WaitUntilCommitted());
    }
    const std::vector<LogLine> lines = ReadLog(LogFile());
    // How many commits the flushes become depends on the writer's pace; the two waited for are there.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(Committed(lines), OnDisk());
    EXPECT_EQ(Committed(lines).size(), 8u) << "seven waves and the last key";
}

TEST_F(PrefStoreCommitLogTest, AFileWrittenAgainInFullLogsTheWipeAndACommitThatFailedIsLoggedWhenItSucceeds) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("before", 1);
        store->Flush();
        ASSERT_TRUE(store->WaitUntilCommitted());
        // Removed under the game: the next commit writes every value again, so it starts with a wipe.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(File().string() + suffix);
        store->SetInt("after", 2);
        store->Flush();
        ASSERT_TRUE(store->WaitUntilCommitted());

        const std::vector<LogLine> rewritten = ReadLog(LogFile());
        ASSERT_FALSE(rewritten.empty());
        // "before" was not set again, yet it is named because the new file needs it. The wipe has
        // to come first, or replaying the line would erase the values it sets.
        EXPECT_EQ(rewritten.back().changes, (std::vector<std::string>{"delete-all", "set", "after", "int",
                                                                      "2", "set", "before", "int", "1"}));

        // A directory in the file's place: the commit fails until it goes.
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(File().string() + suffix);
        fs::create_directory(File());
        store->SetInt("pending", 3);
        store->Flush();
        EXPECT_FALSE(store->WaitUntilCommitted());
        fs::remove(File());
        // "pending" is not set again here, so finding it in the last line shows that the store
        // held on to it after the failure.
        store->SetInt("later", 4);
        store->Flush();
        EXPECT_TRUE(store->WaitUntilCommitted());
    }
    const std::vector<LogLine> lines = ReadLog(LogFile());
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string>& retried = lines.back().changes;
    EXPECT_NE(std::find(retried.begin(), retried.end(), "pending"), retried.end())
        << "the failed change is named by the commit that finally wrote it";
    EXPECT_EQ(Committed(lines), OnDisk());
    EXPECT_EQ(OnDisk(), (Model{{"after", 2}, {"before", 1}, {"later", 4}, {"pending", 3}}));
}

TEST_F(PrefStoreCommitLogTest, NothingIsLoggedUnlessAskedAndAnAbsolutePathIsTakenAsItStands) {
    const fs::path elsewhere = root / "elsewhere.log";
    // The casts give the list one element type, which a bare nullptr beside string literals would
    // not. "absolute" comes last because each round removes `elsewhere`, and the check after the
    // loop reads the log that round leaves.
    for (const char* setting :
         {static_cast<const char*>(""), static_cast<const char*>(nullptr), "absolute"}) {
        SCOPED_TRACE(setting ? setting : "unset");
        fs::remove_all(dir);
        fs::remove(elsewhere);
        if (!setting)
            unsetenv("ISLEHOLD_PREFS_COMMIT_LOG");
        else
            setenv("ISLEHOLD_PREFS_COMMIT_LOG", *setting ? elsewhere.c_str() : "", 1);
        {
            auto store = OpenStore();
            ASSERT_TRUE(store);
            store->SetInt("money", 5);
            store->Flush();
            ASSERT_TRUE(store->WaitUntilCommitted());
        }
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(std::count(files.begin(), files.end(), "commits.log"), 0);
        // True for "absolute" alone: null stops at the first test and "" at the second, so both
        // expect no file.
        EXPECT_EQ(fs::exists(elsewhere), setting && *setting);
    }
    EXPECT_EQ(Committed(ReadLog(elsewhere)), (Model{{"money", 5}}));
}

} // namespace
