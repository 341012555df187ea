#pragma once
// The snapshot field of the guided first run, read from the chain as it stands when a dump is asked for:
//   "tutorial": {"step": the scene object name of the step now waiting for its actions ("" when none),
//                "completed": steps of the chain that have run to their end, "total": steps in the
//                chain, "over": the chain has ended or its first step is gone (a finished tutorial, or
//                a chain refused at load), "goal": the name of the goal arrow's target or null,
//                "goalPosition": its world position [x, y, z] or null}.
// A step counts as run once it counted its actions and all of them ended; a step without actions can
// therefore not be told apart from one not yet started and counts as not started.
class StateSnapshot;

void AddTutorialSnapshotFields(StateSnapshot& snapshot);
