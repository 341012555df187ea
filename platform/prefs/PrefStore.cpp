#include "platform/prefs/PrefStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* FILE_NAME = "prefs.sqlite";
constexpr const char* LOCK_NAME = "islehold.lock";
constexpr const char* COMMIT_LOG_VARIABLE = "ISLEHOLD_PREFS_COMMIT_LOG";
constexpr int KIND_INT = 0;
constexpr int KIND_STRING = 1;
constexpr int BUSY_WAIT_MS = 2000; // how long a lock held by another program is waited out
// While commits fail, the writer tries again this often even when no flush comes.
constexpr std::chrono::seconds RETRY_INTERVAL{5};

// A prepared statement that finalizes itself; every value reaches SQLite through a bound parameter.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt(other.stmt) { other.stmt = nullptr; }
    // Swapping hands the old statement to the temporary, so assigning Statement() finalizes it by
    // the end of that line. The closing paths depend on this, since sqlite3_close refuses while a
    // statement is open.
    Statement& operator=(Statement&& other) noexcept {
        std::swap(stmt, other.stmt);
        return *this;
    }

    explicit operator bool() const { return stmt != nullptr; }
    sqlite3_stmt* Get() const { return stmt; }
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the text must stay alive
    // and unchanged until the statement has been stepped and reset.
    void BindText(int index, std::string_view text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    void BindInt(int index, int value) { sqlite3_bind_int(stmt, index, value); }
    int Step() { return sqlite3_step(stmt); }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

private:
    sqlite3_stmt* stmt = nullptr;
};

std::string ErrorOf(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool Exec(sqlite3* db, const char* sql, std::string* why) {
    Statement statement(db, sql);
    int rc = statement ? statement.Step() : SQLITE_ERROR;
    while (rc == SQLITE_ROW)
        rc = statement.Step();
    if (rc == SQLITE_DONE) return true;
    *why = ErrorOf(db);
    return false;
}

const char* TypeName(int type) {
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real number";
    case SQLITE_TEXT:
        return "text";
    case SQLITE_BLOB:
        return "a blob";
    default:
        return "null";
    }
}

// Why one row cannot be read, or empty when it can; a readable row lands in *entry.
std::string ReadRow(sqlite3_stmt* row, PrefStore::Entry* entry) {
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) return "its kind is not a number";
    const sqlite3_int64 kind = sqlite3_column_int64(row, 1);
    const int type = sqlite3_column_type(row, 2);
    if (kind == KIND_INT) {
        if (type != SQLITE_INTEGER) return std::string("an int key holds ") + TypeName(type);
        const sqlite3_int64 number = sqlite3_column_int64(row, 2);
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return "its value " + std::to_string(number) + " does not fit in 32 bits";
        entry->kind = PrefStore::Kind::Int;
        entry->intValue = static_cast<int>(number);
        return {};
    }
    if (kind == KIND_STRING) {
        if (type != SQLITE_TEXT) return std::string("a string key holds ") + TypeName(type);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        entry->kind = PrefStore::Kind::String;
        entry->stringValue.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 2)));
        return {};
    }
    return "its kind " + std::to_string(kind) + " is unknown";
}

