#include "game/economy/PlayerDetector.h"

void PlayerDetector::OnTriggerEnter(platform::Collider&) {}
void PlayerDetector::OnTriggerExit(platform::Collider&) {}
