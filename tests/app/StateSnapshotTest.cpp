// The snapshot in-process: field registry, one valid line whatever a field does, and component counts.
#include "app/StateSnapshot.h"
#include "app/AppOptions.h"
#include "app/Script.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;
using platform::SceneObject;

namespace islands::deep {
// Sits in a nested namespace to show that the count drops it: the key is Lighthouse, not
// islands::deep::Lighthouse.
class Lighthouse : public platform::Behaviour {};
} // namespace islands::deep

namespace {

class Beacon : public platform::Behaviour {};
// Only the qualifier of the outer name is dropped. The template argument keeps its namespace, as
// in Holder<islands::deep::Lighthouse>.
template <class T> class Holder : public platform::Behaviour {};

// Parsing with exceptions off gives a discarded value on bad input, so a broken snapshot is
// reported together with its text instead of ending the test with an exception.
json Parse(const std::string& line) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a snapshot is one line";
    json parsed = json::parse(line, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << line;
    return parsed;
}

TEST(StateSnapshotTest, FieldsKeepTheirRegistrationOrderAndAReplacedOneItsPlace) {
    StateSnapshot snapshot;
    snapshot.AddField("b", [](JsonWriter& j) { j.Int(1); });
    snapshot.AddField("a", [](JsonWriter& j) { j.String("x"); });
    snapshot.AddField("c", [](JsonWriter& j) { j.Bool(true); });
    // Registering b a second time swaps its writer but not its place, so b stays first with the
    // value 2.
    snapshot.AddField("b", [](JsonWriter& j) { j.Int(2); });
    EXPECT_TRUE(snapshot.RemoveField("c"));
    EXPECT_FALSE(snapshot.RemoveField("c"));
    snapshot.AddField("ui", [](JsonWriter& j) {
        j.BeginObject();
        j.Key("buttons");
        j.BeginArray();
        j.String("Restart");
        j.Number(0.5);
        j.Null();
        j.EndArray();
        j.EndObject();
    });
    EXPECT_EQ(snapshot.ToJson(), R"({"b":2,"a":"x","ui":{"buttons":["Restart",0.5,null]}})");
    EXPECT_EQ(snapshot.FieldNames(), (std::vector<std::string>{"b", "a", "ui"}));
}

// Each field either leaves its value unfinished or feeds the writer awkward data, and the line
// still has to parse. The two structural mistakes are also logged as errors with the field's name.
TEST(StateSnapshotTest, ABrokenFieldStillLeavesOneValidLine) {
    // The capture has to exist before ToJson runs, because the field functions run, and their
    // errors are logged, during that call.
    platform::LogCapture capture;
    platform::Log::SetEcho(false);
    StateSnapshot snapshot;
    snapshot.AddField("silent", [](JsonWriter&) {});
    // Three things are left open: the array, the object in it and a key without a value. The key
    // is given null and both scopes are closed.
    snapshot.AddField("unclosed", [](JsonWriter& j) {
        j.BeginArray();
        j.BeginObject();
        j.Key("dangling");
    });
    snapshot.AddField("text", [](JsonWriter& j) { j.String("line\none \"quoted\" \xff tab\t"); });
    // JSON has no way to write NaN, so the number comes out as null.
    snapshot.AddField("nan", [](JsonWriter& j) { j.Number(std::numeric_limits<double>::quiet_NaN()); });
    const json s = Parse(snapshot.ToJson());
    platform::Log::SetEcho(true);
    EXPECT_TRUE(s["silent"].is_null());
    EXPECT_EQ(s["unclosed"], json::parse(R"([{"dangling":null}])"));
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, put in for the single byte
    // FF.
    EXPECT_EQ(s["text"], "line\none \"quoted\" \xef\xbf\xbd tab\t") << "a byte that is not UTF-8 is replaced";
    EXPECT_TRUE(s["nan"].is_null());
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "'silent' wrote no value"));
    EXPECT_TRUE(capture.Contains(platform::LogLevel::Error, "'unclosed' left a scope open"));
}

TEST(StateSnapshotTest, ComponentsCountLiveGameClassesByShortName) {
    platform::Engine engine;
    platform::Scene& scene = engine.GetScene();
    scene.BeginBatch();
    SceneObject* tower = SceneObject::Create("Tower");
    tower->AddComponent<islands::deep::Lighthouse>();
    tower->AddComponent<Beacon>();
    SceneObject* lamp = SceneObject::Create("Lamp", &tower->GetTransform());
    lamp->AddComponent<islands::deep::Lighthouse>();
    lamp->AddComponent<Holder<islands::deep::Lighthouse>>();
    lamp->SetActive(false); // inactive objects still hold their components
    Beacon* doomed = SceneObject::Create("Wreck")->AddComponent<Beacon>();
    scene.EndBatch();
    // Only the component is destroyed, while the Wreck object stays. The Beacon on the tower is
    // then the one that counts, since the template's copy below is left out too.
    platform::DestroyImmediate(doomed);
    // Templates are content, not the running game.
    SceneObject* prefab = platform::Resources::CreateTemplate("test/Beacon", "Beacon");
    prefab->AddComponent<Beacon>();

    const json s = Parse(StateSnapshot::Standard().ToJson());
    // Lighthouse is on the tower and on the inactive lamp, which makes 2.
    EXPECT_EQ(s["components"],
              json::parse(R"({"Beacon":1,"Holder<islands::deep::Lighthouse>":1,"Lighthouse":2})"));
    // Nothing of the game is running: no manager, no store, no scene.
    EXPECT_TRUE(s["money"].is_null());
    EXPECT_TRUE(s["level"].is_null());
    EXPECT_EQ(s["prefs"], json::object());
    EXPECT_EQ(s["scene"], "");
    EXPECT_EQ(s["frame"], 0);
}

// Builds the start of each help line from the script's own command table: two spaces, the name,
// then each argument name after one space. A command added to the table without such a line in the
// usage text fails here.
TEST(StateSnapshotTest, EveryScriptCommandIsDocumentedInHelp) {
    const std::string usage = AppOptions::Usage();
    for (const Script::Command& command : Script::Commands()) {
        std::string line = std::string("  ") + command.name;
        for (const Script::Arg& arg : command.args)
            line += std::string(" ") + arg.name;
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
}

} // namespace
