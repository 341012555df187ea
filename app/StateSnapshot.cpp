/*
 * Builds one JSON object from an ordered list of named writers. Registration fills two lists;
 * ToJson runs the prepares first, then calls each writer under its own key and closes whatever a
 * writer left unfinished, so the object still ends properly. Standard registers the usual fields,
 * and its order of calls is the order of the keys in the output.
 */
#include "app/StateSnapshot.h"

#include "app/GameSnapshotFields.h"
#include "app/HashSnapshotField.h"
#include "app/InputSnapshotFields.h"
#include "app/SceneReader.h"
#include "app/StandardSnapshotFields.h"
#include "app/TutorialSnapshotFields.h"
#include "app/UiSnapshotFields.h"
#include "app/WaveSnapshotFields.h"
#include "platform/core/Log.h"

#include <memory>

void StateSnapshot::AddField(std::string name, FieldWriter writer) {
    for (Field& field : fields)
        if (field.name == name) {
            field.writer = std::move(writer);
            return;
        }
    fields.push_back({std::move(name), std::move(writer)});
}

bool StateSnapshot::RemoveField(const std::string& name) {
    return std::erase_if(fields, [&](const Field& field) { return field.name == name; }) > 0;
}

std::vector<std::string> StateSnapshot::FieldNames() const {
    std::vector<std::string> names;
    for (const Field& field : fields)
        names.push_back(field.name);
    return names;
}

void StateSnapshot::AddPrepare(Prepare prepare) {
    prepares.push_back(std::move(prepare));
}

std::string StateSnapshot::ToJson() const {
    for (const Prepare& prepare : prepares)
        prepare();
    JsonWriter json;
    json.BeginObject();
    for (const Field& field : fields) {
        json.Key(field.name);
        // An empty writer is not called; its key then falls into the check below and gets null
        // with an error in the log.
        if (field.writer) field.writer(json);
        // One broken field must not break the line the test or tool parses.
        if (json.ExpectsValue()) {
            platform::Log::Error("snapshot field '" + field.name + "' wrote no value");
            json.Null();
        }
        // Depth 1 is the snapshot's own object. A writer that leaves an array open inside an
        // object is at depth 3, so two scopes are closed here and two errors logged.
        while (json.Depth() > 1) {
            platform::Log::Error("snapshot field '" + field.name + "' left a scope open");
            json.EndScope();
        }
    }
    json.EndObject();
    return json.Text();
}

StateSnapshot StateSnapshot::Standard() {
    StateSnapshot snapshot;
    // Shared ownership keeps the reader alive after this function returns: the prepare refreshes
    // the same reader that the fields given it read from, also in a copy of the snapshot.
    auto world = std::make_shared<SceneReader>();
    snapshot.AddPrepare([world] { world->Read(); });
    AddStandardSnapshotFields(snapshot);
    AddInputSnapshotFields(snapshot);
    AddUiSnapshotFields(snapshot);
    AddGameSnapshotFields(snapshot, world);
    AddWaveSnapshotFields(snapshot, world);
    AddTutorialSnapshotFields(snapshot);
    AddHashSnapshotField(snapshot);
    return snapshot;
}
