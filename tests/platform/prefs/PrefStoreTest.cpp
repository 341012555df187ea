/*
 * Exercises the preference store through its public calls and then checks what reached the disk.
 * Most tests write through one store, end it by a close, its destructor or a killed process, and
 * open another on the same directory to compare the contents with an expected map. Others put
 * garbage, a stray log or a directory where the database belongs, and look at the files and log
 * lines that result. A directory admits one open store at a time, so a store has to be closed or
 * destroyed before the next one opens.
 */
#include "platform/prefs/PrefStore.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PrefStore;

namespace {

using Model = std::map<std::string, std::variant<int, std::string>>;

// Gives the exact bytes, zeros included, and an empty string when the file cannot be opened.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are in place when the call returns.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Keeps the kind along with the value, so a comparison of two models tells the int 5 from the
// string "5".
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

// Files in dir whose name starts with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    // Directory order is unspecified. Sorting also puts a name before the same name with a suffix,
    // so a database that was set aside comes ahead of its -wal and -shm, and callers can take the
    // first entry as the database.
    std::sort(found.begin(), found.end());
    return found;
}

// Runs body in a child process and returns its exit status; the child never returns into the test.
int RunInChild(const std::function<int()>& body) {
    // The child ends through _exit, so it runs none of the runner's exit handlers. Death by a
    // signal is returned as 100 plus its number and so is not mistaken for success.
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }

    // Returns null after recording the failure, so callers still assert on the result before they
    // use it.
    std::unique_ptr<PrefStore> OpenStore() {
        std::string error;
        auto store = PrefStore::Open(dir, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    fs::path File() const { return dir / "prefs.sqlite"; }

    testing_support::TempDir root{"prefs"};
    // Depends on root being initialised first, so the order of these two members matters. The
    // folder does not exist until a store is opened on it.
    fs::path dir = root / "data";
};

TEST_F(PrefStoreTest, ReadsReturnDefaultsUntilWrittenAndFollowEveryWrite) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("wood", 7), 7);
    EXPECT_EQ(store->GetString("name", "none"), "none");
    EXPECT_FALSE(store->HasKey("wood"));

    store->SetInt("wood", 12);
    store->SetString("name", "Harbour");
    EXPECT_EQ(store->GetInt("wood", 7), 12);
    EXPECT_EQ(store->GetString("name"), "Harbour");

    store->SetInt("wood", -3); // overwrite
    store->SetString("wood2", "x");
    store->SetInt("name", 5); // a key may change kind
    EXPECT_EQ(store->GetInt("wood"), -3);
    EXPECT_EQ(store->GetInt("name"), 5);

    store->DeleteKey("wood2");
    // Deleting a key that was not there is allowed and changes nothing.
    store->DeleteKey("never-there");
    EXPECT_FALSE(store->HasKey("wood2"));

    // "wood" was written first but "name" is expected first: the list is ordered by key, not by
    // time of writing.
    std::vector<PrefStore::Entry> list = store->List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].key, "name");
    EXPECT_EQ(list[1].key, "wood");

    store->DeleteAll();
    EXPECT_TRUE(store->List().empty());
    EXPECT_EQ(store->GetInt("wood", 1), 1);
}

TEST_F(PrefStoreTest, WrongKindReadsAsDefaultAndWarnsOncePerKey) {
    auto store = PrefStore::OpenInMemory();
    store->SetString("coins", "lots");
    store->SetInt("title", 3);
    LogCapture log;

    EXPECT_EQ(store->GetInt("coins", 9), 9);
    EXPECT_EQ(store->GetInt("coins", 9), 9);
    // Two bad reads of the same key have happened by now, so a count of 1 shows that the repeat
    // stayed quiet.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "coins"));

    EXPECT_EQ(store->GetString("title", "dflt"), "dflt");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "title"));

    // The value itself is untouched by the bad read.
    EXPECT_EQ(store->GetString("coins"), "lots");
    EXPECT_TRUE(store->HasKey("coins"));
    // Still the two warnings from before: reading with the right kind and asking whether a key
    // exists add none.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(PrefStoreTest, AwkwardKeysAndValuesSurviveTheDisk) {
    // The quote and the question marks would break a statement built by joining text. The string
    // with a zero byte is given its length, sizeof minus the terminator, because a plain literal
    // would be cut at the zero.
    const Model written = {
        {"'; DROP TABLE prefs; --", std::string("?1 ?2 %s")},
        {"", 1},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"empty", std::string()},
        {"unicode \xC3\xA9\xE2\x9C\x93",
         std::string("line\nbreak and \0 nul", sizeof("line\nbreak and \0 nul") - 1)},
        {"zero", 0},
    };
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (const auto& [key, value] : written) {
            if (std::holds_alternative<int>(value))
                store->SetInt(key, std::get<int>(value));
            else
                store->SetString(key, std::get<std::string>(value));
        }
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // Compares the whole contents, so an extra key, a missing one or a changed kind fails as well
    // as a wrong value.
    EXPECT_EQ(ToModel(store->List()), written);
}

