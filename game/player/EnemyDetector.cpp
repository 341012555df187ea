#include "game/player/EnemyDetector.h"

void EnemyDetector::OnTriggerEnter(platform::Collider&) {}
void EnemyDetector::OnTriggerExit(platform::Collider&) {}
