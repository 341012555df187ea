#pragma once
// The fields every snapshot carries. Later fields (ui, screen, input, camera) are added the same way.
class StateSnapshot;

// frame, time, scene, platform, money, level, prefs, components, in that order.
void AddStandardSnapshotFields(StateSnapshot& snapshot);
