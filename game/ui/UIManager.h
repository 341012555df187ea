#pragma once
// UIManager: the canvas' manager. Holds the three screens of a run (main, in-game, end) and the tutorial
// overlay, switches between them at the start and the end of the run, and measures the canvas for the
// code that places UI elements by screen fractions. Belongs to its scene.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

class GamePanel;
class TutorialPanel;

namespace OrvoTemplate {

class MainPanel;
class EndPanel;

class UIManager : public platform::Behaviour {
public:
    static inline platform::Ref<UIManager> instance;

    platform::Ref<MainPanel> mainPanel;
    platform::Ref<GamePanel> gamePanel;
    platform::Ref<EndPanel> endPanel;
    platform::Ref<TutorialPanel> tutorialPanel;
    platform::Vector2 canvasSize; // canvas units; zero until this manager has started

    void StartGame(); // in-game panel in, main panel out
    void EndGame(bool success);

protected:
    void OnCreate() override;
    void OnStart() override;
};

} // namespace OrvoTemplate
