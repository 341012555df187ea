#pragma once
// BulletMemory: makes Bullet's own allocations come from pools we keep, so that pairs forming and
// ending while bodies move (collision algorithms, manifold arrays) stop reaching the heap once every
// pool has reached its size. Process-wide, installed by the first physics world and never removed.
namespace platform::bullet_memory {

void Install(); // idempotent; blocks Bullet took before it are still returned to the heap correctly

} // namespace platform::bullet_memory
