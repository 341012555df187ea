// The store against the faults a player's machine meets: passing failures at open leave a healthy file
// alone, one unreadable row costs only itself, writes grouped in a scope commit together, and a disk
// that fills mid-game loses nothing that was on it.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sched.h>
#include <sqlite3.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using platform::LogCapture;
using platform::LogLevel;
using platform::PrefStore;

namespace {

// Reads through stream-buffer iterators, so whitespace and zero bytes arrive unchanged. A file
// that cannot be opened gives an empty string rather than an error.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks for the mark anywhere in the name, so a log or index that was set aside counts as well as
// the database itself.
bool AnyDamagedFile(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// Runs body in a child process and returns its exit status; the child never returns into the test.
int RunInChild(const std::function<int()>& body) {
    // The child leaves through _exit, which skips exit handlers and static destructors, so nothing
    // of the test runner is torn down or flushed twice.
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal comes back as 100 plus the signal number, for example 109 for
    // SIGKILL, so a crash cannot pass for the 0 of success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Rows as SQLite holds them, read behind the store's back: key -> "kind:value".
std::map<std::string, std::string> RawRows(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Read-only without the create flag: a missing file is an error here and is not made by
    // looking. SQLite can hand back a handle even when the open fails, so that path closes it too.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* select = nullptr;
    // quote() turns values into SQL literals, so a NULL becomes the text NULL instead of a null
    // pointer, and the text key money is looked up with its quotes as "'money'". An int key of 12
    // then reads "0:12".
    sqlite3_prepare_v2(db, "SELECT quote(key), kind, quote(value) FROM prefs", -1, &select, nullptr);
    // When the table is missing, the prepare leaves select null; the loop is skipped and the
    // caller gets an empty map.
    while (select && sqlite3_step(select) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
            std::to_string(sqlite3_column_int64(select, 1)) + ":" +
            reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// Runs SQL through a connection of its own, bypassing the store. It stops at the first failing
// statement and closes the handle whether or not the open worked.
bool Exec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class PrefStoreFaultTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }

    fs::path File() const { return dir / "prefs.sqlite"; }

    // A store as the game leaves it: two keys, closed cleanly.
    void WriteHealthyStore() {
        std::string error;
        auto store = PrefStore::Open(dir, &error);
        // Stops the helper before the writes below would go through a null pointer.
        ASSERT_NE(store, nullptr) << error;
        store->SetInt("money", 12);
        store->SetString("guns", "pistol");
        // Nothing was flushed, so this close is what commits the two keys. It also releases the
        // directory for the next open.
        store->Close();
    }

    void ExpectHealthyStoreReadsBack() {
        std::string error;
        auto store = PrefStore::Open(dir, &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->GetInt("money"), 12);
        EXPECT_EQ(store->GetString("guns"), "pistol");
    }

    testing_support::TempDir root{"prefs-fault"};
    // Must stay below root, because members are initialised in the order they are declared. The
    // folder itself is not made here; opening the store makes it.
    fs::path dir = root / "data";
};

// --- passing failures at open -------------------------------------------------------------------------

struct PassingFailure {
    const char* name;
    // Cases with this set are skipped when the tests run as root, where the fault would have no
    // effect.
    bool needsNonRoot; // root reads and writes past file modes
    // Sets the fault up and returns what undoes it; opens in a child when `inChild` is set.
    std::function<std::function<void()>(const fs::path& dir, const fs::path& file)> make;
    bool inChild = false;
    const char* advice = ""; // a word the message's advice must hold
};

// Each case builds a new healthy store, copies its bytes, sets the fault up and expects the open
// to be refused with advice. The fault is then undone, and the same file must hold the same bytes
// and open normally.
TEST_F(PrefStoreFaultTest, APassingFailureAtOpenLeavesTheFileUntouchedAndSaysWhatToDo) {
    // Declared before the list because the lock case and its undo both capture it by reference and
    // run later, inside the loop.
    sqlite3* holder = nullptr; // the second program, for the lock case
    const std::vector<PassingFailure> failures = {
        {"a lock held by a second connection", false,
         [&](const fs::path&, const fs::path& file) -> std::function<void()> {
             EXPECT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             return [&] {
                 // Under the exclusive locking mode a rollback does not give the file lock back;
                 // closing the connection does. Without the close the healthy reopen at the end of
                 // the case would still meet the lock.
                 sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(holder);
                 holder = nullptr;
             };
         },
         false, "lock"},
        {"a file-size limit (ulimit -f)", false,
         [](const fs::path& dir, const fs::path& file) -> std::function<void()> {
             // What a crash leaves: the log's index gone, so opening must write a new one.
             fs::remove(file.string() + "-shm");
             (void)dir;
             // Nothing to undo: the limit is set inside the child process and ends with it.
             return [] {};
         },
         true, "limit"},
        {"a read-only folder", true,
         [](const fs::path& dir, const fs::path& file) -> std::function<void()> {
             // Both side files go while the folder can still be written, since removing them after
             // the mode change would fail.
             fs::remove(file.string() + "-shm");
             fs::remove(file.string() + "-wal");
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
             // Takes the path by value, so the undo does not depend on the argument it was made
             // from. Write access has to come back before the next case can clear the folder.
             return [dir] { fs::permissions(dir, fs::perms::owner_all); };
         },
         false, "access"},
        {"a file with mode 000", true,
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             fs::permissions(file, fs::perms::none);
             return [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
         },
         false, "access"},
        {"a write-protected file", true,
         [](const fs::path&, const fs::path& file) -> std::function<void()> {
             // The file can still be read here, so this case shows that a store which cannot be
             // written is refused rather than opened for reading alone.
             fs::permissions(file, fs::perms::owner_read);
             return [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
         },
         false, "access"},
    };
    for (const PassingFailure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Skips the single case and not the whole test, so the lock and file-size cases still run
        // as root.
        if (failure.needsNonRoot && geteuid() == 0) {
            std::cout << "[ skipped  ] " << failure.name << ": root ignores file modes\n";
            continue;
        }
        fs::remove_all(dir);
        WriteHealthyStore();
        // Taken after the store is closed and before the fault is set up, because a file with mode
        // 000 could not be read afterwards.
        const std::string before = ReadBytes(File());
        const std::function<void()> undo = failure.make(dir, File());

        std::string error;
        if (failure.inChild) {
            // The limit and the ignored signal must not reach the test runner itself.
            const int status = RunInChild([&] {
                // By default this signal ends the process at the first write over the limit.
                // Ignored, it lets the write fail with an error that the store has to handle.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{0, 0};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
                std::string why;
                auto store = PrefStore::Open(dir, &why);
                // Failed expectations recorded in a child are lost when it exits, so the checks
                // here are told apart by exit status instead.
                if (store) return 4;
                if (why.find("left untouched") == std::string::npos) return 5;
                if (why.find(failure.advice) == std::string::npos) return 6;
                return 0;
            });
            EXPECT_EQ(status, 0) << "3: no limit, 4: it opened, 5 and 6: the message";
        } else {
            auto store = PrefStore::Open(dir, &error);
            EXPECT_EQ(store, nullptr);
            EXPECT_NE(error.find("left untouched"), std::string::npos) << error;
            EXPECT_NE(error.find(failure.advice), std::string::npos) << error;
            EXPECT_NE(error.find("start the game again"), std::string::npos) << error;
        }
        // Comes before the comparison, which needs the file readable, and before the reopen, which
        // needs the lock gone and the folder writable.
        undo();
        EXPECT_EQ(ReadBytes(File()), before) << "the file is as it was";
        EXPECT_FALSE(AnyDamagedFile(dir)) << "nothing was set aside";
        ExpectHealthyStoreReadsBack();
    }
}

// A full disk, where a small tmpfs can be mounted (root in a mount namespace of the child's own).
TEST_F(PrefStoreFaultTest, AFullDiskLosesNothingOnItAndTheGameSavesAgainOnceThereIsRoom) {
    // The namespace, the mount and the full disk belong to the child, so they vanish with it. Its
    // exit status names the check that failed, and 77 means the setup is not possible here.
    const int status = RunInChild([&] {
        // A new namespace can still share mount events with its parent. Making the whole tree
        // private first keeps the tmpfs below from showing up outside the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return 77;
        fs::create_directories(dir);
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=512k") != 0) return 77;
        platform::Log::SetEcho(false);
        std::string error;
        {
            auto store = PrefStore::Open(dir, &error);
            if (!store) return 10;
            store->SetInt("money", 12);
            store->Flush();
            // Puts 12 on the disk before it fills, so the failures that follow meet a store that
            // has already saved once.
            if (!store->WaitUntilCommitted()) return 11;

            // Fill the disk to the last byte.
            {
                std::ofstream filler(dir / "filler", std::ios::binary);
                const std::string block(4096, 'x');
                // Adds 4096 bytes a pass until the stream fails. Leaving the block closes the file
                // but keeps its space taken.
                while (filler.write(block.data(), block.size()))
                    ;
            }
            // Starts after the first good commit and before the first failing one, so the count
            // below covers the whole run of failures.
            LogCapture log;
            store->SetString("big", std::string(256 * 1024, 'b'));
            store->SetInt("money", 30);
            store->Flush();
            if (store->WaitUntilCommitted()) return 12;  // it cannot have fitted
            if (store->GetInt("money") != 30) return 13; // the game goes on with what it has
            store->SetInt("money", 31);
            store->Flush();
            // The result is not checked; waiting lets the second attempt end before the errors are
            // counted.
            store->WaitUntilCommitted();
            if (log.Count(LogLevel::Error) != 1) return 14; // said once
            fs::remove(dir / "filler");
            // No flush comes: the writer tries again by itself while it is failing.
            bool landed = false;
            // Polls for up to 200 times 50 ms, about ten seconds of sleeping. It reads through a
            // separate connection, since the store's own reads gave 31 even while nothing could be
            // written.
            for (int i = 0; i < 200 && !landed; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                landed = RawRows(dir / "prefs.sqlite")["'money'"] == "0:31";
            }
            if (!landed) return 18;
            // With the backlog written, an ordinary flush must succeed again.
            store->SetInt("wave", 4);
            store->Flush();
            if (!store->WaitUntilCommitted()) return 15;
        }
        // The block above has destroyed the first store, so the directory is free and the values
        // checked next come from the disk.
        auto reopened = PrefStore::Open(dir, &error);
        if (!reopened) return 16;
        if (reopened->GetInt("money") != 31 || reopened->GetInt("wave") != 4 ||
            reopened->GetString("big").size() != 256 * 1024)
            return 17;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(status, 0) << "see the child's numbered checks";
}

// --- one bad row ------------------------------------------------------------------------------------

TEST_F(PrefStoreFaultTest, ABadRowIsReportedByKeySkippedAndKeptInTheFileUntilTheGameWritesIt) {
    struct BadRow {
        const char* name;
        const char* insert; // VALUES (...) for the bad row, keyed 'bad'
        const char* reason; // what the report says
    };
    // Kind 0 stands for an int and kind 1 for a string, so most rows here pair a kind with a value
    // that does not fit it, while 7 is neither kind. 9000000000 is an integer but lies beyond the
    // 32-bit maximum of 2147483647.
    const BadRow rows[] = {
        {"a real value", "('bad', 0, 1.5)", "real"},
        {"a null value", "('bad', 0, NULL)", "null"},
        {"a blob value", "('bad', 1, x'00ff')", "blob"},
        {"an int beyond 32 bits", "('bad', 0, 9000000000)", "32 bits"},
        {"an unknown kind", "('bad', 7, 1)", "unknown"},
        {"text in an int key", "('bad', 0, 'twelve')", "text"},
    };
    for (const BadRow& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir);
        WriteHealthyStore();
        ASSERT_TRUE(Exec(File(), std::string("INSERT INTO prefs VALUES ") + row.insert));
        // The row as inserted, for example "0:1.5", kept for comparison after the store has run.
        // The check below stops a row that was not found from matching another empty string.
        const std::string raw = RawRows(File())["'bad'"];
        ASSERT_FALSE(raw.empty());

        // Must exist before the open, because the warnings are written while the rows load.
        LogCapture log;
        {
            std::string error;
            auto store = PrefStore::Open(dir, &error);
            ASSERT_NE(store, nullptr) << error;
            EXPECT_EQ(store->GetInt("money"), 12) << "every other row loads";
            EXPECT_EQ(store->GetString("guns"), "pistol");
            EXPECT_FALSE(store->HasKey("bad"));
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "key 'bad'"));
            EXPECT_TRUE(log.Contains(LogLevel::Warning, row.reason));
            // Changes another key so that the store really commits when the block ends; the bad
            // row has to survive that commit, not just a read.
            store->SetInt("money", 13);
        }
        EXPECT_FALSE(AnyDamagedFile(dir));
        EXPECT_EQ(RawRows(File())["'bad'"], raw) << "untouched while the game has not written it";
        {
            std::string error;
            auto store = PrefStore::Open(dir, &error);
            ASSERT_NE(store, nullptr) << error;
            EXPECT_EQ(store->GetInt("money"), 13);
            // The store reports no such key although the file still has a row for it, so this
            // write must replace that row rather than collide with it.
            store->SetInt("bad", 5);
        }
        EXPECT_EQ(RawRows(File())["'bad'"], "0:5") << "the game's write replaces it";
    }
}

TEST_F(PrefStoreFaultTest, ManyBadRowsAreReportedInAFewLines) {
    WriteHealthyStore();
    // One transaction around the 500 inserts saves a separate commit for each.
    std::string sql = "BEGIN;";
    for (int i = 0; i < 500; ++i)
        sql += "INSERT INTO prefs VALUES ('bad" + std::to_string(i) + "', 0, 0.5);";
    ASSERT_TRUE(Exec(File(), sql + "COMMIT;"));
    LogCapture log;
    std::string error;
    auto store = PrefStore::Open(dir, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("money"), 12);
    // Ten rows named one by one plus a closing line for the rest: 500 - 10 gives the 490 looked
    // for below.
    EXPECT_LE(log.Count(LogLevel::Warning), 11);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "490 more"));
}

// --- grouped commits --------------------------------------------------------------------------------

TEST_F(PrefStoreFaultTest, WritesInAScopeReachTheFileInOneCommitEvenWithFlushesBetween) {
    std::string error;
    auto store = PrefStore::Open(dir, &error);
    ASSERT_NE(store, nullptr) << error;
    // Points the static Prefs calls at this store, so the scope and the direct calls on the store
    // act on the same data.
    platform::Prefs::Use(store.get());
    store->SetInt("money", 100);
    store->Flush();
    // Puts 100 in the file first, so the check inside the scope can tell the old value from the
    // held-back 40.
    ASSERT_TRUE(store->WaitUntilCommitted());
    {
        // Has to be a named variable: an unnamed temporary would end on this line and group
        // nothing.
        const platform::Prefs::CommitScope purchase;
        platform::Prefs::SetInt("money", 40);
        platform::Prefs::Flush(); // as paying does
        {
            const platform::Prefs::CommitScope inner; // nests
            platform::Prefs::SetInt("shop_level", 1);
        }
        // Succeeds although writes are being held back, so an open scope does not make a wait
        // fail. The inner scope has ended by now and must not have released anything.
        ASSERT_TRUE(store->WaitUntilCommitted());
        // A second connection, as a crash would leave it: nothing of the scope yet.
        EXPECT_EQ(RawRows(File()).count("'shop_level'"), 0u);
        EXPECT_EQ(RawRows(File())["'money'"], "0:100");
        platform::Prefs::SetString("gun_left", "mac");
    }
    // No flush is called after the last write; the end of the outer scope is what sends the group
    // to the file.
    ASSERT_TRUE(store->WaitUntilCommitted());
    const auto rows = RawRows(File());
    EXPECT_EQ(rows.at("'money'"), "0:40");
    EXPECT_EQ(rows.at("'shop_level'"), "0:1");
    EXPECT_EQ(rows.at("'gun_left'"), "1:'mac'");
    // Detaches Prefs before the store is destroyed at the end of the test, which would leave it
    // with a dangling pointer.
    platform::Prefs::Use(nullptr);
}

} // namespace
