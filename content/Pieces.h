#pragma once
// The resource pieces' templates, "compounds/money" (a gold coin), "compounds/wood" (a log) and
// "compounds/iron" (an ingot): each a physical piece on the piece layer with its kind's CompoundBase
// (the coin's a CompoundMagnet, switched off), a body of about 1 kg and a solid box about 0.3 across.
// Templates outlive scene loads, so the island's builder makes them only when they are missing.
#include "platform/math/Vector3.h"

namespace content {

// Each piece's collider, full edge lengths; the shape is centred on the piece's origin.
constexpr platform::Vector3 COIN_SIZE{0.34f, 0.08f, 0.34f};
constexpr platform::Vector3 LOG_SIZE{0.5f, 0.28f, 0.28f};
constexpr platform::Vector3 INGOT_SIZE{0.46f, 0.22f, 0.28f};
constexpr float PIECE_MASS = 1;

void RegisterPieces();

} // namespace content
