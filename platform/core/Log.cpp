/*
 * Turns each message into an entry, echoes it to standard error if its level is high enough, and
 * hands it to the registered sinks. The level calls all end in Write, with Debug passing a flag
 * check first. Maths misuse reports are routed here during static initialisation. LogCapture is
 * itself a sink, registered for as long as it lives.
 */
#include "platform/core/Log.h"

#include "platform/core/Object.h"
#include "platform/math/Misuse.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// The mutex guards the fields below it; the debug flag is kept apart as an atomic, so testing it
// takes no lock.
struct LogState {
    std::mutex mutex; // the prefs writer thread may log too
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

// The environment is read once, on first use, and only the exact word "debug" turns the flag on.
// SetDebug overrides it afterwards.
std::atomic<bool>& DebugOn() {
    static std::atomic<bool> on = [] {
        const char* asked = std::getenv("ISLEHOLD_LOG");
        return asked && std::strcmp(asked, "debug") == 0;
    }();
    return on;
}

LogState& State() {
    static LogState state;
    return state;
}

// Log::Error has a second, defaulted parameter, so its own address is not that of a one-argument
// function; this wrapper is.
void ReportMisuse(std::string_view message) {
    Log::Error(message);
}
// Maths reports through Misuse (it sits below the log); wherever the log is linked, those reports
// are log errors like any other.
[[maybe_unused]] const bool misuseGoesToTheLog = (Misuse::SetReporter(&ReportMisuse), true);

} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Debug(std::string_view message, const Object* context) {
    if (DebugEnabled()) Write(LogLevel::Debug, message, context);
}
void Log::Info(std::string_view message, const Object* context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, const Object* context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const Object* context) {
    Write(LogLevel::Error, message, context);
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    // The entry owns copies of the text and the context's name, so nothing after this line touches
    // the context. It dies with this call: a sink that keeps an entry must copy it, as LogCapture
    // does.
    LogEntry entry{level, std::string(message), context ? std::string(context->ObjectName()) : std::string()};
    LogState& state = State();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(state.mutex);
        if (state.echo && level >= state.echoLevel) {
            if (entry.contextName.empty())
                std::fprintf(stderr, "[%s] %s\n", ToString(level), entry.message.c_str());
            else
                std::fprintf(stderr, "[%s] %s (%s)\n", ToString(level), entry.message.c_str(),
                             entry.contextName.c_str());
        }
        if (state.sinks.empty()) return;
        sinks = state.sinks; // a sink may remove itself
    }
    // Runs with the mutex released, because a sink that logs or removes itself locks it again and
    // std::mutex is not recursive. The echo level plays no part here: sinks get entries too low to
    // be echoed.
    for (auto& [id, sink] : sinks)
        sink(entry);
}

void Log::SetDebug(bool on) {
    DebugOn().store(on, std::memory_order_relaxed);
}

bool Log::DebugEnabled() {
    return DebugOn().load(std::memory_order_relaxed);
}

// The limit counts bytes of the source, so the result can be longer: a newline becomes the four
// characters \x0a. Escaping the backslash too keeps a literal \x0a in the text distinct from a
// real newline. A 95-byte text at limit 80 ends in "... (95 bytes)".
std::string Log::Excerpt(std::string_view text, size_t limit) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    const size_t shown = text.size() < limit ? text.size() : limit;
    out.reserve(shown + 24);
    for (size_t i = 0; i < shown; ++i) {
        // Unsigned, since a plain char may be negative for bytes from 0x80 up, which would spoil
        // the shift into HEX.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte >= 0x7f || byte == '\\') {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void Log::SetEcho(bool echo) {
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

void Log::SetEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().echoLevel = level;
}

// Ids count up from 1 and are not reused, so removing an id twice cannot take out another sink.
int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    auto& sinks = State().sinks;
    std::erase_if(sinks, [id](const auto& s) { return s.first == id; });
}

LogCapture::LogCapture() {
    sinkId = Log::AddSink([this](const LogEntry& e) { entries.push_back(e); });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
}

// A case-sensitive substring search; an empty text matches any entry of the level.
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries)
        n += e.level == level;
    return n;
}

} // namespace platform
