#pragma once
// Snapshot fields of the screen, the pointer input and the camera:
//   "screen": {"width", "height"} in pixels;
//   "input":  {"pressed": a pointer is held on the play area, "joystick": [x, y], the last vector raised,
//              [0, 0] before any}; null without an InputManager;
//   "camera": {"position": [x, y, z], "euler": [x, y, z] degrees} of CameraManager's camera, else of the
//              main camera; null without either.
class StateSnapshot;

void AddInputSnapshotFields(StateSnapshot& snapshot);
