#include "content/Balance.h"

#include "content/DataFile.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <memory>

namespace content {
namespace {

using namespace data;

float Positive(const json& section, const std::string& path, const char* key) {
    return ReadPositive(Member(section, path, key), Join(path, key));
}

void Read(const json& root, Balance& out) {
    const json& trees = Member(root, "", "trees");
    out.trees.maxHealth = ReadWhole(Member(trees, "trees", "maxHealth"), "trees.maxHealth", 1);
    out.trees.respawnTime = Positive(trees, "trees", "respawnTime");

    const json& processing = Member(root, "", "processing");
    out.processing.transferInterval = Positive(processing, "processing", "transferInterval");

    const json& enemy = Member(root, "", "enemy");
    out.enemy.health = Positive(enemy, "enemy", "health");
    // No damage makes a harmless enemy, which a test island may want; below zero would heal.
    out.enemy.damage = ReadNumber(Member(enemy, "enemy", "damage"), "enemy.damage", 0);
    out.enemy.speed = Positive(enemy, "enemy", "speed");
    out.enemy.moneyDrop = ReadWhole(Member(enemy, "enemy", "moneyDrop"), "enemy.moneyDrop", 0);
}

} // namespace

bool LoadBalance(const std::filesystem::path& file, Balance& out, std::string& error) {
    return LoadFile(file, out, error, Read);
}

bool RegisterBalance(const std::filesystem::path& file, std::string& error) {
    auto balance = std::make_shared<Balance>();
    if (!LoadBalance(file, *balance, error)) return false;
    balance->name = BALANCE_PATH;
    platform::Resources::Register(BALANCE_PATH, balance);
    return true;
}

std::shared_ptr<const Balance> FindBalance() {
    auto balance = platform::Resources::Load<Balance>(BALANCE_PATH);
    if (!balance) platform::Log::Error(std::string("No balance registered as \"") + BALANCE_PATH + "\"");
    return balance;
}

} // namespace content
