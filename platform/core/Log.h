#pragma once
// The engine's log: three levels, an optional context object, and sinks so tests can read what was said.
// A fourth, Debug, is for chatter (one line per event the player makes); it is dropped unless asked for,
// with SetDebug or ISLEHOLD_LOG=debug in the environment.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string contextName; // name of the context object, empty when none
};

class Log {
public:
    static void Debug(std::string_view message, const Object* context = nullptr);
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

    // Debug lines reach the echo and the sinks only while this is on; test it before building one.
    static void SetDebug(bool on);
    static bool DebugEnabled();

    // Text from outside (a saved value, a script word) as a log line may quote it: at most `limit`
    // bytes, control and non-ASCII bytes and the backslash written \xNN, and the full length said when cut.
    static std::string Excerpt(std::string_view text, size_t limit = 80);

    // Echo to standard error (on by default); tests and quiet tools turn it off.
    static void SetEcho(bool echo);
    // The lowest level echoed (Info by default).
    static void SetEchoLevel(LogLevel level);

    using Sink = std::function<void(const LogEntry&)>;
    static int AddSink(Sink sink); // returns an id for RemoveSink
    static void RemoveSink(int id);
};

// Collects every entry written while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries; }
    bool Contains(LogLevel level, std::string_view text) const; // some entry of that level contains text
    int Count(LogLevel level) const;
    void Clear() { entries.clear(); }

private:
    std::vector<LogEntry> entries;
    int sinkId = 0;
};

const char* ToString(LogLevel level);

} // namespace platform
