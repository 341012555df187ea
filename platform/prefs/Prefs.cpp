#include "platform/prefs/Prefs.h"

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

#include <memory>

namespace platform {
namespace {

struct PrefsInstance {
    PrefStore* store = nullptr;
    // Stands in while no store is installed, so the game keeps running on values that live for the session.
    std::unique_ptr<PrefStore> fallback;
    bool reported = false;
};

PrefsInstance& Instance() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static PrefsInstance instance;
    return instance;
}

// The error is logged once per spell without a store and names only the first call that hit it.
PrefStore& Target(const char* call) {
    PrefsInstance& instance = Instance();
    if (instance.store) return *instance.store;
    if (!instance.reported) {
        Log::Error(std::string("Prefs::") + call +
                   " was called with no preference store installed; values are kept in memory only");
        instance.reported = true;
    }
    if (!instance.fallback) instance.fallback = PrefStore::OpenInMemory();
    return *instance.fallback;
}

} // namespace

void Prefs::Use(PrefStore* store) {
    PrefsInstance& instance = Instance();
    instance.store = store;
    instance.fallback.reset(); // the stand-in starts empty each time it is needed
    instance.reported = false;
}

PrefStore* Prefs::Current() {
    return Instance().store;
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Target("GetInt").GetInt(key, defaultValue);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Target("GetString").GetString(key, defaultValue);
}

void Prefs::SetInt(std::string_view key, int value) {
    Target("SetInt").SetInt(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Target("SetString").SetString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return Target("HasKey").HasKey(key);
}

void Prefs::DeleteKey(std::string_view key) {
    Target("DeleteKey").DeleteKey(key);
}

void Prefs::DeleteAll() {
    Target("DeleteAll").DeleteAll();
}

void Prefs::Flush() {
    Target("Flush").Flush();
}

Prefs::CommitScope::CommitScope() : store(&Target("CommitScope")) {
    store->BeginGroup();
}

Prefs::CommitScope::~CommitScope() {
    // The store may have been swapped meanwhile; the group belongs to the one it began on.
    PrefsInstance& instance = Instance();
    if (store == instance.store || store == instance.fallback.get()) store->EndGroup();
}

} // namespace platform
