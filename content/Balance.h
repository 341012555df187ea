#pragma once
// The island's tuning, read from content/data/balance.json: how many chops a tree takes and how soon it
// grows back, how fast the processing building works, and the kinds of enemy (EnemyDef), each with
// its health, damage, speed and the coins a kill drops. The shop's costs, the guns and the wave table
// have files of their own. content/data/BALANCE.md explains the numbers.
#include "content/Enemy.h"
#include "platform/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace content {

constexpr const char* BALANCE_PATH = "data/balance";

// Every number comes from the file: the game keeps no second copy of them.
struct Balance : platform::Asset {
    struct Trees {
        int maxHealth = 0;     // chops per life, one wood piece each
        float respawnTime = 0; // seconds from the felling chop to the regrowth
    } trees;
    struct Processing {
        float transferInterval = 0; // seconds per piece
    } processing;
    std::vector<EnemyDef> enemies; // at least one; the spawners place the first
};

// Reads and checks the file. On failure returns false, leaves `out` as it was and says which file,
// which field and why.
bool LoadBalance(const std::filesystem::path& file, Balance& out, std::string& error);
// Registers the file's numbers as BALANCE_PATH. A bad file registers nothing, returns false and says
// why in `error`: the game does not start on it.
bool RegisterBalance(const std::filesystem::path& file, std::string& error);
// The registered numbers, or none (logged) when the file was not registered.
std::shared_ptr<const Balance> FindBalance();

} // namespace content
