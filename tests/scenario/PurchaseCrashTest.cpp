// A purchase pays money and wood and records the shop's progress and the gun in hand: a kill at any
// moment must leave a store the game could have saved, so what is on disk as paid and what is on disk
// as still held always add up to what the player had. The purchase runs in a child (this test binary
// again, playing the real island), which the test SIGKILLs at a random moment around the press.
#include "tests/support/PlayedIsland.h"
#include "tests/support/ProcessRunner.h"

#include "game/economy/GunBuilding.h"
#include "game/economy/Stacker.h"
#include "game/flow/GameManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Kind = CompoundBase::CompoundType;

constexpr int MONEY_BEFORE = 50;
constexpr int FROM_LEVEL = 1; // the shop's second level asks for money and wood
constexpr const char* CHILD_VARIABLE = "ISLEHOLD_PURCHASE_CHILD";

class PurchaseCrashTest : public testing_support::PlayedIsland {};

// The child: a returning player with money and wood on the back presses the shop's first item, then
// plays on. It says where its store is and what the level costs before it presses.
TEST_F(PurchaseCrashTest, DISABLED_Child) {
    if (!std::getenv(CHILD_VARIABLE)) GTEST_SKIP() << "run by PurchaseCrashTest.AKilledPurchase…";
    platform::Log::SetEcho(false);
    ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "0,0,0,0,0"}, {"guns_remains", ""}},
                               {{"money", MONEY_BEFORE}, {"guns_upgrade", FROM_LEVEL}}));
    GunShopPanel& shop = *OrvoTemplate::UIManager::instance->gamePanel->gunShopPanel;
    GunBuilding* building = Nearest(FindAll<GunBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    LiftFinger();
    RunSeconds(0.6f);
    ASSERT_TRUE(shop.IsVisible());
    ASSERT_NE(shop.GetItemButton(0), nullptr);
    ASSERT_FALSE(shop.items.empty());
    const ItemScriptable::ItemInfo* costs = shop.items[0].GetCurrentItem();
    ASSERT_NE(costs, nullptr);
    store->Flush(); // the returning player's progress is on disk before the press
    ASSERT_TRUE(store->WaitUntilCommitted());
    std::ostringstream ready;
    ready << "ready " << dataDir.string() << " " << shop.items[0].item->itemNameID;
    for (const auto& cost : costs->upgradeCompounds)
        ready << " " << static_cast<int>(cost.compoundType) << ":" << cost.amount;
    std::printf("%s end\n", ready.str().c_str());
    std::fflush(stdout);
    // The test kills at a random moment from its reading of the line on: a little later, the press.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Tap(*shop.GetItemButton(0));
    RunFrames(60 * 30); // plays on until killed
}

int Count(const std::string& column, char kind) {
    int n = 0;
    for (size_t i = 0; i < column.size(); ++i)
        if (column[i] == kind && (i == 0 || column[i - 1] == ',')) ++n;
    return n;
}

TEST(PurchaseCrash, AKilledPurchaseNeverLeavesMoneyOrWoodPaidButNotRecorded) {
    std::mt19937 random(20270103);
    int beforeCommit = 0, afterCommit = 0;
    for (int kill = 0; kill < 24; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        ProcessRunner child(
            "/proc/self/exe",
            {"--gtest_also_run_disabled_tests", "--gtest_filter=PurchaseCrashTest.DISABLED_Child"},
            {std::string(CHILD_VARIABLE) + "=1"});
        ASSERT_TRUE(child.Start());
        ASSERT_TRUE(child.WaitForOutput(" end\n", 120)) << child.OutSoFar();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        child.Signal(SIGKILL);
        const ProcessResult result = child.Wait();
        std::istringstream line(result.out.substr(result.out.find("ready ")));
        std::string word, dir, item;
        line >> word >> dir >> item;
        ASSERT_EQ(word, "ready") << result.out;
        std::vector<std::pair<int, int>> costs; // kind, amount
        for (std::string cost; line >> cost && cost != "end";)
            costs.emplace_back(std::stoi(cost.substr(0, cost.find(':'))),
                               std::stoi(cost.substr(cost.find(':') + 1)));

        {
            std::string error;
            auto disk = platform::PrefStore::Open(dir, &error);
            ASSERT_NE(disk, nullptr) << error;
            const int level = disk->GetInt(item + GunShopPanel::ItemInfo::UPGRADE_SUFFIX);
            const std::string remains = disk->GetString(item + GunShopPanel::ItemInfo::REMAINS_SUFFIX);
            ASSERT_TRUE(level == FROM_LEVEL || level == FROM_LEVEL + 1) << level;
            // Paid per cost entry: all of it once the level is recorded, else what the remains say.
            int paidMoney = 0, paidWood = 0;
            std::istringstream owed(remains);
            for (const auto& [kind, amount] : costs) {
                std::string part;
                std::getline(owed, part, '|');
                const int paid = level > FROM_LEVEL ? amount : remains.empty() ? 0 : amount - std::stoi(part);
                if (kind == static_cast<int>(Kind::money)) paidMoney += paid;
                if (kind == static_cast<int>(Kind::wood)) paidWood += paid;
            }
            const int money = disk->GetInt("money");
            const int wood = Count(disk->GetString(Stacker::STACK_SAVE), '0');
            EXPECT_EQ(money + paidMoney, MONEY_BEFORE)
                << "money " << money << ", level " << level << ", remains '" << remains << "'";
            EXPECT_EQ(wood + paidWood, 5) << "wood " << wood << ", level " << level;
            (paidMoney > 0 ? afterCommit : beforeCommit) += 1;
        }
        fs::remove_all(fs::path(dir).parent_path());
    }
    // The kills must have landed on both sides of the purchase's commit to mean anything.
    EXPECT_GT(beforeCommit, 0);
    EXPECT_GT(afterCommit, 0);
    std::printf("[          ] %d kills before the purchase reached the disk, %d after\n", beforeCommit,
                afterCommit);
}

} // namespace
