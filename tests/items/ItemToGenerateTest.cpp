/*
 * Checks how an ItemToGenerate rule produces items, either by looking up a fixed name or by
 * drawing from the whole database. TryGenerate makes an instance with a stack count, while
 * GenerateItemData returns just the definition; when nothing fits they give false and null. The
 * random source has a fixed seed in each test, and the loops run often enough to see the whole
 * range of outcomes.
 */
#include "ItemFixtures.h"
#include "engine/base/Random.h"
#include "game/items/ItemToGenerate.h"

#include <gtest/gtest.h>

#include <set>

namespace ew::game {
namespace {

using namespace testing;

// Builds one category in which the item at place i is named "Item" plus i and has the i-th stack
// size, so ids equal places in the vector.
std::shared_ptr<ItemDatabase> StacksOf(std::vector<int> stackSizes) {
    std::vector<ItemDatabase::CategoryDraft> categories(1);
    categories[0].name = "All";
    for (size_t i = 0; i < stackSizes.size(); ++i)
        categories[0].items.push_back(MakeItem("Item" + std::to_string(i), stackSizes[i]));
    return std::make_shared<ItemDatabase>(std::move(categories));
}

TEST(ItemToGenerate, ANamedRuleGivesItsStackSizeToTwoMore) {
    std::vector<ItemDatabase::CategoryDraft> categories(1);
    categories[0] = {"All", {MakeItem("Stone", 50)}};
    ItemDatabase db(std::move(categories));
    Random random(3);
    // A stack size of 5 may come out as 5, 6 or 7. The item itself stacks to 50, so the instance's
    // own clamping does not hide the upper values.
    const ItemToGenerate rule{false, "Stone", 5};
    std::set<int> counts;
    for (int i = 0; i < 300; ++i) {
        std::shared_ptr<SavableItem> item;
        ASSERT_TRUE(rule.TryGenerate(db, random, item));
        EXPECT_EQ(item->Name(), "Stone");
        counts.insert(item->CurrentInStack());
    }
    EXPECT_EQ(counts, (std::set<int>{5, 6, 7}));
    EXPECT_EQ(rule.GenerateItemData(db, random)->m_Name, "Stone");
}

TEST(ItemToGenerate, ANamedRuleForAnUnknownItemGivesNothing) {
    auto db = SmallDatabase();
    Random random(1);
    std::shared_ptr<SavableItem> item;
    // Names are matched by case: the database has "Stone", not "stone".
    EXPECT_FALSE((ItemToGenerate{false, "stone", 1}).TryGenerate(*db, random, item));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ((ItemToGenerate{false, "Nothing", 1}).GenerateItemData(*db, random), nullptr);
}

TEST(ItemToGenerate, ARandomRuleNeverPicksTheLastItem) {
    auto db = StacksOf({1, 1, 1, 1});
    Random random(11);
    const ItemToGenerate rule{true, "", 1};
    std::set<int> ids;
    for (int i = 0; i < 400; ++i) {
        std::shared_ptr<SavableItem> item;
        ASSERT_TRUE(rule.TryGenerate(*db, random, item));
        ids.insert(item->Id());
        ids.insert(rule.GenerateItemData(*db, random)->m_Id);
    }
    // Four items have the ids 0 to 3, and 3 must not turn up from either call, since both feed the
    // same set.
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2}));
}

TEST(ItemToGenerate, ARandomItemGetsOnePerStartedTenOfItsStack) {
    // The count is 1 plus the stack size divided by ten, rounded down: 19 gives 1 + 1 = 2, and 70
    // gives 1 + 7 = 8. The rule's own stack size of 1 plays no part.
    const std::pair<int, int> cases[] = {{1, 1}, {9, 1}, {10, 2}, {19, 2}, {20, 3}, {64, 7}, {70, 8}};
    for (auto [stackSize, expected] : cases) {
        auto db = StacksOf({stackSize}); // one item: always id 0
        Random random(5);
        std::shared_ptr<SavableItem> item;
        ASSERT_TRUE((ItemToGenerate{true, "", 1}).TryGenerate(*db, random, item));
        EXPECT_EQ(item->CurrentInStack(), std::min(expected, stackSize)) << stackSize;
    }
}

TEST(ItemToGenerate, ARandomRuleOnAnEmptyDatabaseGivesNothing) {
    ItemDatabase empty;
    Random random(2);
    std::shared_ptr<SavableItem> item;
    EXPECT_FALSE((ItemToGenerate{true, "", 1}).TryGenerate(empty, random, item));
    EXPECT_EQ((ItemToGenerate{true, "", 1}).GenerateItemData(empty, random), nullptr);
}

} // namespace
} // namespace ew::game