TEST_F(PrefStoreTest, FlushedValuesSurviveACrashInAnotherProcess) {
    // The child writes through many flushes, waits until they are on disk, then dies without closing.
    int status = RunInChild([&] {
        std::string error;
        auto store = PrefStore::Open(dir, &error);
        if (!store) return 1;
        store->SetInt("doomed", 1);
        store->Flush();
        for (int i = 0; i < 2000; ++i) {
            // A wipe in the middle of the run must keep its place: if it were applied late it
            // would take newer keys with it, and if it were lost "doomed" would survive.
            if (i == 1000) store->DeleteAll(); // "doomed" and every earlier key go
            store->SetInt("wave" + std::to_string(i % 10), i);
            store->Flush();
        }
        store->SetString("island", "north");
        store->Flush();
        if (!store->WaitUntilCommitted()) return 2;
        // Leaves without running the store's destructor, so what the parent finds was written by
        // the flushes alone and not by a closing commit.
        _exit(0);
    });
    ASSERT_EQ(status, 0);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    Model expected;
    // Ten keys are reused in turn, so the last ten passes decide their values: wave0 holds 1990
    // and wave9 holds 1999.
    for (int i = 1990; i < 2000; ++i)
        expected["wave" + std::to_string(i % 10)] = i;
    expected["island"] = std::string("north");
    EXPECT_EQ(ToModel(store->List()), expected);
}

TEST_F(PrefStoreTest, UnflushedValuesAreCommittedByANormalClose) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("gold", 40);
        store->Flush();
        // Written after the last flush; finding 41 instead of 40 after the reopen shows that
        // closing commits the remainder.
        store->SetInt("gold", 41);
        store->SetString("last", "bridge");
        store->Close();
    }
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("gold"), 41);
        store->DeleteKey("gold");
        // no Close: the destructor commits too
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(ToModel(store->List()), (Model{{"last", std::string("bridge")}}));
}

