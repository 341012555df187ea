// What a flush costs the frame that calls it, next to doing the same durable commit on that thread.
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "support/Targets.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Wall time per iteration of each side's last run, for the target line: microseconds.
double flushUs = 0, commitUs = 0;

// Divides the whole span by the iteration count, so it belongs after the loop, when the count is
// final, with start taken just before it: 50 ms over 1,000 iterations gives 50 us.
double MicrosSince(std::chrono::steady_clock::time_point start, benchmark::State& state) {
    const auto spent = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
}

fs::path MakeTempDir() {
    // mkdtemp overwrites the trailing X characters in place, so the pattern has to be a writable
    // string, which then holds the name of the created directory. On failure the result is an
    // empty path.
    std::string pattern = (fs::temp_directory_path() / "islehold-prefs-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

void BM_SetIntAndFlushOnTheMainThread(benchmark::State& state) {
    fs::path dir = MakeTempDir();
    std::string error;
    auto store = platform::PrefStore::Open(dir, &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        // Leaving here keeps flushUs as it was, and at 0 it makes main leave out the target line.
        return;
    }
    const std::string keys[] = {"coins", "wave", "wood", "stone"};
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The mask cycles through the four keys, so i = 5 writes 5 to "wave", which held 1. Each
        // write thus changes the stored value.
        store->SetInt(keys[i & 3], i);
        store->Flush();
        ++i;
    }
    // Taken before Close and the directory removal, so neither counts towards the figure.
    flushUs = MicrosSince(start, state);
    store->Close();
    fs::remove_all(dir);
}
// The commit runs on the store's writer thread: wall time of the caller, CPU time of the process.
BENCHMARK(BM_SetIntAndFlushOnTheMainThread)->UseRealTime()->MeasureProcessCPUTime();

void BM_SynchronousDurableCommit(benchmark::State& state) {
    fs::path dir = MakeTempDir();
    sqlite3* db = nullptr;
    // In WAL mode, synchronous=FULL syncs the log at every commit; NORMAL would leave that to
    // checkpoints and the commits would no longer be durable one by one.
    if (sqlite3_open((dir / "sync.sqlite").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is passed on before the close.
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    // The first four iterations insert the keys, later ones update those rows, so the table stays
    // at four rows.
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, kind, value) VALUES (?1, 0, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &upsert, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    const std::string keys[] = {"coins", "wave", "wood", "stone"};
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        const std::string& key = keys[i & 3];
        // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds because keys
        // outlives every step of the statement.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, i);
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
        if (sqlite3_step(commit) != SQLITE_DONE) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_reset(commit);
        ++i;
    }
    commitUs = MicrosSince(start, state);
    // Statements are finalized first because sqlite3_close refuses with SQLITE_BUSY while any
    // remain.
    sqlite3_finalize(begin);
    sqlite3_finalize(upsert);
    sqlite3_finalize(commit);
    sqlite3_close(db);
    fs::remove_all(dir);
}
// Most of a durable commit is waiting for the disk, which no CPU clock sees.
BENCHMARK(BM_SynchronousDurableCommit)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Either figure stays 0 when a filter leaves its benchmark out, and the check also keeps the
    // division valid. With 4 us against 400 us the ratio is 100 and the target is met.
    if (flushUs > 0 && commitUs > 0)
        bench::Target("prefs: SetInt + Flush on the main thread at least 50x faster than a durable commit",
                      commitUs / flushUs >= 50,
                      bench::Format("%.0fx: %.2f us against %.1f us", commitUs / flushUs, flushUs, commitUs));
    bench::PrintTargets();
    benchmark::Shutdown();
    return 0;
}
