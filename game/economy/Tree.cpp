#include "game/economy/Tree.h"

void Tree::OnPlayerEntered(PlayerController&) {}
void Tree::OnPlayerExited(PlayerController&) {}
void Tree::Hit() {}
void Tree::Respawn() {}
void Tree::Hide() {}
