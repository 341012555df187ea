/*
 * Adds the snapshot fields for the frame, time, scene, platform, money, level, preferences and
 * component counts. Each writer looks up its source when it is called and writes one complete JSON
 * value, keeping nothing between calls. Where a manager or store may be absent, the writer still
 * produces a value, so the line stays valid JSON.
 */
#include "app/StandardSnapshotFields.h"

#include "app/StateSnapshot.h"
#include "game/flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"

#include <map>
#include <string_view>

using OrvoTemplate::GameManager;

namespace {

// "OrvoTemplate::GameManager" -> "GameManager"; a template's arguments keep their namespaces.
std::string_view ShortClassName(std::string_view qualified) {
    // The search for "::" covers only the part before '<', or a namespace among the arguments
    // would win: "A::B<C::D>" gives "B<C::D>", where a search of the whole name would give "D>".
    const std::string_view head = qualified.substr(0, qualified.find('<'));
    const size_t colon = head.rfind("::");
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 2);
}

void WriteFrame(JsonWriter& json) {
    json.Int(platform::Time::FrameCount());
}
void WriteTime(JsonWriter& json) {
    json.Number(platform::Time::Now());
}
void WriteScene(JsonWriter& json) {
    json.String(platform::SceneManager::ActiveSceneName());
}
void WritePlatform(JsonWriter& json) {
    json.String(platform::ToString(platform::Device::Platform()));
}

void WriteMoney(JsonWriter& json) {
    // Null tells a missing manager apart from one whose money is 0.
    if (GameManager* manager = GameManager::instance.Get())
        json.Int(manager->money);
    else
        json.Null();
}

void WriteLevel(JsonWriter& json) {
    if (GameManager* manager = GameManager::instance.Get())
        json.Int(manager->level);
    else
        json.Null();
}

void WritePrefs(JsonWriter& json) {
    json.BeginObject();
    // Without a current store the result is an empty object, the same as for a store with no
    // entries.
    if (const platform::PrefStore* store = platform::Prefs::Current()) {
        for (const platform::PrefStore::Entry& entry : store->List()) {
            json.Key(entry.key);
            json.BeginObject();
            // The kind becomes an inner key, so the number 5 and the text "5" stay distinct:
            // {"int":5} against {"string":"5"}.
            if (entry.kind == platform::PrefStore::Kind::Int) {
                json.Key("int");
                json.Int(entry.intValue);
            } else {
                json.Key("string");
                json.String(entry.stringValue);
            }
            json.EndObject();
        }
    }
    json.EndObject();
}

void WriteComponents(JsonWriter& json) {
    // Counts are completed before anything is written, since one class can occur on many objects.
    // The map sorts by name, so the output does not depend on the order in which objects are
    // visited.
    std::map<std::string, int, std::less<>> counts;
    platform::Engine::Current().GetScene().ForEachObject([&](platform::SceneObject& object) {
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            const platform::Component* component = object.ComponentAt(i);
            if (!component) continue;
            const std::string_view name = component->Type().name;
            // Tested on the full name, because shortening removes the namespace it looks for.
            if (name.starts_with("platform::")) continue;
            // Keyed by the short name, so classes that differ only in namespace are added up under
            // one entry.
            ++counts[std::string(ShortClassName(name))];
        }
    });
    json.BeginObject();
    for (const auto& [name, count] : counts) {
        json.Key(name);
        json.Int(count);
    }
    json.EndObject();
}

} // namespace

void AddStandardSnapshotFields(StateSnapshot& snapshot) {
    snapshot.AddField("frame", &WriteFrame);
    snapshot.AddField("time", &WriteTime);
    snapshot.AddField("scene", &WriteScene);
    snapshot.AddField("platform", &WritePlatform);
    snapshot.AddField("money", &WriteMoney);
    snapshot.AddField("level", &WriteLevel);
    snapshot.AddField("prefs", &WritePrefs);
    snapshot.AddField("components", &WriteComponents);
}
