/*
 * Turns the balance JSON into a Balance and shares it through the resource registry. Read walks
 * the parsed root and throws a DataError at the first bad field, which LoadFile catches and turns
 * into the error text. RegisterBalance has to succeed before FindBalance can hand the numbers out,
 * as RegisterEnemy needs when it builds its templates.
 */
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

    const json& enemies = ReadList(Member(root, "", "enemies"), "enemies");
    for (size_t e = 0; e < enemies.size(); ++e) {
        const std::string field = At("enemies", e);
        const json& entry = enemies[e];
        EnemyDef kind;
        kind.name = ReadText(Member(entry, field, "name"), Join(field, "name"), false);
        // Names must differ because RegisterEnemy creates a template under each one. Only entries
        // already accepted are compared, so for A, B, A the error names enemies[2].name.
        for (const EnemyDef& earlier : out.enemies)
            if (earlier.name == kind.name)
                throw DataError{Join(field, "name"), "\"" + kind.name + "\" is used by an earlier enemy"};
        kind.health = Positive(entry, field, "health");
        // No damage makes a harmless enemy, which a test island may want; below zero would heal.
        kind.damage = ReadNumber(Member(entry, field, "damage"), Join(field, "damage"), 0);
        kind.speed = Positive(entry, field, "speed");
        kind.moneyDrop = ReadWhole(Member(entry, field, "moneyDrop"), Join(field, "moneyDrop"), 0);
        out.enemies.push_back(std::move(kind));
    }
}

} // namespace

bool LoadBalance(const std::filesystem::path& file, Balance& out, std::string& error) {
    // LoadFile runs Read on a fresh Balance, so the enemy list starts empty even when `out`
    // already holds one.
    return LoadFile(file, out, error, Read);
}

bool RegisterBalance(const std::filesystem::path& file, std::string& error) {
    auto balance = std::make_shared<Balance>();
    if (!LoadBalance(file, *balance, error)) return false;
    // Set after loading, because a successful load assigns over the whole object.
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
