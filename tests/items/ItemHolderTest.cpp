/*
 * Checks how an item holder adds, removes and swaps stacks, and how the collection helpers spread
 * such changes over several holders. Tests fill holders from the small database, act on them, then
 * read back the stack count, the reported amount and the number of Updated signals. The reported
 * amount comes back through a reference, so several tests preset it to a wrong value to prove that
 * it is written. Listener counts are checked as well, since an item instance can leave its holder
 * or outlive it.
 */
#include "ItemFixtures.h"
#include "game/items/CollectionUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace ew::game {
namespace {

using namespace testing;

class ItemHolderTest : public ::testing::Test {
protected:
    std::shared_ptr<ItemDatabase> db = SmallDatabase();
    std::shared_ptr<const ItemData> stone = db->GetItemByName("Stone"); // stack 10
    std::shared_ptr<const ItemData> stick = db->GetItemByName("Stick"); // stack 20
};

TEST_F(ItemHolderTest, AnEmptyHolderTakesUpToTheStackSize) {
    ItemHolder holder;
    UpdateCounter updates(holder);
    int added = 0;
    EXPECT_TRUE(holder.TryAddItem(stone, 15, added));
    EXPECT_EQ(added, 10);
    EXPECT_EQ(CountIn(holder), 10);
    EXPECT_EQ(updates.count, 2) << "once for the stack, once more after";
}

TEST_F(ItemHolderTest, AFullHolderTakesNoneButStillUpdates) {
    ItemHolder holder;
    Fill(holder, *db, "Stone", 10);
    UpdateCounter updates(holder);
    // Starts at 7 so that the 0 below can come from the call alone.
    int added = 7;
    EXPECT_FALSE(holder.TryAddItem(stone, 5, added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(CountIn(holder), 10);
    // A failed add to a full stack of the same kind signals twice, unlike the refusal of another
    // kind, which signals nothing.
    EXPECT_EQ(updates.count, 2);
}

TEST_F(ItemHolderTest, AHolderRefusesAnotherKindAndChangesNothing) {
    ItemHolder holder;
    Fill(holder, *db, "Stone", 4);
    auto before = holder.CurrentItem();
    UpdateCounter updates(holder);
    int added = 3;
    EXPECT_FALSE(holder.TryAddItem(stick, 5, added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(holder.CurrentItem(), before);
    EXPECT_EQ(CountIn(holder), 4);
    EXPECT_EQ(updates.count, 0);
}

TEST_F(ItemHolderTest, AddedItemsStartFromTheGivenPropertyValues) {
    ItemHolder holder;
    // The definition gives an axe 100 durability; the list passed in takes its place for the new
    // instance, which starts at 40.
    ItemProperty::PropertyValueList custom{Durability(40)};
    int added = 0;
    ASSERT_TRUE(holder.TryAddItem(db->GetItemByName("Axe"), 1, added, &custom));
    EXPECT_FLOAT_EQ(DurabilityOf(*holder.CurrentItem()), 40.f);
}

TEST_F(ItemHolderTest, AmountsOutsideTheUsualRangeAreSafe) {
    ItemHolder holder;
    int added = 0;
    EXPECT_FALSE(holder.TryAddItem(stone, 0, added));
    EXPECT_FALSE(holder.TryAddItem(stone, -5, added));
    EXPECT_FALSE(holder.HasItem()) << "no empty-stack item is left behind";
    Fill(holder, *db, "Stone", 3);
    // Adding the request to the 3 present would overflow an int, so the free room of 10 - 3 = 7
    // has to bound it first.
    EXPECT_TRUE(holder.TryAddItem(stone, std::numeric_limits<int>::max(), added));
    EXPECT_EQ(added, 7);
    int removed = 0;
    holder.RemoveFromStack(-4, removed);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(CountIn(holder), 10);
}

TEST_F(ItemHolderTest, AnOverfullStackLosesNothingWhenOfferedMore) {
    ItemHolder holder;
    Fill(holder, *db, "Stone", 5);
    holder.CurrentItem()->SetCurrentInStack(12); // the setter does not clamp
    int added = 0;
    // The room left is 10 - 12 = -2; it must not be reported as a negative amount or cut the stack
    // back to 10.
    EXPECT_FALSE(holder.TryAddItem(stone, 1, added));
    EXPECT_EQ(added, 0);
    EXPECT_EQ(CountIn(holder), 12);
}

TEST_F(ItemHolderTest, RemovingFromAStack) {
    struct Case {
        int amount, removed, left;
    };
    // Asking for 5 of 3 takes 3 and leaves none; a stack that reaches zero also clears the holder.
    for (const Case c : {Case{3, 3, 0}, Case{5, 3, 0}, Case{2, 2, 1}, Case{0, 0, 3}}) {
        ItemHolder holder;
        Fill(holder, *db, "Stone", 3);
        int removed = -1;
        holder.RemoveFromStack(c.amount, removed);
        EXPECT_EQ(removed, c.removed) << c.amount;
        EXPECT_EQ(CountIn(holder), c.left) << c.amount;
        EXPECT_EQ(holder.HasItem(), c.left > 0) << c.amount;
    }
    ItemHolder empty;
    int removed = -1;
    empty.RemoveFromStack(2, removed);
    EXPECT_EQ(removed, 0);
}

TEST_F(ItemHolderTest, SetItemMovesTheListenersToTheNewInstance) {
    ItemHolder holder;
    auto first = std::make_shared<SavableItem>(stone, 2);
    auto second = std::make_shared<SavableItem>(stone, 3);
    holder.SetItem(first);
    UpdateCounter updates(holder);
    holder.SetItem(second);
    EXPECT_EQ(updates.count, 1);
    first->SetCurrentInStack(1);
    EXPECT_EQ(updates.count, 1) << "the previous instance is no longer heard";
    second->SetCurrentInStack(1);
    EXPECT_EQ(updates.count, 2);
    EXPECT_EQ(first->StackChanged.ListenerCount(), 0u);
}

TEST_F(ItemHolderTest, MovingAnInstanceBetweenHoldersKeepsOneListenerEach) {
    auto holders = MakeHolders(2);
    Fill(*holders[0], *db, "Axe", 1);
    auto axe = holders[0]->CurrentItem();
    // For a moment both holders refer to the axe; clearing the first must drop its own listener
    // and leave the second's in place.
    holders[1]->SetItem(axe);
    holders[0]->SetItem(nullptr);
    UpdateCounter source(*holders[0]), target(*holders[1]);
    axe->GetPropertyValue("Durability")->SetValue(ItemProperty::Type::Float, ItemProperty::Float{5.f, 100.f}, true);
    EXPECT_EQ(source.count, 0);
    EXPECT_EQ(target.count, 1);
}

TEST_F(ItemHolderTest, SetItemRPCRedrawsTheSlotInsteadOfUpdating) {
    ItemHolder holder;
    UpdateCounter updates(holder);
    // Keeps the redraw callback alive: once this is reset, the holder no longer reaches the
    // lambda.
    auto life = std::make_shared<char>();
    int redraws = 0;
    holder.SetSlot(Ref<Slot>(), Callback<>(life, [&] { ++redraws; }));
    holder.SetItemRPC(std::make_shared<SavableItem>(stone, 4));
    EXPECT_EQ(CountIn(holder), 4);
    EXPECT_EQ(updates.count, 0);
    EXPECT_EQ(redraws, 1);
    // Clearing by RPC redraws too, which makes two redraws before the slot goes away.
    holder.SetItemRPC(nullptr);
    EXPECT_FALSE(holder.HasItem());
    EXPECT_EQ(updates.count, 0);
    life.reset(); // the slot is gone
    holder.SetItemRPC(std::make_shared<SavableItem>(stone, 1));
    EXPECT_EQ(redraws, 2);
}

TEST_F(ItemHolderTest, AnInstanceMayOutliveItsHolder) {
    auto holder = std::make_shared<ItemHolder>();
    Fill(*holder, *db, "Stone", 2);
    auto item = holder->CurrentItem();
    holder.reset();
    item->SetCurrentInStack(1);
    // No listener of the destroyed holder is left on the item, so the stack change above reaches
    // nobody.
    EXPECT_EQ(item->StackChanged.ListenerCount(), 0u);
}

TEST_F(ItemHolderTest, AddItemFillsHoldersInOrder) {
    auto holders = MakeHolders(4);
    int added = 0;
    CollectionUtils::AddItem(stone, 25, holders, added);
    EXPECT_EQ(added, 25);
    EXPECT_EQ(CountIn(*holders[0]), 10);
    EXPECT_EQ(CountIn(*holders[1]), 10);
    EXPECT_EQ(CountIn(*holders[2]), 5);
    EXPECT_FALSE(holders[3]->HasItem());
}

TEST_F(ItemHolderTest, AddItemTopsUpMatchingStacksAndSkipsOthers) {
    auto holders = MakeHolders(4);
    Fill(*holders[0], *db, "Stick", 1);
    Fill(*holders[1], *db, "Stone", 8);
    int added = 0;
    // The Stick holder is passed over; holder 1 has room for 2, then holders 2 and 3 take 10 each,
    // so 28 of the 50 stay unplaced.
    CollectionUtils::AddItem(stone, 50, holders, added);
    EXPECT_EQ(added, 22) << "2 + 10 + 10; the rest does not fit";
    EXPECT_EQ(NameIn(*holders[0]), "Stick");
    EXPECT_EQ(CountIn(*holders[1]), 10);
    EXPECT_EQ(CountIn(*holders[3]), 10);

    // This overload reports no amount; the one-holder span keeps the sticks in holder 0.
    CollectionUtils::AddItem(stick, 3, std::span(holders).subspan(0, 1));
    EXPECT_EQ(CountIn(*holders[0]), 4);
    CollectionUtils::AddItem(stick, 2, *holders[0], added);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(CountIn(*holders[0]), 6);
}

TEST_F(ItemHolderTest, RemoveItemsTakesByExactNameInOrder) {
    auto holders = MakeHolders(3);
    Fill(*holders[0], *db, "Stone", 5);
    Fill(*holders[1], *db, "Stick", 3);
    Fill(*holders[2], *db, "Stone", 10);
    int removed = 0;
    // Takes all 5 from the first holder, skips the sticks, then takes 7 of the 10 in the third and
    // leaves 3.
    CollectionUtils::RemoveItems("Stone", 12, holders, removed);
    EXPECT_EQ(removed, 12);
    EXPECT_FALSE(holders[0]->HasItem());
    EXPECT_EQ(CountIn(*holders[1]), 3);
    EXPECT_EQ(CountIn(*holders[2]), 3);

    // Names match by case, and removed is written as 0 instead of keeping the 12.
    CollectionUtils::RemoveItems("stone", 1, holders, removed);
    EXPECT_EQ(removed, 0);
    CollectionUtils::RemoveItems("Stone", 9, holders, removed);
    EXPECT_EQ(removed, 3) << "what there is";
}

} // namespace
} // namespace ew::game
