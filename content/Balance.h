#pragma once
// The island's tuning, read from content/data/balance.json: how many chops a tree takes and how soon it
// grows back, how fast the processing building works, and the enemy's health, damage, speed and the
// coins a kill drops. The shop's costs, the guns and the wave table have files of their own.
// content/data/BALANCE.md explains the numbers.
#include "content/Enemy.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Tree.h"
#include "game/waves/Enemy.h"
#include "platform/core/Asset.h"

#include <filesystem>
#include <string>

namespace content {

constexpr const char* BALANCE_PATH = "data/balance";

// The defaults are the game's built-in values, kept when the file is bad.
struct Balance : platform::Asset {
    struct Trees {
        int maxHealth = Tree::MAX_HEALTH;       // chops per life, one wood piece each
        float respawnTime = Tree::RESPAWN_TIME; // seconds from the felling chop to the regrowth
    } trees;
    struct Processing {
        float transferInterval = IronBuilding::TRANSFER_INTERVAL; // seconds per piece
    } processing;
    struct Enemies {
        float health = 100;
        float damage = ::Enemy::DAMAGE; // per swing, about one a second while it stands at the player
        float speed = ENEMY_SPEED;      // units per second while chasing
        int moneyDrop = 1;              // coins a kill drops
    } enemy;
};

// Reads and checks the file. On failure returns false, leaves `out` as it was and says which file,
// which field and why.
bool LoadBalance(const std::filesystem::path& file, Balance& out, std::string& error);
// Registers the file's numbers as BALANCE_PATH; a bad file is reported in `error`, returns false and
// registers the built-in defaults, so the game still starts.
bool RegisterBalance(const std::filesystem::path& file, std::string& error);
// The registered numbers, or the built-in defaults when none are registered.
Balance GetBalance();

} // namespace content