// Reads every row, if the table is there yet. A row the game cannot read is reported and skipped; it
// stays in the file until the game writes its key. False only when SQLite itself fails.
bool LoadRows(sqlite3* db, const fs::path& file, std::vector<PrefStore::Entry>* rows, std::string* why,
              bool* schemaWrong) {
    Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'");
    int rc = exists ? exists.Step() : SQLITE_ERROR;
    if (rc == SQLITE_DONE) return true; // a new file
    if (rc != SQLITE_ROW) {
        *why = ErrorOf(db);
        return false;
    }
    constexpr int REPORTED_ROWS = 10; // a file full of bad rows must not flood the log
    int skipped = 0;
    Statement select(db, "SELECT key, kind, value FROM prefs");
    if (!select) {
        // Not the game's table: nothing in it can ever be read, however long the player waits.
        *schemaWrong = true;
        *why = "its table is not the game's: " + ErrorOf(db);
        return false;
    }
    rc = select.Step();
    for (; rc == SQLITE_ROW; rc = select.Step()) {
        sqlite3_stmt* row = select.Get();
        PrefStore::Entry entry;
        std::string problem;
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            problem = std::string("its key is ") + TypeName(sqlite3_column_type(row, 0));
        } else {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            entry.key.assign(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
            problem = ReadRow(row, &entry);
        }
        if (problem.empty()) {
            rows->push_back(std::move(entry));
            continue;
        }
        if (++skipped <= REPORTED_ROWS)
            Log::Warning("prefs: key '" + Log::Excerpt(entry.key) + "' in " + file.string() +
                         " cannot be read (" + problem +
                         "); it is skipped, and stays in the file until the game saves that key");
    }
    if (skipped > REPORTED_ROWS)
        Log::Warning("prefs: " + std::to_string(skipped - REPORTED_ROWS) + " more unreadable key(s) in " +
                     file.string() + " are skipped as well");
    if (rc == SQLITE_DONE) return true;
    *why = ErrorOf(db);
    rows->clear();
    return false;
}

// How an open went wrong: a damaged file is set aside, anything else is the machine's passing trouble
// (a lock, a full disk, permissions), and the file is left exactly as it is.
struct OpenFailure {
    bool damaged = false;
    int code = SQLITE_OK; // SQLite's primary result code
    std::string why;
};

// Notes what SQLite said and closes the database; a NOTADB or CORRUPT answer means the file is damaged.
sqlite3* Fail(sqlite3* db, int code, OpenFailure* failure) {
    failure->code = code & 0xff;
    failure->damaged = failure->code == SQLITE_NOTADB || failure->code == SQLITE_CORRUPT;
    failure->why = db ? ErrorOf(db) : sqlite3_errstr(code);
    sqlite3_close(db);
    return nullptr;
}

// Opens (creating when absent) the database with the durability the game relies on and its one table.
// loaded, when given, receives what the file holds.
sqlite3* OpenDatabase(const fs::path& file, std::vector<PrefStore::Entry>* loaded, OpenFailure* failure) {
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) return Fail(db, opened, failure);
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, BUSY_WAIT_MS);
    // Until the file is known good, closing must leave its -wal alone: SQLite would otherwise delete one
    // it cannot make sense of, and it belongs with the damaged file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to reading when the file is write-protected; the game must be able to save.
    if (sqlite3_db_readonly(db, "main") == 1) {
        failure->code = SQLITE_READONLY;
        failure->why = "the file is write-protected";
        sqlite3_close(db);
        return nullptr;
    }
    // Checked before anything is written, so a damaged file is set aside exactly as it was found.
    {
        Statement check(db, "PRAGMA quick_check");
        const int rc = check ? check.Step() : sqlite3_errcode(db);
        if (rc != SQLITE_ROW) {
            const int code = sqlite3_errcode(db);
            check = Statement();
            return Fail(db, code == SQLITE_OK ? rc : code, failure);
        }
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0) {
            failure->damaged = true;
            failure->code = SQLITE_CORRUPT;
            failure->why =
                std::string("integrity check failed: ") + Log::Excerpt(verdict ? verdict : "no verdict");
            check = Statement();
            sqlite3_close(db);
            return nullptr;
        }
    }
    bool schemaWrong = false;
    if (loaded && !LoadRows(db, file, loaded, &failure->why, &schemaWrong)) {
        if (!schemaWrong) return Fail(db, sqlite3_errcode(db), failure);
        failure->damaged = true;
        failure->code = SQLITE_ERROR;
        sqlite3_close(db);
        return nullptr;
    }

    {
        Statement wal(db, "PRAGMA journal_mode=WAL");
        if (!wal || wal.Step() != SQLITE_ROW) {
            const int code = sqlite3_errcode(db);
            wal = Statement();
            return Fail(db, code, failure);
        }
        const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.Get(), 0));
        if (!mode || std::strcmp(mode, "wal") != 0)
            Log::Warning(std::string("prefs: ") + file.string() + " stays in journal mode " +
                         (mode ? mode : "?") + " (write-ahead log not available here)");
    }

    std::string why;
    if (!Exec(db, "PRAGMA synchronous=FULL", &why) ||
        !Exec(
            db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
            &why))
        return Fail(db, sqlite3_errcode(db), failure);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return db;
}