TEST_F(PrefStoreTest, ASecondGameOnTheSameDirectoryIsRefusedUntilTheFirstCloses) {
    // The second game is another process. It is forked before the first store starts its writer
    // thread and waits to be told to try: a fork while that thread holds an allocator's lock (the
    // sanitizers' allocator, for one) would leave the child waiting on it for ever.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With its own copy of the write end closed, the child reads end-of-file if the parent
        // goes away, and exits with 2 instead of waiting for ever.
        close(go[1]);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(2);
        std::string childError;
        _exit(PrefStore::Open(dir, &childError) == nullptr &&
                      childError.find("another Islehold") != std::string::npos
                  ? 0
                  : 1);
    }
    close(go[0]);

    auto first = OpenStore();
    ASSERT_TRUE(first);
    first->SetInt("owner", 1);
    first->Flush();

    std::string error;
    // Tried from the same process too, where a lock that merely tells processes apart would let a
    // second store in.
    EXPECT_EQ(PrefStore::Open(dir, &error), nullptr);
    EXPECT_NE(error.find("another Islehold is using"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;

    // The same from the other process, which is what a second game would be.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The object stays alive after this, so it is the close, not the destructor, that must free
    // the directory.
    first->Close();
    error.clear();
    auto second = PrefStore::Open(dir, &error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_EQ(second->GetInt("owner"), 1);
}

TEST_F(PrefStoreTest, ADirectoryThatCannotBeMadeIsReported) {
    WriteBytes(root / "file", "not a directory");
    // Three ways to fail: the path is a plain file, its parent is a plain file, or it is empty.
    const std::vector<fs::path> unusable = {root / "file", root / "file" / "sub", fs::path()};
    for (const auto& path : unusable) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_EQ(PrefStore::Open(path, &error), nullptr);
        EXPECT_FALSE(error.empty());
        // An empty string is found in any message, so looking for an empty path would prove
        // nothing.
        if (!path.empty()) {
            EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        }
    }
    EXPECT_EQ(ReadBytes(root / "file"), "not a directory");
}

// One way to spoil a store file. The function receives the database path in a new, empty folder.
struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

// Builds a real SQLite file with the given statements, which the damage cases then use as it is or
// overwrite in part.
void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(PrefStoreTest, AnUnreadableFileIsSetAsideIntactAndTheStoreStartsEmpty) {
    const std::vector<Damage> damages = {
        {"garbage bytes",
         [](const fs::path& file) {
             std::string bytes;
             // Gives a fixed byte pattern starting 7, 138, 13, so a failure can be repeated. As
             // 131 is odd, all 256 byte values appear before the pattern starts over.
             for (int i = 0; i < 8192; ++i)
                 bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
             WriteBytes(file, bytes);
             WriteBytes(file.string() + "-wal", "stale log");
         }},
        {"a header over garbage pages",
         [](const fs::path& file) {
             MakeDatabase(file,
                          "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                          "INSERT INTO prefs VALUES ('a', 0, 1);");
             std::string bytes = ReadBytes(file);
             // The first 100 bytes are SQLite's file header. Keeping them makes the file look like
             // a database until its pages are read.
             for (size_t i = 100; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(0xA5);
             WriteBytes(file, bytes);
         }},
        {"a table of another shape",
         [](const fs::path& file) { MakeDatabase(file, "CREATE TABLE prefs (name TEXT, number REAL);"); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        damage.make(File());
        const std::string bytes = ReadBytes(File());
        // Noted before the store is opened, since opening moves the old log away and may create a
        // new one.
        const bool hadWal = fs::exists(File().string() + "-wal");

        LogCapture log;
        {
            auto store = OpenStore();
            ASSERT_TRUE(store);
            EXPECT_TRUE(store->List().empty());
            store->SetInt("fresh", 1);
        }
        // SQLite may have made a -shm index next to a -wal; that moves along with the rest.
        std::vector<fs::path> aside = FilesStartingWith(dir, "prefs.sqlite.damaged-");
        ASSERT_GE(aside.size(), 1u);
        // With a log there are three files: the database, its -wal and its -shm. The cases without
        // one leave the database alone.
        EXPECT_EQ(aside.size(), hadWal ? 3u : 1u);
        EXPECT_EQ(ReadBytes(aside[0]), bytes);
        if (hadWal) {
            EXPECT_EQ(ReadBytes(aside[0].string() + "-wal"), "stale log");
        }
        // A new log may exist by now, but it must not be the old one, which could otherwise be
        // taken for part of the new store.
        EXPECT_FALSE(fs::exists(File().string() + "-wal") &&
                     ReadBytes(File().string() + "-wal") == "stale log");
        EXPECT_TRUE(log.Contains(LogLevel::Error, File().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Error, aside[0].string()));

        // Opens once more to show that the replacement store is a working file and is not set
        // aside in its turn.
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("fresh"), 1);
    }
}

// A kill while a damaged store was being set aside can leave its log behind alone.
TEST_F(PrefStoreTest, ALogWithoutItsDatabaseIsSetAsideNotPlayedIntoTheNewStore) {
    fs::create_directories(dir);
    WriteBytes(File().string() + "-wal", "stale log");
    LogCapture log;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->List().empty());
        store->SetInt("fresh", 1);
    }
    std::vector<fs::path> aside = FilesStartingWith(dir, "prefs.sqlite.damaged-");
    // There was no database to move, so exactly one file is expected: the log, with its suffix
    // kept.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].string().substr(aside[0].string().size() - 4), "-wal");
    EXPECT_EQ(ReadBytes(aside[0]), "stale log");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without the database"));
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("fresh"), 1);
}

TEST_F(PrefStoreTest, RepeatedDamageNeverOverwritesAnEarlierDamagedFile) {
    fs::create_directories(dir);
    for (int i = 0; i < 3; ++i) {
        // Overwrites the good file made in the previous round, so each pass damages the store
        // again with text that differs by its number.
        WriteBytes(File(), "garbage number " + std::to_string(i) + std::string(600, 'g'));
        auto store = OpenStore();
        ASSERT_TRUE(store);
    }
    std::vector<fs::path> aside = FilesStartingWith(dir, "prefs.sqlite.damaged-");
    ASSERT_EQ(aside.size(), 3u);
    // The first 16 characters, such as "garbage number 0", end with the number of the round. Three
    // different entries mean that no file set aside replaced another.
    std::set<std::string> contents;
    for (const auto& file : aside)
        contents.insert(ReadBytes(file).substr(0, 16));
    EXPECT_EQ(contents.size(), 3u);
}

TEST_F(PrefStoreTest, ThousandsOfFlushesKeepEveryLastValueInOrder) {
    Model model;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        for (int i = 0; i < 5000; ++i) {
            // 7 and 53 share no factor, so all 53 keys are visited and then rewritten many times;
            // i = 10, for example, gives 70 % 53 = 17, key k17.
            std::string key = "k" + std::to_string((i * 7) % 53);
            if (i % 3 == 0) {
                store->SetString(key, "s" + std::to_string(i));
                model[key] = "s" + std::to_string(i);
            } else {
                store->SetInt(key, i);
                model[key] = i;
            }
            // The deleted key is picked by another formula than the written one, so deletes
            // usually hit a key set in some earlier pass.
            if (i % 11 == 5) {
                std::string gone = "k" + std::to_string(i % 53);
                store->DeleteKey(gone);
                model.erase(gone);
            }
            // Happens four times, at i = 700, 1950, 3200 and 4450.
            if (i % 1250 == 700) { // a wipe followed at once by writes, in the same and the next batch
                store->DeleteAll();
                model.clear();
                store->SetInt("after-wipe", i);
                model["after-wipe"] = i;
            }
            store->Flush();
            // Waiting now and then mixes passes where the writer has caught up with long stretches
            // where flushes can pile up behind it.
            if (i % 997 == 0) {
                ASSERT_TRUE(store->WaitUntilCommitted());
            }
        }
        // Checks the values held in memory first; the same comparison after the reopen checks the
        // disk, so a failure shows which side went wrong.
        EXPECT_EQ(ToModel(store->List()), model);
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(ToModel(store->List()), model);
}

TEST_F(PrefStoreTest, DeleteAllIsOrderedWithTheWritesAroundIt) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Flush();
        store->DeleteAll();
        store->SetInt("b", 3); // same batch as the wipe, after it
        store->Flush();
        store->SetInt("c", 4);
        // Removes both c, which was not flushed, and b = 3, which was. With d written after it, d
        // is the one key left.
        store->DeleteAll(); // unflushed wipe then a write, committed by Close
        store->SetInt("d", 5);
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(ToModel(store->List()), (Model{{"d", 5}}));
}

