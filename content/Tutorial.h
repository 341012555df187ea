#pragma once
// The tutorial's hint overlay: a hand and an instruction text above the whole interface.
class TutorialPanel;

namespace platform {
class Transform;
}

namespace content {

// Builds the overlay as the last child of the HUD canvas (so it draws on top), invisible until the
// first hint. It never takes touches: the player taps through it onto what the hand points at.
TutorialPanel* BuildTutorialPanel(platform::Transform& canvas);

} // namespace content