// What the player can do about a passing failure.
std::string AdviceFor(int code) {
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program holds the file's lock; close it and start the game again";
    case SQLITE_FULL:
        return "the disk is full; free some space and start the game again";
    case SQLITE_IOERR:
        return "reading or writing it failed (a failing disk, or a file-size limit such as ulimit -f); "
               "mend that and start the game again";
    case SQLITE_NOMEM:
        return "the machine ran out of memory; close other programs and start the game again";
    default:
        return "the file or its folder cannot be read or written; give your user read and write access "
               "to both and start the game again";
    }
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Device and inode together identify the file itself, so another file put under the same path can
// be told apart.
bool StatFile(const fs::path& file, dev_t* dev, ino_t* ino) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    *dev = info.st_dev;
    *ino = info.st_ino;
    return true;
}

// The commit log's fields are separated by tabs; a key or a string value keeps every byte but the
// blanks, controls and '%', which are written %XX, so a field never holds a tab or a line break.
void AppendLogField(std::string& line, std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    line += '\t';
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up could be negative and count as controls, and UTF-8
        // text would be escaped. The text "a b%" becomes a%20b%25.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || byte == '%') {
            line += '%';
            line += HEX[byte >> 4];
            line += HEX[byte & 0xf];
        } else {
            line += c;
        }
    }
}

// The file named by the environment, relative paths inside the data directory; -1 when none is asked.
int OpenCommitLog(const fs::path& dataDir) {
    const char* name = std::getenv(COMMIT_LOG_VARIABLE);
    if (!name || !*name) return -1;
    const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : dataDir / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        Log::Warning("prefs: cannot open the commit log " + path.string() + " (" + std::strerror(errno) +
                     "); commits are not logged");
    return fd;
}

} // namespace

// The web build has no threads (they do not mix with ASYNCIFY): there each flush commits at once, on
// the main thread, into the page's file system, which the page persists to IndexedDB itself.
#ifdef __EMSCRIPTEN__
constexpr bool COMMITS_INLINE = true;
#else
constexpr bool COMMITS_INLINE = false;
#endif

// Owns the directory lock and the database; commits handed-over batches on its own thread.
class PrefStore::Writer {
public:
    Writer(fs::path file, int lockFd, sqlite3* db, ValueMap committed, int commitLogFd)
        : file(std::move(file)), lockFd(lockFd), db(db), committed(std::move(committed)),
          commitLogFd(commitLogFd) {
        if (!StatFile(this->file, &fileDev, &fileIno)) fileIno = 0;
        PrepareStatements();
        if (!COMMITS_INLINE) thread = std::thread([this] { Run(); });
    }

    ~Writer() { Stop(); }

    // Main thread: the mutex is held only to take the batch over, never across the disk.
    void HandOver(Batch&& batch) {
        bool wake;
        {
            std::lock_guard lock(mutex);
            if (queued.Empty())
                std::swap(queued, batch);
            else
                queued.MergeNewer(std::move(batch)); // coalesce while the writer is busy
            wake = requested == taken;
            ++requested;
        }
        if (wake) wakeUp.notify_one();
        if (COMMITS_INLINE) Run();
    }

    // Waits for the flushes handed over before this call. One pass can cover several, so done may
    // jump past target. The result is that of the latest attempt; with nothing outstanding it
    // returns at once and starts no retry.
    bool WaitUntilCommitted() {
        std::unique_lock lock(mutex);
        std::uint64_t target = requested;
        finished.wait(lock, [&] { return done >= target; });
        return lastOk;
    }

