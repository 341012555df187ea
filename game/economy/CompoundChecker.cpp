#include "game/economy/CompoundChecker.h"

void CompoundChecker::OnTriggerEnter(platform::Collider&) {}
