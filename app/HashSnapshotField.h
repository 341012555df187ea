#pragma once
// The snapshot's `hash`: StateHash::Current() as 16 hex digits, so two runs compare by one string.
class StateSnapshot;

void AddHashSnapshotField(StateSnapshot& snapshot);