TEST_F(PrefStoreTest, AFileRemovedWhileRunningIsWrittenAgainInFull) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("before", 1);
    store->Flush();
    ASSERT_TRUE(store->WaitUntilCommitted());

    LogCapture log;
    // All three files go, so nothing of the earlier commit can be recovered from the log.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(File().string() + suffix);
    store->SetInt("after", 2);
    store->Flush();
    // "before" was committed earlier and is no longer waiting to be written, so the store has to
    // write out all it holds in memory and not just the latest change.
    EXPECT_TRUE(store->WaitUntilCommitted());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "removed"));
    store->Close();

    auto reopened = OpenStore();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(ToModel(reopened->List()), (Model{{"after", 2}, {"before", 1}}));
}

TEST_F(PrefStoreTest, AFailedCommitKeepsTheDataAndRetriesOnTheNextFlush) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    store->SetInt("saved", 1);
    store->Flush();
    ASSERT_TRUE(store->WaitUntilCommitted());

    // A directory where the file was: nothing can be written until it goes away.
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(File().string() + suffix);
    // Stands in the way of both opening and creating the database, which makes the commits below
    // fail until it is removed.
    fs::create_directory(File());
    LogCapture log;
    store->SetInt("pending", 2);
    store->Flush();
    EXPECT_FALSE(store->WaitUntilCommitted());
    // A second change during the failure: it must join the first one in waiting, without another
    // error being logged.
    store->SetString("pending2", "x");
    store->Flush();
    EXPECT_FALSE(store->WaitUntilCommitted());
    EXPECT_EQ(store->GetInt("pending"), 2);   // reads are untouched by the failure
    EXPECT_EQ(log.Count(LogLevel::Error), 2); // the removal, then one report for the run of failures
    EXPECT_TRUE(log.Contains(LogLevel::Error, "keeps trying"));

    // The directory is empty, so a plain remove is enough to clear the path.
    fs::remove(File());
    store->SetInt("later", 3);
    store->Flush();
    EXPECT_TRUE(store->WaitUntilCommitted());
    store->Close();

    auto reopened = OpenStore();
    ASSERT_TRUE(reopened);
    // "saved" was on the file that was deleted, and the two pending keys come from failed commits.
    // All of them must arrive with "later" in the one commit that succeeds.
    EXPECT_EQ(ToModel(reopened->List()),
              (Model{{"later", 3}, {"pending", 2}, {"pending2", std::string("x")}, {"saved", 1}}));
}

TEST_F(PrefStoreTest, AnInMemoryStoreKeepsValuesForTheSessionOnly) {
    auto store = PrefStore::OpenInMemory();
    store->SetInt("a", 1);
    store->Flush();
    // With no file behind the store there is nothing to fail, so the wait reports success.
    EXPECT_TRUE(store->WaitUntilCommitted());
    store->Close();
    // Values stay readable after the close, for as long as the object lives.
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_TRUE(store->FilePath().empty());
    EXPECT_FALSE(fs::exists(dir));
}

} // namespace
