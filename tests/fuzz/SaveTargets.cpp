// Targets for the values the game reads back from its preference store: a damaged or hand-edited
// save must never crash the start, and must never hand the player more (or less) than it says.
#include "tests/fuzz/FuzzTarget.h"

#include "app/JsonWriter.h"
#include "game/economy/Stacker.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/shop/GunShopPanel.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace fuzz {
namespace {

using Kind = CompoundBase::CompoundType;

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// The first line of `rest`, cut off it.
std::string_view CutLine(std::string_view& rest) {
    const size_t at = rest.find('\n');
    const std::string_view line = rest.substr(0, at);
    rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
    return line;
}

// A decimal int, or `otherwise`; the harness's own reading of its framing lines.
int IntOr(std::string_view text, int otherwise) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : otherwise;
}

// What the game writes: the parts joined by `separator`, no trailing one.
template <class T, class ToText>
std::string Joined(const std::vector<T>& values, char separator, ToText text) {
    std::string joined;
    for (const T& value : values) {
        if (!joined.empty()) joined += separator;
        joined += text(value);
    }
    return joined;
}

// "stacker_items": the carried column, kinds bottom to top ("0,0,1").
Target StackerItems() {
    Target t;
    t.name = "stacker_items";
    t.reads = "Stacker::ReadSaved (the carried column)";
    t.tokens = {",", "0", "1", "-1", "2", "00", "+1", " 1", "2147483647", "2147483648", "-2147483649", "0x1"};
    t.run = [](std::string_view input) {
        std::vector<Kind> kinds;
        const bool readable = Stacker::ReadSaved(input, kinds);
        const std::vector<std::string_view> parts =
            input.empty() ? std::vector<std::string_view>{} : Split(input, ',');
        FUZZ_CHECK(kinds.size() <= parts.size(), "more pieces than saved parts");
        for (Kind kind : kinds)
            FUZZ_CHECK(kind == Kind::wood || kind == Kind::iron, "only wood and iron are carried");
        // Nothing the game itself would have written is dropped.
        const size_t plain = static_cast<size_t>(std::count_if(
            parts.begin(), parts.end(), [](std::string_view p) { return p == "0" || p == "1"; }));
        FUZZ_CHECK(kinds.size() >= plain, "a plain 0 or 1 was lost");
        if (readable)
            for (std::string_view part : parts) {
                const int value = IntOr(part, 2); // 2 names no kind
                FUZZ_CHECK(value <= 1, "an unreadable part went unreported: " + std::string(part));
            }
        // What is rebuilt saves back to the same column.
        const std::string again =
            Joined(kinds, ',', [](Kind kind) { return std::to_string(static_cast<int>(kind)); });
        std::vector<Kind> reread;
        FUZZ_CHECK(Stacker::ReadSaved(again, reread) && reread == kinds,
                   "the rebuilt column saves differently");
        return std::string(readable ? "ok " : "skipped ") +
               std::to_string(std::min<size_t>(kinds.size(), 12));
    };
    return t;
}

// An item's "_upgrade" and "_remains". The input frames them: line 1 the saved level (an int, as the
// store keeps it), line 2 the current level's cost amounts ("10,3"), the rest the saved remains text.
Target ShopItemProgress() {
    Target t;
    t.name = "shop_item_progress";
    t.reads = "GunShopPanel::ItemInfo::ReadUpgrade and ReadRemains (an item's saved progress)";
    t.tokens = {"|",          "0",          "1",           "-1", "10", "100000",
                "2147483647", "2147483648", "-2147483648", "\n", "+3", " 3"};
    t.run = [](std::string_view input) {
        std::string_view rest = input;
        const std::string_view upgradeLine = CutLine(rest);
        const std::string_view costLine = CutLine(rest);
        const std::string_view remains = rest;
        std::vector<std::string> problems;

        const int saved = IntOr(upgradeLine, 0);
        const int upgrade = GunShopPanel::ItemInfo::ReadUpgrade(saved, "guns_upgrade", problems);
        FUZZ_CHECK(upgrade >= 0, "a level before the first");
        FUZZ_CHECK((upgrade == saved) == problems.empty(), "a changed level must be reported, and only then");

        // Amounts as the shop's data allows them: 1 .. 100000, at most a handful of entries.
        std::vector<CompoundBase::CompundInfo> costs;
        for (std::string_view part : Split(costLine, ',')) {
            if (costs.size() == 6) break;
            costs.push_back({Kind::money, std::clamp(IntOr(part, 1), 1, 100000)});
        }
        problems.clear();
        const std::vector<int> owed =
            GunShopPanel::ItemInfo::ReadRemains(remains, costs, "guns_remains", problems);
        FUZZ_CHECK(owed.size() == costs.size(), "one owed amount per cost entry");
        const std::vector<std::string_view> parts = Split(remains, '|');
        for (size_t e = 0; e < costs.size(); ++e) {
            FUZZ_CHECK(owed[e] >= 0 && owed[e] <= costs[e].amount,
                       "entry " + std::to_string(e) + " owes " + std::to_string(owed[e]));
            // A part the game could have written is taken as it stands; anything else never goes cheaper
            // than the full amount.
            const bool number = e < parts.size() && IntOr(parts[e], -1) == IntOr(parts[e], 0);
            const int value = number ? IntOr(parts[e], 0) : -1;
            const bool written =
                number && value >= 0 && value <= costs[e].amount && std::to_string(value) == parts[e];
            if (remains.empty() || !number || value < 0)
                FUZZ_CHECK(owed[e] == costs[e].amount,
                           "a missing, unreadable or negative part must owe everything");
            else if (written)
                FUZZ_CHECK(owed[e] == value, "a written part read differently");
        }
        const bool clean = problems.empty();
        const std::string again = Joined(owed, '|', [](int v) { return std::to_string(v); });
        problems.clear();
        FUZZ_CHECK(GunShopPanel::ItemInfo::ReadRemains(again, costs, "guns_remains", problems) == owed &&
                       (costs.empty() || problems.empty()),
                   "what Save writes of it reads back differently: " + again);
        return std::string(clean ? "clean " : "repaired ") + std::to_string(costs.size()) + " " +
               std::to_string(std::min<size_t>(parts.size(), 8));
    };
    return t;
}

