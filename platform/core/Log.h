#pragma once
// The engine's log: three levels, an optional context object, and sinks so tests can read what was said.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
    std::string contextName; // name of the context object, empty when none
};

class Log {
public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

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