    void Stop() {
        if (COMMITS_INLINE ? stopped : !thread.joinable()) return;
        stopped = true;
        {
            std::lock_guard lock(mutex);
            if (!queued.Empty() && requested == taken) ++requested; // one last try for what failed before
            stopping = true;
        }
        wakeUp.notify_one();
        if (COMMITS_INLINE)
            Run();
        else
            thread.join();
        if (!queued.Empty())
            Log::Error("prefs: " + std::to_string(queued.changes.size() + (queued.deleteAll ? 1 : 0)) +
                       " unsaved change(s) could not be written to " + file.string() + " and are lost");
        CloseDatabase();
        if (commitLogFd >= 0) ::close(commitLogFd);
        commitLogFd = -1;
        if (lockFd >= 0) ::close(lockFd); // releases the directory lock
        lockFd = -1;
    }

private:
    void Run() {
        std::unique_lock lock(mutex);
        const auto asked = [&] { return requested > taken || stopping; };
        for (;;) {
            bool retry = false;
            if (COMMITS_INLINE) {
                // the flush that called Run is the turn; a failed batch is tried again at the next one
            } else if (failing && !queued.Empty()) {
                retry = !wakeUp.wait_for(lock, RETRY_INTERVAL, asked);
            } else {
                wakeUp.wait(lock, asked);
            }
            if (!retry && requested == taken) break; // stopping, nothing left to try
            std::uint64_t ticket = requested;
            taken = ticket;
            Batch batch = std::move(queued);
            queued = Batch();
            lock.unlock();
            bool ok = Commit(batch);
            lock.lock();
            if (!ok) { // keep it, ahead of anything newer, for the next flush
                batch.MergeNewer(std::move(queued));
                queued = std::move(batch);
            }
            lastOk = ok;
            done = ticket;
            finished.notify_all();
        }
    }

