/*
 * Checks the static preference calls, which forward to whichever store is installed, and the
 * choice of the default data directory. Tests keep ownership of their stores and install raw
 * pointers, so a store has to be uninstalled before its owner forgets it. The directory test swaps
 * environment variables one case at a time.
 */
#include "platform/prefs/Prefs.h"
#include "platform/core/Log.h"
#include "platform/prefs/DataDirectory.h"
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using platform::LogCapture;
using platform::LogLevel;
using platform::Prefs;
using platform::PrefStore;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override {
        // The installed pointer is global and would outlast the test's store, so it is cleared for
        // the next test.
        Prefs::Use(nullptr);
        platform::Log::SetEcho(true);
    }
};

TEST_F(PrefsTest, CallsGoToTheInstalledStore) {
    auto store = PrefStore::OpenInMemory();
    Prefs::Use(store.get());
    EXPECT_EQ(Prefs::Current(), store.get());

    Prefs::SetInt("wood", 4);
    Prefs::SetString("name", "Cove");
    EXPECT_EQ(store->GetInt("wood"), 4);
    EXPECT_EQ(Prefs::GetString("name"), "Cove");
    EXPECT_EQ(Prefs::GetInt("missing", 8), 8);
    EXPECT_TRUE(Prefs::HasKey("wood"));
    Prefs::DeleteKey("wood");
    EXPECT_FALSE(store->HasKey("wood"));
    Prefs::DeleteAll();
    Prefs::Flush();
    EXPECT_TRUE(store->List().empty());
}

TEST_F(PrefsTest, WithNoStoreCallsReportOnceAndActLikeAnEmptyMemoryStore) {
    auto store = PrefStore::OpenInMemory();
    store->SetInt("kept", 1);
    Prefs::Use(store.get());
    Prefs::Use(nullptr);
    EXPECT_EQ(Prefs::Current(), nullptr);

    LogCapture log;
    // "kept" is 1 in the uninstalled store, so getting the default 5 shows that a separate one
    // answers.
    EXPECT_EQ(Prefs::GetInt("kept", 5), 5); // nothing of the uninstalled store leaks through
    Prefs::SetInt("gold", 3);
    EXPECT_EQ(Prefs::GetInt("gold"), 3);
    Prefs::SetString("s", "v");
    Prefs::Flush();
    EXPECT_EQ(Prefs::GetString("s"), "v");
    // Six calls were made without a store, yet they share a single report.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no preference store"));

    // Installing and uninstalling again starts a fresh, empty stand-in.
    Prefs::Use(store.get());
    EXPECT_EQ(Prefs::GetInt("gold", -1), -1);
    Prefs::Use(nullptr);
    EXPECT_EQ(Prefs::GetInt("gold", -1), -1);
    EXPECT_FALSE(store->HasKey("gold"));
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // getenv returns null for an unset variable but a pointer for an empty one; the optional
        // preserves that difference for the destructor.
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

TEST(DataDirectoryTest, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Unset, empty and relative XDG values all fall back to HOME; with neither variable set the
    // result is an empty path.
    const Case cases[] = {
        {"/xdg/data", "/home/ana", "/xdg/data/islehold"},
        {nullptr, "/home/ana", "/home/ana/.local/share/islehold"},
        {"", "/home/ana", "/home/ana/.local/share/islehold"},
        {"relative/dir", "/home/ana", "/home/ana/.local/share/islehold"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
        // Both guards end with each iteration, so no case inherits another's environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::DefaultDataDirectory(), std::filesystem::path(c.expected));
    }
}

} // namespace
