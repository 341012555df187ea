#include "game/waves/Enemy.h"

platform::Animator* Enemy::anim() const {
    return nullptr;
}
platform::NavAgent* Enemy::agent() const {
    return nullptr;
}
void Enemy::DealDamage(float) {}
void Enemy::DamagePlayer() {}
void Enemy::OnCreate() {}
void Enemy::OnFrame() {}
void Enemy::OnContactEnter(platform::Contact&) {}
void Enemy::OnContactExit(platform::Contact&) {}
