#include "game/waves/LevelStarter.h"

void LevelStarter::OnPlayerEntered(PlayerController&) {}
void LevelStarter::OnPlayerExited(PlayerController&) {}
void LevelStarter::Enable() {}
void LevelStarter::UpdateSurviveText(int) {}
void LevelStarter::StartLevel() {}
