#pragma once
// Asset: shared, non-scene data registered by resource path (materials, sprites, clips, data).
#include <string>

namespace platform {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

} // namespace platform
