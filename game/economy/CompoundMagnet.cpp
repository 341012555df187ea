#include "game/economy/CompoundMagnet.h"

void CompoundMagnet::OnCreate() {}
void CompoundMagnet::OnFrame() {}
