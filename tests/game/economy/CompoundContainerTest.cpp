// The resource kinds as text and numbers, and the scene's kind-to-icon table.
#include "game/economy/CompoundContainer.h"
#include "game/economy/CompoundBase.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Kind = CompoundBase::CompoundType;
using platform::SceneObject;
using platform::Sprite;

TEST(CompoundTypeTest, NamesAndNumbersAreTheSavedOnes) {
    struct Case {
        Kind kind;
        int number;
        const char* name;
    };
    // The numbers are written into saves and the names into template paths: neither may drift.
    for (const Case& c :
         {Case{Kind::money, -1, "money"}, Case{Kind::wood, 0, "wood"}, Case{Kind::iron, 1, "iron"}}) {
        EXPECT_EQ(static_cast<int>(c.kind), c.number) << c.name;
        EXPECT_EQ(CompoundBase::NameOf(c.kind), c.name);
        // Starts as money, so for wood and iron the value can be right only if TryParse wrote it.
        Kind parsed = Kind::money;
        ASSERT_TRUE(CompoundBase::TryParse(c.name, parsed)) << c.name;
        EXPECT_EQ(parsed, c.kind);
    }
    Kind untouched = Kind::iron;
    // An unknown name, a capital letter, an empty text and a trailing space: the match has to be
    // exact, with no trimming and no folding of case.
    for (const char* bad : {"gold", "Wood", "", "wood "}) {
        EXPECT_FALSE(CompoundBase::TryParse(bad, untouched)) << bad;
        EXPECT_EQ(untouched, Kind::iron) << "a failed parse leaves the value alone";
    }
    // A number outside the known kinds gives an empty name, so a caller can test for that instead
    // of having to check the range first.
    EXPECT_EQ(CompoundBase::NameOf(static_cast<Kind>(7)), "");
}

class CompoundContainerTest : public testing::Test {
protected:
    // The echo switch is static and so outlives the test; TearDown turns it back on for the tests
    // that run afterwards.
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }

    static std::shared_ptr<Sprite> MakeSprite(const char* name) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        return sprite;
    }
    // Wood has two rows with money between them, and iron has none, so one table serves both the
    // duplicate and the missing case.
    CompoundContainer* MakeTable(const char* objectName) {
        auto* table = SceneObject::Create(objectName)->AddComponent<CompoundContainer>();
        table->nullSprite = nullSprite;
        table->compoundHolders = {{Kind::wood, firstWood}, {Kind::money, coin}, {Kind::wood, secondWood}};
        return table;
    }

    // GoogleTest makes a new fixture object per test, so each test has its own engine. As the
    // first member it is built before the sprites and destroyed after them.
    platform::Engine engine;
    std::shared_ptr<Sprite> nullSprite = MakeSprite("null");
    std::shared_ptr<Sprite> firstWood = MakeSprite("wood-a");
    std::shared_ptr<Sprite> secondWood = MakeSprite("wood-b");
    std::shared_ptr<Sprite> coin = MakeSprite("coin");
};

TEST_F(CompoundContainerTest, LooksUpTheFirstRowOfAKindAndFallsBackToTheNullSprite) {
    CompoundContainer* table = MakeTable("Icons");
    EXPECT_EQ(table->GetCompoundSpriteFromType(Kind::wood), firstWood)
        << "a kind listed twice: the first row";
    EXPECT_EQ(table->GetCompoundSpriteFromType(Kind::money), coin);
    EXPECT_EQ(table->GetCompoundSpriteFromType(Kind::iron), nullSprite) << "no row for iron";

    // The fallback itself may be null, so callers have to be ready for a lookup that returns no
    // sprite.
    table->compoundHolders.clear();
    table->nullSprite = nullptr;
    EXPECT_EQ(table->GetCompoundSpriteFromType(Kind::money), nullptr) << "an empty table answers none";
}

// The first table stays registered for as long as it exists. When its scene goes, the slot counts
// as free, and the new scene's table can take it although nobody cleared it by hand.
TEST_F(CompoundContainerTest, TheFirstTableRegistersAndATableOfANewSceneTakesOver) {
    CompoundContainer* first = MakeTable("First");
    CompoundContainer* second = MakeTable("Second");
    EXPECT_EQ(CompoundContainer::instance.Get(), first);
    EXPECT_FALSE(second->IsDestroyed()) << "an extra table is ignored, not removed";

    engine.GetSceneLoader().Register(0, "Next",
                                     [] { SceneObject::Create("Third")->AddComponent<CompoundContainer>(); });
    platform::SceneManager::LoadScene(0);
    // The load is carried out by the frame: the old scene goes and the registered function builds
    // the new one.
    engine.RunFrame(1 / 60.0f);
    // Stops the test if no table is registered, since the next check reads through the instance.
    ASSERT_TRUE(CompoundContainer::instance);
    EXPECT_EQ(CompoundContainer::instance->GetSceneObject().name, "Third")
        << "the destroyed table of the old scene counts as none";
}

} // namespace
