#include "game/waves/MainIsland.h"

void MainIsland::OnStart() {}
void MainIsland::OnWaveStart() {}
void MainIsland::OnWaveEnd() {}
void MainIsland::BridgeDown() {}
