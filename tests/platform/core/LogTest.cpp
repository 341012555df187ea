// What the log quotes from outside stays short and cannot drive the terminal, and chatter stays out
// of it unless asked for.
#include "platform/core/Log.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Log;
using platform::LogCapture;
using platform::LogLevel;

// A cut keeps the first `limit` characters and then gives the size of the whole input, so
// "abc\x01" at 3 becomes "abc... (4 bytes)"; text that fits gets no length. A backslash is escaped
// too, as \x5c, so quoted text cannot pass for an escape the log wrote itself.
TEST(LogTest, AnExcerptIsCutToItsLimitWithUnprintableBytesEscapedAndTheLengthSaid) {
    struct Case {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short and plain", "pistol|3", 80, "pistol|3"},
        {"empty", "", 80, ""},
        {"a terminal escape", "\x1b[2Jred", 80, "\\x1b[2Jred"},
        {"a line break and a nul", std::string("a\nb\0c", 5), 80, "a\\x0ab\\x00c"},
        {"high bytes and a backslash", "\xff\\\x80", 80, "\\xff\\x5c\\x80"},
        {"long", std::string(8 << 20, '7'), 10, "7777777777... (8388608 bytes)"},
        {"cut before an escape", "abc\x01", 3, "abc... (4 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log::Excerpt(c.text, c.limit), c.expected);
    }
}

TEST(LogTest, VibrationIsLoggedOnlyAtTheDebugLevelAndOnlyWhenAskedFor) {
    Log::SetEcho(false);
    {
        // The inner scope ends the capture and the engine while echo is still off, so nothing
        // logged at shutdown reaches the console.
        platform::Engine engine; // its device services log the pulses a desktop cannot feel
        LogCapture log;
        platform::Device::Vibrate(platform::HapticTypes::Selection);
        EXPECT_TRUE(log.Entries().empty());
        Log::SetDebug(true);
        platform::Device::Vibrate(platform::HapticTypes::Selection);
        // The switch is static, so it is turned back off at once to keep debug lines out of later
        // tests.
        Log::SetDebug(false);
        // Stops the test here if the list is empty, before the lines below index its first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Debug);
        EXPECT_EQ(log.Entries()[0].message, "Vibration: selection");
    }
    Log::SetEcho(true);
}

} // namespace
