#include "game/player/BulletGeneral.h"

void BulletGeneral::Initialize(float) {}
void BulletGeneral::DisableBullet() {}
void BulletGeneral::OnTriggerEnter(platform::Collider&) {}