    void PrepareStatements() {
        upsert = Statement(db, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        erase = Statement(db, "DELETE FROM prefs WHERE key = ?1");
        eraseAll = Statement(db, "DELETE FROM prefs");
        begin = Statement(db, "BEGIN IMMEDIATE");
        commit = Statement(db, "COMMIT");
        rollback = Statement(db, "ROLLBACK");
    }

    void CloseDatabase() {
        upsert = Statement();
        erase = Statement();
        eraseAll = Statement();
        begin = Statement();
        commit = Statement();
        rollback = Statement();
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // The statements are reused, so each run ends with a reset, which also drops bindings that
    // point into the caller's strings. The result is kept first because Reset returns none.
    bool Step(Statement& statement) {
        int rc = statement ? statement.Step() : SQLITE_ERROR;
        statement.Reset();
        return rc == SQLITE_DONE;
    }

    bool Put(std::string_view key, const Value& value) {
        upsert.BindText(1, key);
        if (value.kind == Kind::Int) {
            upsert.BindInt(2, KIND_INT);
            upsert.BindInt(3, value.intValue);
        } else {
            upsert.BindInt(2, KIND_STRING);
            upsert.BindText(3, value.stringValue);
        }
        return Step(upsert);
    }

    // A file deleted or replaced under us would swallow every later commit: start a new one instead.
    bool EnsureFile(bool* rewriteAll) {
        dev_t dev;
        ino_t ino;
        bool same = StatFile(file, &dev, &ino) && dev == fileDev && ino == fileIno;
        if (db && same) return true;
        if (db) {
            Log::Error("prefs: " + file.string() +
                       " was removed or replaced while the game ran; writing a new one "
                       "with every value in memory");
            CloseDatabase();
        }
        OpenFailure failure;
        db = OpenDatabase(file, nullptr, &failure);
        if (!db) {
            ReportFailure("cannot recreate " + file.string() + ": " + failure.why);
            return false;
        }
        PrepareStatements();
        if (!StatFile(file, &fileDev, &fileIno)) fileIno = 0;
        *rewriteAll = true;
        return true;
    }

    bool Commit(Batch& batch) {
        bool rewriteAll = false;
        if (!EnsureFile(&rewriteAll)) return false;
        // BEGIN IMMEDIATE takes the write lock now, so a busy database fails here before a row has
        // changed.
        if (!Step(begin)) {
            ReportFailure("cannot start a transaction on " + file.string() + ": " + ErrorOf(db));
            return false;
        }
        bool ok = true;
        std::string logged; // the changes as the commit log names them
        if (rewriteAll) {
            // The new file is built from the last committed values plus this batch, since the
            // batch alone holds only recent changes. It is copied, not consumed, because Run keeps
            // it if the commit fails.
            ValueMap next = committed;
            Apply(batch, next, /*consume=*/false);
            ok = Step(eraseAll);
            for (auto it = next.begin(); ok && it != next.end(); ++it)
                ok = Put(it->first, it->second);
            if (commitLogFd >= 0) {
                AppendLogField(logged, "delete-all");
                for (const auto& [key, value] : next)
                    AppendLogSet(logged, key, value);
            }
        } else {
            if (batch.deleteAll) ok = Step(eraseAll);
            for (auto it = batch.changes.begin(); ok && it != batch.changes.end(); ++it) {
                if (it->second) {
                    ok = Put(it->first, *it->second);
                } else {
                    erase.BindText(1, it->first);
                    ok = Step(erase);
                }
            }
            if (commitLogFd >= 0) {
                if (batch.deleteAll) AppendLogField(logged, "delete-all");
                for (const auto& [key, value] : batch.changes) {
                    if (value) {
                        AppendLogSet(logged, key, *value);
                    } else {
                        AppendLogField(logged, "delete");
                        AppendLogField(logged, key);
                    }
                }
            }
        }
        // "try" before the commit and "done" after it returned: a kill between the two leaves the
        // commit's outcome open, and whoever reads the log must accept either.
        const std::string serial = std::to_string(++commitSerial);
        // Remembers that a try line was written, so a failed line appears only as its answer. A
        // batch that failed earlier uses up its serial without a line, so numbers may skip.
        // Setting lives to 3 in the first commit logs the fields try, 1, set, lives, int, 3.
        const bool tried = ok;
        if (tried) WriteCommitLog("try\t" + serial + logged);
        if (ok) ok = Step(commit);
        if (!ok) {
            // Read before the rollback, whose own result would replace the message.
            std::string why = ErrorOf(db);
            Step(rollback);
            if (tried) WriteCommitLog("failed\t" + serial);
            ReportFailure("cannot save to " + file.string() + ": " + why);
            return false;
        }
        WriteCommitLog("done\t" + serial + logged);
        // Updated only after the commit succeeded, so that it mirrors the file.
        Apply(batch, committed, /*consume=*/true);
        if (failing) Log::Info("prefs: saving to " + file.string() + " works again");
        failing = false;
        return true;
    }

    // Follows the same order as the database: the wipe first, then the changes made after it,
    // where an empty value means delete. With consume the values are moved out, so the batch
    // cannot be tried again.
    static void Apply(Batch& batch, ValueMap& target, bool consume) {
        if (batch.deleteAll) target.clear();
        for (auto& [key, value] : batch.changes) {
            if (!value) {
                auto it = target.find(key);
                if (it != target.end()) target.erase(it);
            } else if (consume) {
                target.insert_or_assign(key, std::move(*value));
            } else {
                target.insert_or_assign(key, *value);
            }
        }
    }

    static void AppendLogSet(std::string& line, std::string_view key, const Value& value) {
        AppendLogField(line, "set");
        AppendLogField(line, key);
        if (value.kind == Kind::Int) {
            AppendLogField(line, "int");
            AppendLogField(line, std::to_string(value.intValue));
        } else {
            AppendLogField(line, "string");
            AppendLogField(line, value.stringValue);
        }
    }

    // One write per line, so a killed process leaves whole lines behind.
    void WriteCommitLog(std::string line) {
        if (commitLogFd < 0) return;
        line += '\n';
        // A write may be interrupted or take only part of the line, so the loop goes on from the
        // bytes already written. Another failure turns logging off while commits continue.
        for (size_t written = 0; written < line.size();) {
            const ssize_t n = ::write(commitLogFd, line.data() + written, line.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                Log::Warning("prefs: the commit log could not be written (" +
                             std::string(std::strerror(errno)) + "); commits are no longer logged");
                ::close(commitLogFd);
                commitLogFd = -1;
                return;
            }
            written += static_cast<size_t>(n);
        }
    }

    // One message per run of failures; the data stays in memory meanwhile.
    void ReportFailure(const std::string& what) {
        if (!failing)
            Log::Error("prefs: " + what +
                       "; the game goes on with the values in memory and keeps trying to save them");
        failing = true;
    }

    fs::path file;
    int lockFd = -1;
    sqlite3* db = nullptr;
    dev_t fileDev = 0;
    ino_t fileIno = 0;
    ValueMap committed; // what the file holds, so a lost file can be written again in full
    Statement upsert, erase, eraseAll, begin, commit, rollback;
    bool failing = false;
    int commitLogFd = -1; // ISLEHOLD_PREFS_COMMIT_LOG, when set
    std::uint64_t commitSerial = 0;

    std::mutex mutex;
    std::condition_variable wakeUp;
    std::condition_variable finished;
    Batch queued;
    std::uint64_t requested = 0; // flushes handed over
    std::uint64_t taken = 0;     // flushes the writer has picked up
    std::uint64_t done = 0;      // flushes the writer has finished trying
    bool lastOk = true;
    bool stopping = false;
    bool stopped = false; // inline commits: Stop has run
    std::thread thread;
};

// Lays newer over this batch and leaves newer empty. A wipe in newer makes the older changes
// pointless, so they are replaced; without one, a wipe already noted here stays in force.
void PrefStore::Batch::MergeNewer(Batch&& newer) {
    if (newer.deleteAll) {
        deleteAll = true;
        changes = std::move(newer.changes);
    } else {
        // Map nodes move over without copying their strings. When a key is already present, insert
        // hands the node back and its value replaces the older one: {a=1, b=2} merged with
        // {b=deleted, c=3} gives {a=1, b=deleted, c=3}.
        while (!newer.changes.empty()) {
            auto node = newer.changes.extract(newer.changes.begin());
            auto result = changes.insert(std::move(node));
            if (!result.inserted) result.position->second = std::move(result.node.mapped());
        }
    }
    newer.deleteAll = false;
    newer.changes.clear();
}

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() {
    Close();
}

// Without a writer or a file path, Flush drops the pending batch silently and WaitUntilCommitted
// reports true.
std::unique_ptr<PrefStore> PrefStore::OpenInMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dataDir, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (dataDir.empty()) {
        *error = "no data directory (set XDG_DATA_HOME or HOME, or give one)";
        return nullptr;
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        *error = "cannot create the data directory " + dataDir.string() + ": " +
                 (ec ? ec.message() : std::string("a file is in the way"));
        return nullptr;
    }

    fs::path lockPath = dataDir / LOCK_NAME;
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        *error = "cannot write in the data directory " + dataDir.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        int cause = errno;
        ::close(lockFd);
        if (cause == EWOULDBLOCK)
            *error = "another Islehold is using " + dataDir.string() + " (it holds " + lockPath.string() +
                     "); close it first";
        else
            *error = "cannot lock " + lockPath.string() + ": " + std::strerror(cause);
        return nullptr;
    }

