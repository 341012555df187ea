// islehold_fuzz: a seeded random-mutation fuzzer for the game's readers of outside text, built with
// the project's own compiler (the sanitizer build gives it address and undefined-behaviour checks).
//
//   islehold_fuzz list
//   islehold_fuzz run TARGET [--seconds S] [--seed N] [--time-limit-ms MS] [--findings DIR] [--corpus DIR]
//   islehold_fuzz replay TARGET FILE...
//   islehold_fuzz check            every corpus file through its target once (a quick regression run)
//
// Inputs start from the target's corpus (tests/fuzz/corpus/TARGET/) and the real files it names;
// mutants that make the reader answer in a way not seen before join the pool. A crash, a sanitizer
// report, an exception out of the reader, a broken rule (FUZZ_CHECK) or an input slower than the
// time limit is saved under the findings folder as TARGET-KIND-HASH and named on standard error.
#include "tests/fuzz/FuzzTarget.h"

#include "content/Sprites.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace fuzz {

std::string Shape(std::string_view text) {
    std::string shape;
    bool quoted = false;
    for (char c : text) {
        if (c == '"' || c == '\'')
            quoted = !quoted;
        else if (!quoted && (c < '0' || c > '9'))
            shape += c;
    }
    return shape;
}

} // namespace fuzz

