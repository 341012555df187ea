/*
 * Registers one snapshot field whose writer formats the current state hash when it is called.
 */
#include "app/HashSnapshotField.h"

#include "app/StateHash.h"
#include "app/StateSnapshot.h"

namespace {

void WriteHash(JsonWriter& json) {
    json.String(StateHash::Hex(StateHash::Current()));
}

} // namespace

void AddHashSnapshotField(StateSnapshot& snapshot) {
    snapshot.AddField("hash", &WriteHash);
}
