// A balance at the ends of the int range stops there instead of wrapping round, in the saved money and
// on the label.
#include "tests/game/economy/EconomyFixture.h"

#include "platform/core/Log.h"

#include <limits>

namespace economytest {
namespace {

using platform::LogCapture;
using platform::LogLevel;

constexpr int MAX = std::numeric_limits<int>::max();
constexpr int MIN = std::numeric_limits<int>::min();

class MoneyLimitTest : public EconomyFixture {};

TEST_F(MoneyLimitTest, ChangesStopAtTheLimitsAndAreReportedOnce) {
    struct Case {
        int balance;
        std::vector<int> amounts;
        int expected;
        int warnings;
    };
    const Case cases[] = {
        {MAX - 1, {5}, MAX, 1},    {MAX - 1, {5, 1, 7}, MAX, 1}, {MIN + 1, {-5, -5}, MIN, 1},
        {MAX, {-10}, MAX - 10, 0}, {MAX - 3, {MIN}, -4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        game->money = c.balance;
        LogCapture log;
        for (int amount : c.amounts)
            game->AddMoney(amount);
        EXPECT_EQ(game->money, c.expected);
        EXPECT_EQ(CrashSnapshot()->GetInt("money", 0), c.expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        game->AddMoney(0); // moves off the limit report for the next case
    }
}

TEST_F(MoneyLimitTest, ASavedBalanceNearTheTopNeverWrapsWhenMoneyIsPickedUp) {
    // The next run starts from a saved balance two short of the limit.
    store->SetInt("money", MAX - 2);
    OrvoTemplate::GameManager::instance.Reset();
    OrvoTemplate::DataManager::instance.Reset();
    engine->GetScene().BeginBatch();
    SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
    game = SceneObject::Create("GameManager")->AddComponent<OrvoTemplate::GameManager>();
    engine->GetScene().EndBatch();
    ASSERT_EQ(game->money, MAX - 2);
    moneyLabel->text = std::to_string(MAX - 2);

    for (int coin = 0; coin < 4; ++coin) {
        Spawn(Kind::money, CARRIER_AT + Vector3{0, 0.5f, 0});
        RunFrames(3);
    }
    Seconds(0.5f);
    EXPECT_EQ(game->money, MAX);
    EXPECT_EQ(CrashSnapshot()->GetInt("money", 0), MAX);
    EXPECT_EQ(moneyLabel->text, std::to_string(MAX)) << "the label ends at the balance";

    gamePanel->AddMoney(-MAX);
    Seconds(0.5f);
    EXPECT_EQ(game->money, 0);
    EXPECT_EQ(moneyLabel->text, "0");
}

} // namespace
} // namespace economytest