    fs::path file = dataDir / FILE_NAME;
    OpenFailure failure;
    std::vector<Entry> rows;
    // A log without its database is what a set-aside cut short leaves; opened, SQLite would play the
    // damaged store's pages into the new one, so it goes aside too.
    const bool orphanLog = !fs::exists(file, ec) && fs::exists(file.string() + "-wal", ec);
    if (orphanLog) {
        failure.damaged = true;
        failure.why = "its log was found without the database";
    }
    sqlite3* db = orphanLog ? nullptr : OpenDatabase(file, &rows, &failure);
    if (!db && !failure.damaged) {
        // A lock, a full disk, a permission: the file may well be fine, so it stays as it is.
        *error = "cannot open " + file.string() + " (" + failure.why +
                 "); it was left untouched: " + AdviceFor(failure.code);
        ::close(lockFd);
        return nullptr;
    }
    if (!db) {
        // Keep the damaged file (and its log) under a dated name and start empty: nothing is overwritten.
        fs::path aside = file;
        aside += ".damaged-" + Timestamp();
        for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n) {
            aside = file;
            aside += ".damaged-" + Timestamp() + "-" + std::to_string(n);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) {
            fs::path from = file.string() + suffix;
            if (!fs::exists(from, ec)) continue;
            fs::rename(from, aside.string() + suffix, ec);
            if (ec) {
                *error = "cannot set the damaged " + from.string() + " aside: " + ec.message();
                ::close(lockFd);
                return nullptr;
            }
        }
        Log::Error("prefs: " + file.string() + " is damaged (" + failure.why + "); it was moved to " +
                   aside.string() + " and the game starts with empty preferences");
        failure = OpenFailure();
        db = OpenDatabase(file, nullptr, &failure);
        if (!db) {
            *error = "cannot create " + file.string() + " (" + failure.why + "): " + AdviceFor(failure.code);
            ::close(lockFd);
            return nullptr;
        }
    }

    std::unique_ptr<PrefStore> store(new PrefStore());
    store->filePath = file;
    for (Entry& row : rows)
        store->values.insert_or_assign(std::move(row.key),
                                       Value{row.kind, row.intValue, std::move(row.stringValue)});
    store->writer = std::make_unique<Writer>(file, lockFd, db, store->values, OpenCommitLog(dataDir));
    return store;
}