// "current_level": the saved wave number (an int), and the advance after each finished wave. Line 1
// is the saved value, line 2 the table's length, line 3 the saved "waves_cleared" (-1: none).
Target CurrentLevel() {
    Target t;
    t.name = "current_level";
    t.reads = "LevelContainer::ReadSavedWave, ReadWavesCleared and NextWave (the saved wave number)";
    t.tokens = {"\n", "0", "1", "3", "-1", "2147483647", "-2147483648", "2147483646", "1000"};
    t.run = [](std::string_view input) {
        std::string_view rest = input;
        const int saved = IntOr(CutLine(rest), 0);
        const size_t waves = static_cast<size_t>(std::clamp(IntOr(CutLine(rest), 3), 0, 1000));
        const int savedCleared = IntOr(CutLine(rest), -1);
        std::string problem;
        int wave = LevelContainer::ReadSavedWave(saved, waves, problem);
        std::string clearedProblem;
        const int cleared = LevelContainer::ReadWavesCleared(savedCleared, wave, clearedProblem);
        FUZZ_CHECK(cleared >= 0 && cleared >= wave, "fewer waves cleared than the table's index");
        FUZZ_CHECK((cleared == savedCleared || savedCleared == -1) == clearedProblem.empty(),
                   "a changed count must be reported, and only then");
        if (waves > 0) {
            FUZZ_CHECK(wave >= 0 && static_cast<size_t>(wave) < waves, "offers no wave of the table");
            FUZZ_CHECK((wave == saved) == problem.empty(), "a changed wave must be reported, and only then");
        } else {
            FUZZ_CHECK(wave == saved && problem.empty(), "without a table the value is kept");
        }
        // A few finished waves in a row, as a long session plays them.
        for (int finished = 0; finished < 3; ++finished) {
            const int next = LevelContainer::NextWave(wave, waves);
            if (waves > 0) {
                FUZZ_CHECK(next >= 0 && static_cast<size_t>(next) < waves, "advanced out of the table");
                FUZZ_CHECK(static_cast<size_t>(next) == (static_cast<size_t>(wave) + 1) % waves,
                           "skipped or repeated a wave");
            } else {
                // Nothing to index: a value kept from the save counts up to 0 and stays there.
                FUZZ_CHECK(next == (wave < 0 ? wave + 1 : 0), "no table advanced to " + std::to_string(next));
            }
            wave = next;
        }
        return std::string(problem.empty() ? "kept" : "reset") + (waves == 0 ? " empty" : "");
    };
    return t;
}

// "left_gun" and "right_gun": the saved name goes straight to a hand, and into the state snapshot.
// One hand with every entry the character has lives for the whole run.
Target SavedGun() {
    struct Hand {
        PlayerHand* hand = nullptr;
        std::vector<platform::SceneObject*> held;
    };
    auto state = std::make_shared<Hand>();
    Target t;
    t.name = "saved_gun";
    t.reads = "PlayerHand::Equip with the saved name, and the snapshot's text of it";
    t.maxLength = 256;
    t.tokens = {"pistol", "mac", "scorpion", "axe", "", " ", "\xff", "\xc3\xa9", "\"", "\\", "\n"};
    t.run = [state](std::string_view input) {
        if (!state->hand) {
            platform::SceneObject* owner = platform::SceneObject::Create("LeftHand");
            state->hand = owner->AddComponent<PlayerHand>();
            for (const char* name : {"axe", "pistol", "mac", "scorpion"}) {
                platform::SceneObject* object = platform::SceneObject::Create(name, &owner->GetTransform());
                object->SetActive(false);
                state->hand->equipments.push_back({name, object});
                state->held.push_back(object);
            }
        }
        PlayerHand& hand = *state->hand;
        const std::string name(input);
        hand.Equip(name);
        bool known = false;
        for (size_t i = 0; i < state->held.size(); ++i) {
            const bool match = hand.equipments[i].equipmentName == name;
            known = known || match;
            FUZZ_CHECK(state->held[i]->ActiveSelf() == match,
                       "entry " + hand.equipments[i].equipmentName + " shown wrongly");
        }
        FUZZ_CHECK(hand.CurrentName() == (known ? name : std::string()), "holds something else");
        if (!known) FUZZ_CHECK(!hand.GetCurrentGun(), "an unknown name armed the hand");

        // The snapshot shows the name as saved; its line must stay one valid JSON value.
        JsonWriter writer;
        writer.BeginObject();
        writer.Key("leftWeapon");
        writer.String(name);
        writer.EndObject();
        FUZZ_CHECK(writer.Text().find('\n') == std::string::npos, "the snapshot line broke");
        const nlohmann::json parsed = nlohmann::json::parse(writer.Text(), nullptr, false);
        FUZZ_CHECK(!parsed.is_discarded() && parsed["leftWeapon"].is_string(), "not JSON: " + writer.Text());
        hand.Disequip();
        return known ? name : std::string("unknown");
    };
    return t;
}

} // namespace

std::vector<Target> SaveTargets() {
    return {StackerItems(), ShopItemProgress(), CurrentLevel(), SavedGun()};
}

} // namespace fuzz
