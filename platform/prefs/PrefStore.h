#pragma once
// One open preference store on one data directory: ints and strings by key, read from memory, made durable
// by a writer thread so a flush never makes a frame wait for the disk.
//
// With ISLEHOLD_PREFS_COMMIT_LOG set (a file name; a relative one lives in the data directory) the writer
// appends one line per commit to that file, fields separated by tabs: "try N CHANGES" before the commit,
// then "done N CHANGES" once it returned, or "failed N" after a rollback. CHANGES are "delete-all",
// "delete KEY", "set KEY int VALUE" and "set KEY string VALUE", in the order they were applied; keys and
// string values write blanks, control bytes and '%' as %XX. Off unless asked for: it costs a write per
// commit.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PrefStore {
public:
    enum class Kind { Int, String };

    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        int intValue = 0;        // meaningful when kind is Int
        std::string stringValue; // meaningful when kind is String
    };

    // Locks dataDir (one game per directory) and loads dataDir/prefs.sqlite. Only a file SQLite calls
    // damaged (not a database, corrupt, failing its integrity check) is set aside, and the game starts
    // empty; a row it cannot read is reported and skipped. Returns nullptr with a reason and advice in
    // *error when the directory is taken or the file cannot be used now (a lock held by another program,
    // a full disk, permissions): the file is then left as it is.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& dataDir, std::string* error);
    // A store with no file behind it: flushes are no-ops; for tests and as a fallback.
    static std::unique_ptr<PrefStore> OpenInMemory();

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Reads: the default when the key is absent or holds the other kind.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    bool HasKey(std::string_view key) const;
    std::vector<Entry> List() const; // sorted by key

    // Writes: visible to every later read at once; durable after the next flush or a normal close.
    void SetInt(std::string_view key, int value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    void Flush(); // hands everything written so far to the writer thread; never waits
    // Everything written between BeginGroup and the matching EndGroup reaches the file in one commit,
    // or not at all: a Flush in between waits for the outermost EndGroup, which flushes. Nests.
    void BeginGroup();
    void EndGroup();
    void Close();              // commits whatever is left and waits; the destructor does it too
    bool WaitUntilCommitted(); // blocks until every flush handed over is tried; false if a commit failed

    const std::filesystem::path& FilePath() const { return filePath; } // empty for an in-memory store

private:
    struct Value {
        Kind kind = Kind::Int;
        int intValue = 0;
        std::string stringValue;
    };
    using ValueMap = std::map<std::string, Value, std::less<>>;
    // What changed since a point in time: an optional wipe first, then keys set (value) or deleted (none).
    struct Batch {
        bool deleteAll = false;
        std::map<std::string, std::optional<Value>, std::less<>> changes;
        bool Empty() const { return !deleteAll && changes.empty(); }
        void MergeNewer(Batch&& newer);
    };
    class Writer;

    PrefStore();
    const Value* Find(std::string_view key, Kind kind) const;
    void Set(std::string_view key, Value&& value);

    ValueMap values;
    Batch pending;
    int groupDepth = 0;
    mutable std::set<std::string, std::less<>> warnedKeys;
    std::filesystem::path filePath;
    std::unique_ptr<Writer> writer; // null for an in-memory store and after Close
};

} // namespace platform