const PrefStore::Value* PrefStore::Find(std::string_view key, Kind kind) const {
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    if (it->second.kind == kind) return &it->second;
    if (warnedKeys.find(key) == warnedKeys.end()) {
        warnedKeys.emplace(key);
        Log::Warning("prefs: key '" + Log::Excerpt(key) + "' holds " +
                     (it->second.kind == Kind::Int ? "an int" : "a string") + " but was read as " +
                     (kind == Kind::Int ? "an int" : "a string") + "; the default is used");
    }
    return nullptr;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key, Kind::Int);
    return value ? value->intValue : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key, Kind::String);
    return value ? value->stringValue : std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

std::vector<PrefStore::Entry> PrefStore::List() const {
    std::vector<Entry> entries;
    entries.reserve(values.size());
    for (const auto& [key, value] : values)
        entries.push_back({key, value.kind, value.intValue, value.stringValue});
    return entries;
}

// Records the change in pending for the next flush and in values so that reads see it at once.
// pending gets its copy first because value is moved from afterwards.
void PrefStore::Set(std::string_view key, Value&& value) {
    auto it = pending.changes.find(key);
    if (it != pending.changes.end())
        it->second = value;
    else
        pending.changes.emplace(std::string(key), value);
    auto current = values.find(key);
    if (current != values.end())
        current->second = std::move(value);
    else
        values.emplace(std::string(key), std::move(value));
}

void PrefStore::SetInt(std::string_view key, int value) {
    Set(key, Value{Kind::Int, value, {}});
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Set(key, Value{Kind::String, 0, std::string(value)});
}

void PrefStore::DeleteKey(std::string_view key) {
    auto current = values.find(key);
    if (current == values.end()) return;
    values.erase(current);
    // The delete is recorded even over an unsaved change, because the file may hold an older
    // value: with a=1 saved and a=2 pending, merely dropping the pending entry would bring 1 back
    // at the next start.
    auto it = pending.changes.find(key);
    if (it != pending.changes.end())
        it->second.reset();
    else
        pending.changes.emplace(std::string(key), std::nullopt);
}

void PrefStore::DeleteAll() {
    values.clear();
    // Earlier changes no longer matter; the writer wipes first and then applies what is set after
    // this call.
    pending.changes.clear();
    pending.deleteAll = true;
}

void PrefStore::BeginGroup() {
    ++groupDepth;
}

void PrefStore::EndGroup() {
    if (groupDepth == 0) {
        Log::Error("prefs: EndGroup without a BeginGroup");
        return;
    }
    if (--groupDepth == 0) Flush();
}

void PrefStore::Flush() {
    if (groupDepth > 0 || pending.Empty()) return;
    if (writer)
        writer->HandOver(std::move(pending));
    else if (!filePath.empty())
        Log::Warning("prefs: " + filePath.string() +
                     " is closed; the latest changes are kept in memory only");
    pending.deleteAll = false;
    pending.changes.clear();
}

void PrefStore::Close() {
    if (!writer) return;
    groupDepth = 0; // a group cut short by the end of the game still lands
    Flush();
    writer->Stop();
    writer.reset();
}

bool PrefStore::WaitUntilCommitted() {
    return writer ? writer->WaitUntilCommitted() : true;
}

} // namespace platform
