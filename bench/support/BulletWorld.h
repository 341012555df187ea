#pragma once
// A plain Bullet world with the engine's collision setup, solver and gravity, for benches that step the
// same bodies in Bullet directly beside the engine.
#include <btBulletDynamicsCommon.h>

namespace bench {

struct BulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    BulletWorld() { world.setGravity({0, -9.81f, 0}); }
};

} // namespace bench
