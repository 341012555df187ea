#pragma once
// The preferences the game reads and writes, routed to the store the app installed.
#include <string>
#include <string_view>

namespace platform {

class PrefStore;

class Prefs {
public:
    static void Use(PrefStore* store); // installs the store every call goes to; nullptr uninstalls
    static PrefStore* Current();       // the installed store, or nullptr

    static int GetInt(std::string_view key, int defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Flush();

    // One action of the game that changes several keys: everything set while it lives lands in one
    // commit, or none of it does.
    class CommitScope {
    public:
        CommitScope();
        ~CommitScope();
        CommitScope(const CommitScope&) = delete;
        CommitScope& operator=(const CommitScope&) = delete;

    private:
        PrefStore* store;
    };
};

} // namespace platform
