#pragma once
// StateSnapshot: what a script's `dump` prints, one JSON object per line. Each top-level key comes from a
// registered field writer, in registration order, so a new field is one AddField call.
#include "app/JsonWriter.h"

#include <functional>
#include <string>
#include <vector>

class StateSnapshot {
public:
    // Writes exactly one JSON value: the field's content.
    using FieldWriter = std::function<void(JsonWriter&)>;

    // Runs before the fields of every line: fields that share one reading of the scene refresh it here.
    using Prepare = std::function<void()>;

    // Appends a field; a name already present keeps its place and gets the new writer.
    void AddField(std::string name, FieldWriter writer);
    void AddPrepare(Prepare prepare);
    bool RemoveField(const std::string& name);
    std::vector<std::string> FieldNames() const;

    std::string ToJson() const; // one line, no trailing newline

    // The snapshot every run starts with: frame, time, scene, platform, money, level, prefs, components,
    // then screen, input, camera, ui, then player, stack, pieces, trees, buildings, bridge, shop,
    // then wave, enemies, bullets, warnings, goal, then tutorial, then hash.
    static StateSnapshot Standard();

private:
    struct Field {
        std::string name;
        FieldWriter writer;
    };
    std::vector<Field> fields;
    std::vector<Prepare> prepares;
};
