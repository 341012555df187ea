#pragma once
// StateHash: one 64-bit number over the game state, so two runs of the same build, seed and input can
// be compared frame for frame: every live object in scene order (name, flags, placement, UI rect,
// component kinds), bodies' velocities, navigation agents, health, money, the carried column and every
// value of the store. Nothing about addresses or handles goes in. Parts() gives the same state piece
// by piece, so a run that drifts can be traced to the first object or key that differs.
#include <cstdint>
#include <string>
#include <vector>

class StateHash {
public:
    struct Part {
        std::string name; // "object Island[1]/Trees[0]/Tree1[2]", "money", "prefs stacker_items"
        uint64_t value = 0;
        bool operator==(const Part&) const = default;
    };

    static uint64_t Current();                          // the running engine's state now
    static std::vector<Part> Parts();                   // the same state, part by part, in hashing order
    static uint64_t Of(const std::vector<Part>& parts); // Current() is Of(Parts())
    static std::string Hex(uint64_t value);             // 16 lower-case hex digits
};