namespace {

using fuzz::Target;

uint64_t Fnv(std::string_view bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// What a crash handler may touch: it runs inside a dying process, so everything it needs is laid
// out before each input and written with plain system calls.
struct CrashRoom {
    char prefix[1024] = {}; // findings folder + "/" + target name
    const std::string* input = nullptr;
    std::atomic<int64_t> startedNs{0}; // when the input now running began; 0 between inputs
    std::atomic<bool> saved{false};
};
CrashRoom crashRoom;

void AppendHex(char* out, uint64_t value) {
    for (int i = 15; i >= 0; --i) {
        out[i] = "0123456789abcdef"[value & 15];
        value >>= 4;
    }
    out[16] = 0;
}

// Async-signal-safe: no allocation, no stdio.
void SaveCurrent(const char* kind) {
    if (!crashRoom.input || crashRoom.saved.exchange(true)) return;
    char path[1200];
    size_t n = strlen(crashRoom.prefix);
    memcpy(path, crashRoom.prefix, n);
    path[n++] = '-';
    const size_t kindLength = strlen(kind);
    memcpy(path + n, kind, kindLength);
    n += kindLength;
    path[n++] = '-';
    AppendHex(path + n, Fnv(*crashRoom.input));
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        const std::string& bytes = *crashRoom.input;
        ssize_t written = write(fd, bytes.data(), bytes.size());
        (void)written;
        close(fd);
    }
    const char* lead = "\nFINDING: the input now running was saved as ";
    ssize_t said = write(2, lead, strlen(lead));
    said = write(2, path, strlen(path));
    said = write(2, "\n", 1);
    (void)said;
}

#if defined(__SANITIZE_ADDRESS__)
void OnDeath() {
    SaveCurrent("crash");
}
#endif

void OnSignal(int signal) {
    SaveCurrent("crash");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallCrashHandlers() {
    // The undefined-behaviour checks end the process by abort (UBSAN_OPTIONS=abort_on_error=1) and
    // call no death callback, so the abort is caught here in every build.
    std::signal(SIGABRT, OnSignal);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(OnDeath); // the address checks own the other signals
#else
    for (int s : {SIGSEGV, SIGFPE, SIGILL, SIGBUS})
        std::signal(s, OnSignal);
#endif
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Ends the process when one input runs longer than the limit: a hang is a finding too.
void StartWatchdog(int64_t limitMs) {
    std::thread([limitMs] {
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int64_t started = crashRoom.startedNs.load();
            if (started != 0 && NowNs() - started > limitMs * 1000000) {
                SaveCurrent("hang");
                const char* why = "FINDING: an input ran longer than the time limit\n";
                ssize_t said = write(2, why, strlen(why));
                (void)said;
                _exit(3);
            }
        }
    }).detach();
}

struct Outcome {
    bool failed = false;
    std::string kind;    // "check" or "exception" when failed
    std::string summary; // the target's answer, or what went wrong
};

Outcome RunOne(const Target& target, const std::string& input) {
    crashRoom.input = &input;
    crashRoom.startedNs = NowNs();
    Outcome outcome;
    try {
        outcome.summary = target.run(input);
    } catch (const fuzz::FuzzFailure& failure) {
        outcome = {true, "check", failure.what()};
    } catch (const std::exception& problem) {
        outcome = {true, "exception", std::string("the reader threw: ") + problem.what()};
    } catch (...) {
        outcome = {true, "exception", "the reader threw something"};
    }
    crashRoom.startedNs = 0;
    return outcome;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Seeds(const Target& target, const fs::path& corpus) {
    std::vector<std::string> seeds;
    std::error_code ec;
    std::vector<fs::path> files(target.seedFiles.begin(), target.seedFiles.end());
    if (fs::is_directory(corpus, ec))
        for (const fs::directory_entry& entry : fs::directory_iterator(corpus, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin() + static_cast<std::ptrdiff_t>(target.seedFiles.size()), files.end());
    for (const fs::path& file : files)
        seeds.push_back(ReadFile(file));
    if (seeds.empty()) seeds.push_back("");
    return seeds;
}

// Byte-level mutations with the format's own pieces mixed in.
class Mutator {
public:
    explicit Mutator(uint64_t seed) : rng(seed) {}

    std::string Mutate(const std::string& parent, const Target& target,
                       const std::vector<std::string>& pool) {
        std::string s = parent;
        const size_t steps = 1 + Below(6);
        for (size_t k = 0; k < steps; ++k)
            Step(s, target, pool);
        if (s.size() > target.maxLength) s.resize(target.maxLength);
        return s;
    }

    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); }

private:
    static constexpr const char* NUMBERS[] = {"0",
                                              "-0",
                                              "1",
                                              "-1",
                                              "2",
                                              "127",
                                              "128",
                                              "255",
                                              "256",
                                              "65535",
                                              "100000",
                                              "100001",
                                              "2147483647",
                                              "2147483648",
                                              "-2147483648",
                                              "-2147483649",
                                              "4294967295",
                                              "4294967296",
                                              "9223372036854775807",
                                              "9223372036854775808",
                                              "-9223372036854775809",
                                              "18446744073709551616",
                                              "1e308",
                                              "1e309",
                                              "-1e309",
                                              "1e-320",
                                              "3.4e38",
                                              "3.5e38",
                                              "nan",
                                              "inf",
                                              "0x7f",
                                              "+1",
                                              "1.",
                                              ".5",
                                              "00"};

    std::string Token(const Target& target) {
        if (!target.tokens.empty() && Below(3) != 0) return target.tokens[Below(target.tokens.size())];
        return NUMBERS[Below(std::size(NUMBERS))];
    }

    void Step(std::string& s, const Target& target, const std::vector<std::string>& pool) {
        const size_t at = Below(s.size() + 1);
        switch (Below(11)) {
        case 0: // flip a bit
            if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1: // any byte
            if (!s.empty()) s[Below(s.size())] = static_cast<char>(Below(256));
            break;
        case 2: // insert a few bytes
            s.insert(at, std::string(1 + Below(4), static_cast<char>(Below(256))));
            break;
        case 3: // erase a run
            if (!s.empty()) s.erase(Below(s.size()), 1 + Below(std::min<size_t>(s.size(), 16)));
            break;
        case 4: // copy a run elsewhere
            if (!s.empty()) {
                const size_t from = Below(s.size());
                const std::string run = s.substr(from, 1 + Below(std::min<size_t>(s.size() - from, 64)));
                s.insert(Below(s.size() + 1), run);
            }
            break;
        case 5: // a piece of the format
        case 6:
            s.insert(at, Token(target));
            break;
        case 7: { // a number for a number
            const size_t digit = s.find_first_of("0123456789", Below(s.size() + 1));
            if (digit == std::string::npos) {
                s.insert(at, Token(target));
                break;
            }
            size_t end = digit;
            while (end < s.size() && std::strchr("0123456789.eE+-", s[end]) && s[end] != 0)
                ++end;
            s.replace(digit, end - digit, NUMBERS[Below(std::size(NUMBERS))]);
            break;
        }
        case 8: { // another pool entry's tail after this one's head
            const std::string& other = pool[Below(pool.size())];
            s = s.substr(0, at) + other.substr(Below(other.size() + 1));
            break;
        }
        case 9: // cut short
            s.resize(at);
            break;
        case 10: // overwrite with a token
            if (!s.empty()) {
                const std::string token = Token(target);
                const size_t from = Below(s.size());
                s.replace(from, std::min(token.size(), s.size() - from), token);
            }
            break;
        }
    }

    std::mt19937_64 rng;
};

struct Options {
    double seconds = 60;
    uint64_t seed = 0;
    bool seedGiven = false;
    int64_t timeLimitMs = 2000;
    fs::path findings = "fuzz-findings";
    std::optional<fs::path> corpus;
};

fs::path CorpusOf(const Target& target, const Options& options) {
    return options.corpus ? *options.corpus
                          : fs::path(ISLEHOLD_SOURCE_DIR) / "tests/fuzz/corpus" / target.name;
}

void Prepare(const Target& target, const fs::path& findings) {
    std::error_code ec;
    fs::create_directories(findings, ec);
    const std::string prefix = (findings / target.name).string();
    std::snprintf(crashRoom.prefix, sizeof crashRoom.prefix, "%s", prefix.c_str());
    crashRoom.saved = false;
}

fs::path SaveFinding(const Target& target, const fs::path& findings, const std::string& kind,
                     const std::string& input) {
    char hex[17];
    AppendHex(hex, Fnv(input));
    const fs::path file = findings / (target.name + "-" + kind + "-" + hex);
    std::ofstream(file, std::ios::binary) << input;
    return file;
}

constexpr size_t MAX_POOL = 2000;

int Run(const Target& target, const Options& options) {
    Prepare(target, options.findings);
    StartWatchdog(options.timeLimitMs);
    const uint64_t seed = options.seedGiven ? options.seed : static_cast<uint64_t>(NowNs());
    Mutator mutator(seed ^ Fnv(target.name));
    std::vector<std::string> pool = Seeds(target, CorpusOf(target, options));
    const size_t seeds = pool.size();
    std::set<std::string> answers;
    std::set<std::string> reported; // one saved file per kind of finding
    uint64_t inputs = 0;
    uint64_t findings = 0;
    int64_t slowestNs = 0;

    const Clock::time_point start = Clock::now();
    const auto budget = std::chrono::duration<double>(options.seconds);
    for (size_t i = 0;; ++i) {
        // The seeds go through as they are first. Then half the mutants grow from a seed, so the real
        // files' structure is never bred out of the pool.
        const size_t parent = mutator.Below(2) == 0 ? mutator.Below(seeds) : mutator.Below(pool.size());
        std::string input = i < seeds ? pool[i] : mutator.Mutate(pool[parent], target, pool);
        const int64_t began = NowNs();
        const Outcome outcome = RunOne(target, input);
        slowestNs = std::max(slowestNs, NowNs() - began);
        ++inputs;
        if (outcome.failed) {
            ++findings;
            if (reported.insert(outcome.kind + fuzz::Shape(outcome.summary)).second) {
                const fs::path file = SaveFinding(target, options.findings, outcome.kind, input);
                std::cerr << "FINDING " << target.name << " (" << outcome.kind << "): " << outcome.summary
                          << "\n  input saved as " << file.string() << "\n";
            }
        } else if (answers.insert(outcome.summary).second && i >= seeds) {
            // A full pool makes room by dropping a mutant, never a seed.
            if (pool.size() < MAX_POOL)
                pool.push_back(std::move(input));
            else if (pool.size() > seeds)
                pool[seeds + mutator.Below(pool.size() - seeds)] = std::move(input);
        }
        if ((inputs & 63) == 0 && Clock::now() - start >= budget) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("fuzz %-20s %10llu inputs in %6.1f s (%8.0f/s), slowest %7.2f ms, %zu answers, pool %zu, "
                "%llu findings, seed %llu\n",
                target.name.c_str(), static_cast<unsigned long long>(inputs), elapsed,
                static_cast<double>(inputs) / elapsed, static_cast<double>(slowestNs) / 1e6, answers.size(),
                pool.size(), static_cast<unsigned long long>(findings),
                static_cast<unsigned long long>(seed));
    return findings == 0 ? 0 : 1;
}

// Each file once through the target; what goes wrong is printed, nothing is saved.
int Replay(const Target& target, const std::vector<fs::path>& files) {
    int failures = 0;
    for (const fs::path& file : files) {
        const std::string input = ReadFile(file);
        const Outcome outcome = RunOne(target, input);
        if (outcome.failed) {
            ++failures;
            std::cerr << "FAIL " << target.name << " " << file.string() << " (" << outcome.kind
                      << "): " << outcome.summary << "\n";
        }
    }
    return failures == 0 ? 0 : 1;
}

int Usage() {
    std::cerr << "usage: islehold_fuzz list | run TARGET [--seconds S] [--seed N] [--time-limit-ms MS] "
                 "[--findings DIR] [--corpus DIR] | replay TARGET FILE... | check\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();

    platform::Engine engine; // the shop's icons and the hand's objects need one
    content::RegisterSprites();
    platform::Log::SetEcho(false);

    // Data targets write every input to a file: in memory where there is a memory file system.
    std::error_code shm;
    std::string folderName =
        std::string(fs::is_directory("/dev/shm", shm) ? "/dev/shm" : "/tmp") + "/islehold-fuzz-XXXXXX";
    char* folder = folderName.data();
    if (!mkdtemp(folder)) {
        std::perror("islehold_fuzz: no temporary folder");
        return 1;
    }
    const fuzz::Workspace room{folder};
    std::vector<Target> targets = fuzz::SaveTargets();
    for (std::vector<Target> more : {fuzz::DataFileTargets(room), fuzz::AppTargets()})
        for (Target& t : more)
            targets.push_back(std::move(t));
    auto find = [&](const std::string& name) -> const Target* {
        for (const Target& t : targets)
            if (t.name == name) return &t;
        std::cerr << "islehold_fuzz: no target '" << name << "' (see islehold_fuzz list)\n";
        return nullptr;
    };

    InstallCrashHandlers();
    int status = 2;
    if (args[0] == "list") {
        for (const Target& t : targets)
            std::printf("%-20s %s\n", t.name.c_str(), t.reads.c_str());
        status = 0;
    } else if (args[0] == "check") {
        status = 0;
        for (const Target& t : targets) {
            std::vector<fs::path> files = t.seedFiles;
            std::error_code ec;
            for (const fs::directory_entry& e : fs::directory_iterator(CorpusOf(t, {}), ec))
                files.push_back(e.path());
            status |= Replay(t, files);
            std::printf("check %-20s %zu inputs\n", t.name.c_str(), files.size());
        }
    } else if (args[0] == "replay" && args.size() >= 3) {
        if (const Target* t = find(args[1]))
            status = Replay(*t, std::vector<fs::path>(args.begin() + 2, args.end()));
    } else if (args[0] == "run" && args.size() >= 2) {
        Options options;
        bool good = true;
        for (size_t i = 2; i < args.size() && good; i += 2) {
            good = i + 1 < args.size();
            if (!good) break;
            const std::string& value = args[i + 1];
            if (args[i] == "--seconds") {
                options.seconds = std::atof(value.c_str());
            } else if (args[i] == "--seed") {
                options.seed = std::strtoull(value.c_str(), nullptr, 10);
                options.seedGiven = true;
            } else if (args[i] == "--time-limit-ms") {
                options.timeLimitMs = std::atoll(value.c_str());
            } else if (args[i] == "--findings") {
                options.findings = value;
            } else if (args[i] == "--corpus") {
                options.corpus = value;
            } else {
                good = false;
            }
        }
        if (!good || options.seconds <= 0 || options.timeLimitMs <= 0)
            status = Usage();
        else if (const Target* t = find(args[1]))
            status = Run(*t, options);
    } else {
        status = Usage();
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
